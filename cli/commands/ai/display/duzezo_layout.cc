#include "cli/commands/ai/display/duzezo_layout.h"

#include <ostream>

#include "cli/commands/ai/display/labels.h"
#include "cli/commands/ai/display/layout_blocks.h"
#include "cli/commands/ai/display/section.h"

namespace quorix::cli::ai {

void PrintDuzezo(std::ostream& out, const ::quorix::ai::v1::Duzezo& duzezo, Timestamp now,
                 bool color) {
  const auto& metadata = duzezo.metadata();
  const auto& spec = duzezo.spec();
  const auto& status = duzezo.status();

  layout::PrintHead(out, duzezo, "Duzezo:", now, color);

  // The URLs to open: the public endpoints; the private ones are not shown.
  out << '\n';
  TabAligner endpoints = Section(out, "Endpoints:");
  for (const std::string& url : status.public_endpoints()) {
    SectionRow(endpoints, "URL:", layout::AsData(url));
  }
  if (status.public_endpoints().empty()) {
    SectionRow(endpoints, "URL:", "available once the Duzezo is running");
  }
  (void)endpoints.Flush();

  layout::PrintContainer(out, spec, /*empty_image=*/false);

  out << '\n';
  TabAligner resources = Section(out, "Resources:");
  layout::ResourceRows(resources, spec);
  (void)resources.Flush();

  if (spec.has_workspace()) {
    out << '\n';
    TabAligner workspace = Section(out, "Workspace:");
    const std::string& path = spec.workspace().container_path();
    SectionRow(workspace, "Path:", path.empty() ? "-" : layout::AsData(path));
    (void)workspace.Flush();
  }

  layout::PrintVolumes(out, spec);
  layout::PrintInstances(out, status, color);

  if (!metadata.labels().empty()) {
    out << '\n';
    PrintLabels(out, metadata.labels());
  }

  out << '\n';
  TabAligner meta = Section(out, "Metadata:");
  SectionRow(meta, "Parent ID:", layout::AsData(metadata.parent_id()));
  SectionRow(meta, "Resource Version:", std::to_string(metadata.resource_version()));
  SectionRow(meta, "Subnet:", layout::AsData(spec.subnet_id()));
  (void)meta.Flush();
}

}  // namespace quorix::cli::ai
