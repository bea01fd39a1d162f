#include "cli/commands/ai/jobrun/run_config_yaml.h"

namespace quorix::cli::ai {
namespace {

// The deepest nesting read; a configuration needs two levels.
constexpr int kMaxRunConfigDepth = 64;

}  // namespace

Result<yaml::Document> ParseRunConfigYaml(std::string_view text) {
  auto doc = yaml::Document::Parse(
      text, {.first_only = true, .keep_aliases = true, .max_depth = kMaxRunConfigDepth});
  if (!doc) return Fail(doc.error());
  // A text of comments holds a document without content; an empty one, or blanks only, none.
  if (doc->root() == nullptr && text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return Fail("end of input before a YAML document");
  }
  return doc;
}

}  // namespace quorix::cli::ai
