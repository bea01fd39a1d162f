#include "cli/commands/ai/display/workload_layout.h"

#include <fmt/format.h>

#include <ostream>
#include <string_view>

#include "cli/commands/ai/display/labels.h"
#include "cli/commands/ai/display/layout_blocks.h"
#include "cli/commands/ai/display/pricing_model.h"
#include "cli/commands/ai/display/section.h"

namespace quorix::cli::ai {
namespace {

template <typename Workload>
void PrintWorkload(std::ostream& out, const Workload& w, std::string_view title, Timestamp now,
                   bool color) {
  const auto& metadata = w.metadata();
  const auto& spec = w.spec();
  const auto& status = w.status();

  layout::PrintHead(out, w, title, now, color);

  layout::PrintContainer(out, spec, /*empty_image=*/true);

  out << '\n';
  TabAligner resources = Section(out, "Resources:");
  layout::ResourceRows(resources, spec);
  if (spec.preemptible()) SectionRow(resources, "Preemptible:", "Yes");
  const std::string pricing =
      FormatPricingModel(spec.has_pricing_model() ? &spec.pricing_model() : nullptr);
  if (!pricing.empty()) SectionRow(resources, "Pricing:", layout::AsData(pricing));
  (void)resources.Flush();

  layout::PrintVolumes(out, spec);
  layout::PrintInstances(out, status, color);

  if (status.private_endpoints_size() > 0 || status.public_endpoints_size() > 0) {
    out << "\nEndpoints:\n";
    for (const std::string& e : status.private_endpoints()) {
      out << "    Private: " << layout::AsData(e) << '\n';
    }
    for (const std::string& e : status.public_endpoints()) {
      out << "    Public:  " << layout::AsData(e) << '\n';
    }
  }

  if (!metadata.labels().empty()) {
    out << '\n';
    PrintLabels(out, metadata.labels());
  }

  out << '\n';
  TabAligner meta = Section(out, "Metadata:");
  if constexpr (requires { spec.has_timeout(); }) {
    // Whole seconds: a timeout of 1.5 s shows as 1s.
    if (spec.has_timeout()) {
      SectionRow(meta, "Timeout:", fmt::format("{}s", spec.timeout().seconds()));
    }
  }
  SectionRow(meta, "Parent ID:", layout::AsData(metadata.parent_id()));
  SectionRow(meta, "Resource Version:", std::to_string(metadata.resource_version()));
  SectionRow(meta, "Subnet:", layout::AsData(spec.subnet_id()));
  (void)meta.Flush();
}

}  // namespace

void PrintJob(std::ostream& out, const ::quorix::ai::v1::Job& job, Timestamp now, bool color) {
  PrintWorkload(out, job, "Job:", now, color);
}

void PrintEndpoint(std::ostream& out, const ::quorix::ai::v1::Endpoint& endpoint, Timestamp now,
                   bool color) {
  PrintWorkload(out, endpoint, "Endpoint:", now, color);
}

}  // namespace quorix::cli::ai
