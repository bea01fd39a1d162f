// The blocks that the job, endpoint and Duzezo layouts share. Templates over the messages,
// whose accessors have the same names.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_LAYOUT_BLOCKS_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_LAYOUT_BLOCKS_H_

#include <fmt/format.h>

#include <ostream>
#include <string>
#include <string_view>

#include "base/text.h"
#include "cli/commands/ai/display/created_at.h"
#include "cli/commands/ai/display/enum_name.h"
#include "cli/commands/ai/display/human_bytes.h"
#include "cli/commands/ai/display/section.h"
#include "cli/commands/ai/display/state.h"
#include "cli/runtime/textsafe/strip.h"

namespace quorix::cli::ai::layout {

/// A text of the resource, printed as data: escape sequences and control characters in it
/// would act on the terminal.
inline std::string AsData(std::string_view text) { return textsafe::StripControlSequences(text); }

/// The first section: ID, name, state (coloured when `color`), the state's message when
/// there is one, age.
template <typename Resource>
void PrintHead(std::ostream& out, const Resource& r, std::string_view title, Timestamp now,
               bool color) {
  const auto& metadata = r.metadata();
  const auto& status = r.status();
  TabAligner head = Section(out, title);
  SectionRow(head, "ID:", AsData(metadata.id()));
  SectionRow(head, "Name:", AsData(metadata.name()));
  SectionRow(head, "State:", FormatState(EnumValueName(status.state()), color));
  if (!status.state_details().message().empty()) {
    SectionRow(head, "Message:", AsData(status.state_details().message()));
  }
  SectionRow(head, "Created:",
             FormatCreatedAt(metadata.has_created_at() ? &metadata.created_at() : nullptr, now));
  (void)head.Flush();
}

/// "<size> (<type>)", the size "-" when it is 0.
template <typename Disk>
std::string DiskText(const Disk& disk) {
  return fmt::format("{} ({})", disk.size_bytes() == 0 ? "-" : HumanBytes(disk.size_bytes()),
                     EnumValueName(disk.type()));
}

/// The "Container:" section after an empty line: the image (an empty one only when
/// `empty_image` says so), and the command and arguments when there are any.
template <typename Spec>
void PrintContainer(std::ostream& out, const Spec& spec, bool empty_image) {
  out << '\n';
  TabAligner container = Section(out, "Container:");
  if (empty_image || !spec.image().empty()) {
    SectionRow(container, "Image:", AsData(spec.image()));
  }
  if (!spec.container_command().empty()) {
    SectionRow(container, "Command:", AsData(spec.container_command()));
  }
  if (!spec.args().empty()) SectionRow(container, "Args:", AsData(spec.args()));
  (void)container.Flush();
}

/// The rows every "Resources:" section starts with: platform, preset and the disk when
/// there is one.
template <typename Spec>
void ResourceRows(TabAligner& resources, const Spec& spec) {
  SectionRow(resources, "Platform:", AsData(spec.platform()));
  SectionRow(resources, "Preset:", AsData(spec.preset()));
  if (spec.has_disk()) SectionRow(resources, "Disk:", DiskText(spec.disk()));
}

/// The "Volumes:" block after an empty line, when the workload mounts volumes.
template <typename Spec>
void PrintVolumes(std::ostream& out, const Spec& spec) {
  if (spec.volumes_size() == 0) return;
  out << "\nVolumes:\n";
  for (const auto& v : spec.volumes()) {
    out << fmt::format("  {} -> {} ({})\n", AsData(v.container_path()), AsData(v.source()),
                       EnumValueName(v.mode()));
  }
}

/// The "Instances:" table after an empty line, when the status has instances: the compute
/// instance, its addresses ("-" when absent) and the compute instance's state (coloured
/// when `color`).
template <typename Status>
void PrintInstances(std::ostream& out, const Status& status, bool color) {
  if (status.instances_size() == 0) return;
  out << '\n';
  TabAligner table = Section(out, "Instances:");
  table << "    COMPUTE INSTANCE\tPRIVATE IP\tPUBLIC IP\tSTATE\n";
  for (const auto& i : status.instances()) {
    table << fmt::format("    {}\t{}\t{}\t{}\n", AsData(i.compute_instance_id()),
                         i.private_ip().empty() ? "-" : AsData(i.private_ip()),
                         i.public_ip().empty() ? "-" : AsData(i.public_ip()),
                         FormatState(EnumValueName(i.compute_instance_state()), color));
  }
  (void)table.Flush();
}

}  // namespace quorix::cli::ai::layout

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_LAYOUT_BLOCKS_H_
