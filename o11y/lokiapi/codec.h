// The shared rules of the answer schemas: optional values, lists that may be absent, the
// validation error, and the helpers every record's reader uses for its phrases
// ("decode <Type>", `decode field "<key>"`, "alias", "field required").
#ifndef QUORIX_O11Y_LOKIAPI_CODEC_H_
#define QUORIX_O11Y_LOKIAPI_CODEC_H_

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "o11y/lokiapi/json_reader.h"
#include "o11y/lokiapi/json_writer.h"

namespace o11y::lokiapi {

/// A value and a set flag. An unset optional holds the empty value of its type.
template <typename T>
struct Opt {
  T value{};
  bool set = false;

  Opt() = default;
  Opt(T v) : value(std::move(v)), set(true) {}  // NOLINT: an optional is made from its value

  bool IsSet() const { return set; }
  /// The value when set, else `fallback`.
  T Or(T fallback) const { return set ? value : std::move(fallback); }
  void Reset() { *this = Opt(); }
  void SetTo(T v) {
    value = std::move(v);
    set = true;
  }
  friend bool operator==(const Opt&, const Opt&) = default;
};

/// A list that may be absent; a present list may be empty.
template <typename T>
using List = std::optional<std::vector<T>>;

/// A string map (label name to value).
using LabelSet = std::map<std::string, std::string>;

using OptBool = Opt<bool>;
using OptInt = Opt<int64_t>;
using OptUint64 = Opt<uint64_t>;
using OptFloat64 = Opt<double>;
using OptString = Opt<std::string>;
using OptLabelSet = Opt<LabelSet>;

/// A list of texts that may also be null: not set, null, or a (possibly empty) list.
struct OptNilStringArray {
  std::optional<std::vector<std::string>> value;
  bool set = false;
  bool null = false;

  bool IsSet() const { return set; }
  bool IsNull() const { return null; }
  void Reset() { *this = OptNilStringArray(); }
  void SetTo(std::vector<std::string> v) {
    value = std::move(v);
    set = true;
    null = false;
  }
  void SetToNull() {
    value.reset();
    set = true;
    null = true;
  }
  friend bool operator==(const OptNilStringArray&, const OptNilStringArray&) = default;
};

/// One failure of a validation: the field's name and the cause.
struct FieldError {
  std::string name;
  Error error;
};

/// The error kind of a failed validation or of required keys that were missing. Its text
/// is "invalid:" then " <name> (<cause>)" per failure, separated by commas.
struct ValidationError : quorix::ErrorKind {
  std::vector<FieldError> fields;
};

/// The validation error made of `fields` (which must not be empty).
Error NewValidationError(std::vector<FieldError> fields);
/// OK when `fields` is empty, else its validation error.
Status ValidationResult(std::vector<FieldError> fields);

/// `decode field "<key>"` around a member's failure.
Status FieldPhrase(std::string_view key, Status s);
/// "decode <type>" around an object's failure.
Status DecodePhrase(std::string_view type, Status s);
/// "alias" around a failure of a named list or text type.
Status AliasPhrase(Status s);

/// One "field required" failure per name whose bit in `seen` is clear, in order.
Status RequireFields(uint32_t seen, std::initializer_list<std::string_view> names);

/// Reads a text into `out`.
Status ReadStr(Reader& r, std::string& out);
/// Reads an array of texts into a new, present list.
Status ReadStrList(Reader& r, List<std::string>& out);
/// Reads a free-form string map named `type` ("LabelSet", "MapsDataItem") into `out`.
Status ReadStringMap(Reader& r, std::string_view type, LabelSet& out);
/// Reads an `OptNilStringArray`.
Status ReadNilStringArray(Reader& r, OptNilStringArray& out);
/// Reads an optional scalar: the flag is raised first, then the value read.
Status ReadOptBool(Reader& r, OptBool& out);
Status ReadOptInt(Reader& r, OptInt& out);
Status ReadOptUint64(Reader& r, OptUint64& out);
Status ReadOptFloat64(Reader& r, OptFloat64& out);

void WriteStrList(Writer& w, const List<std::string>& list);
void WriteStringMap(Writer& w, const LabelSet& map);
void WriteNilStringArray(Writer& w, const OptNilStringArray& value);

/// Reads a list of records through their Decode into a new, present list; an element's
/// failure passes on (under the reader's "callback").
template <typename T>
Status ReadList(Reader& r, List<T>& out) {
  std::vector<T> items;
  Status s = r.Arr([&](Reader& r) -> Status {
    T item;
    if (Status e = item.Decode(r); !e) return e;
    items.push_back(std::move(item));
    return quorix::Ok();
  });
  if (!s) return s;
  out = std::move(items);
  return quorix::Ok();
}

template <typename T>
void WriteList(Writer& w, const List<T>& list) {
  w.ArrStart();
  if (list) {
    for (const T& item : *list) item.Encode(w);
  }
  w.ArrEnd();
}

/// The validation of every element of a list: one failure "[i]" per failing element.
template <typename T>
Status ValidateElements(const std::vector<T>& items) {
  std::vector<FieldError> failures;
  for (size_t i = 0; i < items.size(); ++i) {
    if (Status s = items[i].Validate(); !s) {
      failures.push_back({"[" + std::to_string(i) + "]", s.error()});
    }
  }
  return ValidationResult(std::move(failures));
}

/// The rule that a float is finite: "value %f is not a number" or "value %f is infinite",
/// under "float".
Status ValidateFloat(double value);

/// The text form of a floating-point number for messages: six decimals, "NaN", "+Inf", "-Inf".
std::string FormatFloatF(double value);

/// "nil is invalid value".
Error NilIsInvalid();

/// The bytes `Encode` writes into a fresh writer.
template <typename T>
std::string MarshalJSON(const T& value) {
  Writer w;
  value.Encode(w);
  return w.Take();
}

/// `Decode` over `data`; whatever follows the first value is not looked at.
template <typename T>
Status UnmarshalJSON(T& value, std::string_view data) {
  Reader r(data);
  return value.Decode(r);
}

}  // namespace o11y::lokiapi

#endif  // QUORIX_O11Y_LOKIAPI_CODEC_H_
