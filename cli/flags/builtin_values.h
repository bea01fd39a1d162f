// The flag kinds of the flag library, each bound to a variable of the caller.
//
// | kind           | variable                           | text                            |
// |----------------|------------------------------------|---------------------------------|
// | bool           | bool                               | "true", "false"                 |
// | string         | std::string                        | the text                        |
// | int, int32, int64, uint, uint32, uint64 | the integer | decimal (0x, 0o, 0, 0b accepted) |
// | float32, float64 | float, double                    | shortest round-trip decimal     |
// | duration       | std::chrono::nanoseconds           | "1h30m0s"                       |
// | stringSlice    | std::vector<std::string>           | "[a,b]", read as one CSV record |
// | stringArray    | std::vector<std::string>           | "[a,b]", one element a use      |
// | int32Slice, int64Slice | std::vector of the integer | "[1,2]", comma-separated        |
// | stringToString | std::map<std::string, std::string> | "[a=1,b=2]"                     |
// | bytesBase64    | std::string (the bytes)            | standard base64 with padding    |
//
// List and map kinds replace their default on the first Set and add to it afterwards,
// so a repeated flag accumulates.
#ifndef QUORIX_CLI_FLAGS_BUILTIN_VALUES_H_
#define QUORIX_CLI_FLAGS_BUILTIN_VALUES_H_

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flags/value.h"

namespace quorix::cli::flags {

/// "bool"; given without a value the flag means true.
class BoolValue final : public Value {
 public:
  explicit BoolValue(bool* p) : p_(p) {}
  std::string String() const override { return *p_ ? "true" : "false"; }
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "bool"; }

 private:
  bool* p_;
};

/// "string".
class StringValue final : public Value {
 public:
  explicit StringValue(std::string* p) : p_(p) {}
  std::string String() const override { return *p_; }
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "string"; }

 private:
  std::string* p_;
};

/// The integer kinds; `T` is the variable's type, whose range is checked.
template <typename T>
class IntValue final : public Value {
 public:
  IntValue(T* p, std::string_view type) : p_(p), type_(type) {}
  std::string String() const override;
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return type_; }

 private:
  T* p_;
  std::string_view type_;  // "int", "int32", ...
};

/// "float32" or "float64".
template <typename T>
class FloatValue final : public Value {
 public:
  explicit FloatValue(T* p) : p_(p) {}
  std::string String() const override;
  Status Set(std::string_view text) override;
  std::string_view Type() const override;

 private:
  T* p_;
};

/// "duration", the plain duration text ("1h30m", "250ms").
class DurationValue final : public Value {
 public:
  explicit DurationValue(std::chrono::nanoseconds* p) : p_(p) {}
  std::string String() const override;
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "duration"; }

 private:
  std::chrono::nanoseconds* p_;
};

/// "stringSlice": each use is one CSV record of elements.
class StringSliceValue final : public Value, public SliceValue {
 public:
  explicit StringSliceValue(std::vector<std::string>* p) : p_(p) {}
  std::string String() const override;
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "stringSlice"; }
  Status Append(std::string_view element) override;
  Status Replace(std::span<const std::string> elements) override;
  std::vector<std::string> GetSlice() const override { return *p_; }

 private:
  std::vector<std::string>* p_;
  bool changed_ = false;  // whether a Set has replaced the default yet
};

/// "stringArray": each use is one element, commas included.
class StringArrayValue final : public Value, public SliceValue {
 public:
  explicit StringArrayValue(std::vector<std::string>* p) : p_(p) {}
  std::string String() const override;
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "stringArray"; }
  Status Append(std::string_view element) override;
  Status Replace(std::span<const std::string> elements) override;
  std::vector<std::string> GetSlice() const override { return *p_; }

 private:
  std::vector<std::string>* p_;
  bool changed_ = false;
};

/// "int32Slice" and "int64Slice": comma-separated integers.
template <typename T>
class IntSliceValue final : public Value, public SliceValue {
 public:
  explicit IntSliceValue(std::vector<T>* p) : p_(p) {}
  std::string String() const override;
  Status Set(std::string_view text) override;
  std::string_view Type() const override;
  Status Append(std::string_view element) override;
  Status Replace(std::span<const std::string> elements) override;
  std::vector<std::string> GetSlice() const override;

 private:
  std::vector<T>* p_;
  bool changed_ = false;
};

/// "stringToString": key=value items. A text with exactly one "=" is one item (surrounding
/// quotes removed); one with more is a CSV record of items; one without fails with
/// "<text> must be formatted as key=value".
class StringToStringValue final : public Value {
 public:
  explicit StringToStringValue(std::map<std::string, std::string>* p) : p_(p) {}
  std::string String() const override;
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "stringToString"; }

 private:
  std::map<std::string, std::string>* p_;
  bool changed_ = false;
};

/// "bytesBase64": bytes in standard base64 with padding.
class BytesBase64Value final : public Value {
 public:
  explicit BytesBase64Value(std::string* p) : p_(p) {}
  std::string String() const override;
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "bytesBase64"; }

 private:
  std::string* p_;
};

extern template class IntValue<int32_t>;
extern template class IntValue<int64_t>;
extern template class IntValue<uint32_t>;
extern template class IntValue<uint64_t>;
extern template class FloatValue<float>;
extern template class FloatValue<double>;
extern template class IntSliceValue<int32_t>;
extern template class IntSliceValue<int64_t>;

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_BUILTIN_VALUES_H_
