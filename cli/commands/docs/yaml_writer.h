// Block YAML of an ordered JSON tree (objects, arrays, strings, booleans, numbers) in the
// layout the documentation files use: a nested block at the next multiple of four
// columns, a sequence's mappings with their first key after "- " and the others aligned
// with it, scalars as `kDocsFileYaml` of base/yaml/scalar.h writes them:
//
//   items:
//       - name: Reference
//         items:
//           - name: compute
#ifndef QUORIX_CLI_COMMANDS_DOCS_YAML_WRITER_H_
#define QUORIX_CLI_COMMANDS_DOCS_YAML_WRITER_H_

#include <nlohmann/json.hpp>
#include <string>

namespace quorix::cli::docs {

/// The YAML document of `value`, ending in a line break.
std::string ToBlockYAML(const nlohmann::ordered_json& value);

/// The JSON text with "<", ">", "&", U+2028 and U+2029 escaped, so that it can sit
/// inside HTML; `indent` < 0 is compact. Invalid UTF-8 is replaced.
std::string ToHTMLSafeJSON(const nlohmann::ordered_json& value, int indent);

}  // namespace quorix::cli::docs

#endif  // QUORIX_CLI_COMMANDS_DOCS_YAML_WRITER_H_
