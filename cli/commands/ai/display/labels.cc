#include "cli/commands/ai/display/labels.h"

#include <map>
#include <string_view>

#include "cli/commands/ai/display/section.h"

namespace quorix::cli::ai {

void PrintLabels(std::ostream& out, const google::protobuf::Map<std::string, std::string>& labels) {
  const std::map<std::string_view, std::string_view> sorted(labels.begin(), labels.end());
  TabAligner section = Section(out, "Labels:");
  for (const auto& [key, value] : sorted) SectionRow(section, std::string(key) + ":", value);
  (void)section.Flush();
}

}  // namespace quorix::cli::ai
