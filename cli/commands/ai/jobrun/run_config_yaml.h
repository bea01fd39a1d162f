// The first document of a run configuration as a tree of nodes, read with libyaml's event
// API so that every scalar stays the text written in the file (no type conversion: ~, null
// and yes stay as they are) and an alias stays an alias rather than the node it names.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_YAML_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_YAML_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::ai {

struct RunConfigNode {
  enum class Kind { kScalar, kSequence, kMapping, kAlias };
  Kind kind = Kind::kScalar;
  /// A scalar's text; an alias's anchor name.
  std::string value;
  /// A sequence's items; a mapping's keys and values, alternately.
  std::vector<std::unique_ptr<RunConfigNode>> items;
};

/// What the first document of `text` holds.
struct RunConfigDocument {
  /// False when the text holds no document at all (empty, or blanks only).
  bool has_document = false;
  /// The document's content; null for a document without one (only comments).
  std::unique_ptr<RunConfigNode> root;
};

/// Reads the first document of `text`; later documents are not read. Errors read
/// "line %d, column %d: <problem>", or "end of input before a YAML document".
Result<RunConfigDocument> ParseRunConfigYaml(std::string_view text);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_YAML_H_
