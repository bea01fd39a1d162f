// Value: what a flag holds, and how it reads and prints its text.
//
// Every flag kind, built in or defined by a command package, implements three operations:
//   - String: the current value as text. The flag set records it once, when the flag is
//     defined, as the flag's default text, which help shows and reset masks compare with.
//   - Set: reads one occurrence of the flag from the command line; an error rejects the
//     command line ("invalid argument ... for ... flag: <error>").
//   - Type: the type word shown in help ("string", "int64", "stringSlice", "enum").
// List-valued kinds also implement SliceValue, so completion and programs can add to or
// replace the list without going through its text form.
#ifndef QUORIX_CLI_FLAGS_VALUE_H_
#define QUORIX_CLI_FLAGS_VALUE_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::flags {

/// The value protocol of a flag; see the file comment.
class Value {
 public:
  virtual ~Value() = default;
  /// The current value as text.
  virtual std::string String() const = 0;
  /// Reads one occurrence of the flag; on error the value is left as it was.
  virtual Status Set(std::string_view text) = 0;
  /// The type word shown in help.
  virtual std::string_view Type() const = 0;
};

/// Implemented by list-valued flags in addition to Value.
class SliceValue {
 public:
  virtual ~SliceValue() = default;
  /// Appends one element given as text.
  virtual Status Append(std::string_view element) = 0;
  /// Replaces the whole list by the given elements.
  virtual Status Replace(std::span<const std::string> elements) = 0;
  /// The elements as texts.
  virtual std::vector<std::string> GetSlice() const = 0;
};

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_VALUE_H_
