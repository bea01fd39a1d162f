// The INI dialect of the S3 shared configuration and credentials files:
//
//   # a comment (also ";"), on a line of its own
//   [profile dev]
//   region = eu-north-1
//   s3 =
//     endpoint_url = https://storage.example     ; read as the key "s3.endpoint_url"
//
// Keys are compared in lower case, names of sections as written. A section given twice is
// one section, later keys winning. An indented line under a key with no value is a
// sub-key; under a key with a value it continues that value on a new line.
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_INI_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_INI_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::ai {

/// One section: its name (inside the brackets, trimmed) and its keys.
struct IniSection {
  std::string name;
  /// Lower-case key ("parent.sub" for a sub-key) → value (trimmed).
  std::map<std::string, std::string, std::less<>> values;

  /// The value of `key`, or empty.
  std::string_view Get(std::string_view key) const;
};

/// A parsed file.
struct IniFile {
  /// In the order of their first appearance.
  std::vector<IniSection> sections;

  /// The section named `name`, or null.
  const IniSection* Find(std::string_view name) const;
};

/// `text` as an INI file; errors name `source` and the line ("<source>:3: expected
/// key = value").
Result<IniFile> ParseIni(std::string_view text, std::string_view source);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_INI_H_
