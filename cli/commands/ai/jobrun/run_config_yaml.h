// The first document of a run configuration, read by the YAML reader (base/yaml/document.h)
// so that every scalar stays the text written in the file (no type conversion: ~, null and
// yes stay as they are) and an alias stays an alias rather than the node it names: the
// configuration refuses aliases, naming the key or value written.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_YAML_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_YAML_H_

#include <string_view>

#include "base/result.h"
#include "base/yaml/document.h"

namespace quorix::cli::ai {

/// Reads the first document of `text`; later documents are not read. Its root is null for
/// a text of comments only. Errors read "line %d, column %d: <problem>", or "end of input
/// before a YAML document" for a text of blanks only.
Result<yaml::Document> ParseRunConfigYaml(std::string_view text);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_YAML_H_
