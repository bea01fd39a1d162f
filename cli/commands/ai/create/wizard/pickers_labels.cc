#include "cli/commands/ai/create/wizard/pickers_labels.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <map>
#include <tuple>

#include "base/text.h"

namespace quorix::cli::ai {

namespace compute_pb = ::quorix::compute::v1;

namespace {

std::string_view Trimmed(std::string_view text) { return TrimUnicodeSpace(text); }

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// "<head> (<parts>)" with the parts joined by ", ", or the head alone without parts.
std::string WithParts(std::string head, const std::vector<std::string>& parts) {
  if (parts.empty()) return head;
  return fmt::format("{} ({})", head, fmt::join(parts, ", "));
}

std::string MarkCurrent(std::string label, std::string_view value, std::string_view current) {
  if (value == Trimmed(current)) label += " [current]";
  return label;
}

std::string LowerAscii(std::string text) { return AsciiLowered(text); }

}  // namespace

int CompareNameThenId(std::string_view name_a, std::string_view id_a, std::string_view name_b,
                      std::string_view id_b) {
  if (int c = Trimmed(name_a).compare(Trimmed(name_b)); c != 0) return Sign(c);
  return Sign(Trimmed(id_a).compare(Trimmed(id_b)));
}

int ComparePresetsByResources(const compute_pb::Preset& a, const compute_pb::Preset& b) {
  const compute_pb::PresetResources& ra = a.resources();  // zeros when absent
  const compute_pb::PresetResources& rb = b.resources();
  auto ka = std::make_tuple(ra.vcpu_count(), ra.memory_gibibytes(), ra.gpu_count());
  auto kb = std::make_tuple(rb.vcpu_count(), rb.memory_gibibytes(), rb.gpu_count());
  if (ka < kb) return -1;
  if (kb < ka) return 1;
  return Sign(a.name().compare(b.name()));
}

std::string PlatformName(const compute_pb::Platform& platform) {
  return std::string(Trimmed(platform.metadata().name()));
}

std::string PlatformDescription(const compute_pb::Platform& platform) {
  return std::string(Trimmed(platform.spec().human_readable_name()));
}

std::string ProjectChoiceLabel(const ::quorix::iam::v2::Project& project,
                               std::string_view current) {
  std::vector<std::string> parts;
  if (std::string_view name = Trimmed(project.metadata().name()); !name.empty()) {
    parts.emplace_back(name);
  }
  if (std::string_view region = Trimmed(project.spec().region()); !region.empty()) {
    parts.push_back(fmt::format("region={}", region));
  }
  if (int state = project.status().project_state(); state != 0) {
    parts.push_back("state=" +
                    LowerAscii(::quorix::iam::v2::ProjectStatus::ProjectState_Name(
                        static_cast<::quorix::iam::v2::ProjectStatus::ProjectState>(state))));
  }
  const std::string& id = project.metadata().id();
  return MarkCurrent(WithParts(id, parts), id, current);
}

std::string PlatformChoiceLabelWithTiebreaker(const compute_pb::Platform& platform,
                                              std::string_view current, bool tie) {
  const std::string name = PlatformName(platform);
  std::string label = PlatformDescription(platform);
  if (label.empty()) {
    label = name;
  } else if (tie && !name.empty()) {
    label = fmt::format("{} ({})", label, name);
  }
  return MarkCurrent(std::move(label), name, current);
}

std::vector<std::string> PlatformChoiceLabels(std::span<const compute_pb::Platform> platforms,
                                              std::string_view current) {
  std::map<std::string, int> shared;
  for (const compute_pb::Platform& platform : platforms) {
    if (std::string description = PlatformDescription(platform); !description.empty()) {
      ++shared[description];
    }
  }
  std::vector<std::string> labels;
  labels.reserve(platforms.size());
  for (const compute_pb::Platform& platform : platforms) {
    auto it = shared.find(PlatformDescription(platform));
    const bool tie = it != shared.end() && it->second > 1;
    labels.push_back(PlatformChoiceLabelWithTiebreaker(platform, current, tie));
  }
  return labels;
}

std::string PresetChoiceLabel(const compute_pb::Preset& preset, std::string_view current) {
  const compute_pb::PresetResources& r = preset.resources();
  std::string sizes = fmt::format("{} vCPU, {} GiB RAM", r.vcpu_count(), r.memory_gibibytes());
  if (r.gpu_count() > 0) sizes += fmt::format(", {} GPU", r.gpu_count());
  return MarkCurrent(fmt::format("{} ({})", preset.name(), sizes), preset.name(), current);
}

std::string SubnetChoiceLabel(const ::quorix::vpc::v1::Subnet& subnet, std::string_view current) {
  std::vector<std::string> parts;
  if (std::string_view name = Trimmed(subnet.metadata().name()); !name.empty()) {
    parts.emplace_back(name);
  }
  if (std::string_view network = Trimmed(subnet.spec().network_id()); !network.empty()) {
    parts.push_back(fmt::format("network={}", network));
  }
  const std::string& id = subnet.metadata().id();
  return MarkCurrent(WithParts(id, parts), id, current);
}

}  // namespace quorix::cli::ai
