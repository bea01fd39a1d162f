#include "cli/commands/ai/display/labels.h"

#include <map>
#include <string_view>

#include "cli/commands/ai/display/section.h"
#include "cli/runtime/textsafe/strip.h"

namespace quorix::cli::ai {

void PrintLabels(std::ostream& out, const google::protobuf::Map<std::string, std::string>& labels) {
  const std::map<std::string_view, std::string_view> sorted(labels.begin(), labels.end());
  TabAligner section = Section(out, "Labels:");
  for (const auto& [key, value] : sorted) {
    // Printed as data: escape sequences in them would act on the terminal.
    SectionRow(section, textsafe::StripControlSequences(key) + ":",
               textsafe::StripControlSequences(value));
  }
  (void)section.Flush();
}

}  // namespace quorix::cli::ai
