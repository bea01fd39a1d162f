// Enum flags: one value (EnumFlag) or a list (SliceEnumFlag) of a protocol-buffer enum,
// chosen by name.
//
//   const EnumValue kViews[] = {{0, "view_unspecified"}, {1, "secret"}};
//   auto view = std::make_unique<EnumFlag>(kViews);
//   EnumFlag* v = view.get();
//   fs.Var(std::move(view), "view", "What to show.");
//   ... after parsing: request.set_view(v->Number());
//
// A number may carry several names (aliases), kept in the order given. What the user
// types is trimmed and lower-cased, then compared with the stored names byte for byte
// (stored names are lower case). A name that no option has fails with
// `unexpected flag value "foo". Possible values: view_unspecified|secret`: the possible
// values are the numbers in ascending order, each with its names in their order.
#ifndef QUORIX_CLI_FLAGS_ENUM_FLAG_H_
#define QUORIX_CLI_FLAGS_ENUM_FLAG_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/flags/text.h"
#include "cli/flags/value.h"
#include "cli/flags/value_errors.h"

namespace quorix::cli::flags {

/// One name of an enum, as the generated code lists it.
struct EnumValue {
  int32_t index = 0;         ///< the enum number
  Text value;                ///< the name the user types (lower case)
  Text deprecation_message;  ///< empty unless this name is deprecated
};

/// The options of an enum flag: for each number, its names in the order given.
class EnumOptions {
 public:
  explicit EnumOptions(std::span<const EnumValue> values);

  /// The position of `name` (compared exactly), or false.
  bool Find(std::string_view name, int32_t& number, int& sub_index) const;
  /// The name at (number, sub_index), or null.
  const EnumValue* At(int32_t number, int sub_index) const;
  /// The names in possible-values order; joined by "|".
  std::vector<std::string> Names() const;
  std::string Joined() const;

 private:
  std::vector<EnumValue> values_;  // sorted by number, names of a number in given order
};

/// Trims surrounding white space and lower-cases, as enum flags read names.
std::string NormalizeEnumName(std::string_view text);

/// One enum value; "enum" in help.
class EnumFlag final : public Value {
 public:
  /// A flag over `values`, nothing selected (number 0, first name).
  explicit EnumFlag(std::span<const EnumValue> values);

  /// The selected name; empty when the selected number has no name at that position.
  std::string String() const override;
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "enum"; }

  /// The selected number.
  int32_t Number() const { return number_; }
  /// The deprecation message of the selected name; empty when none.
  std::string_view DeprecationMessage() const;
  /// The names joined by "|"; as a list (for fixed completions).
  std::string PossibleValues() const { return options_.Joined(); }
  std::vector<std::string> PossibleValuesSet() const { return options_.Names(); }

 private:
  EnumOptions options_;
  int32_t number_ = 0;
  int sub_index_ = 0;
};

/// A list of enum values; "enumSlice" in help. Each use appends: the occurrences "a" and
/// "b,c" select a, b, c.
class SliceEnumFlag final : public Value, public SliceValue {
 public:
  explicit SliceEnumFlag(std::span<const EnumValue> values);

  /// The selected names joined by ",".
  std::string String() const override;
  /// Splits at every comma (empty pieces included), normalises and appends each piece;
  /// the first that fails stops, keeping those before it.
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "enumSlice"; }

  /// Appends one name, compared exactly.
  Status Append(std::string_view name) override;
  /// Empties the selection, then appends each name normalised, stopping at a failure.
  Status Replace(std::span<const std::string> names) override;
  /// The selected names, in order.
  std::vector<std::string> GetSlice() const override;
  /// The selected numbers, in order.
  const std::vector<int32_t>& Numbers() const { return numbers_; }
  std::string PossibleValues() const { return options_.Joined(); }
  std::vector<std::string> PossibleValuesSet() const { return options_.Names(); }

 private:
  EnumOptions options_;
  std::vector<int32_t> numbers_;
  std::vector<int> sub_indices_;  // as long as numbers_: the name used for each
};

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_ENUM_FLAG_H_
