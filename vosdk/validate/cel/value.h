// Values of the expression language that validation rules are written in.
//
// A Value is one of: null, bool, int (64-bit signed), uint (64-bit unsigned), double,
// string (UTF-8 text), bytes, duration, timestamp, a message, a list, a map, or an
// error. Errors are values too: an expression that divides by zero or reads a missing
// map key yields an error value, and the logical operators absorb it where the other
// side decides the result (`true || error` is true).
//
// Lists and maps are views: a repeated field or map field of a message is read in place
// through reflection, and a list built by the expression holds its own items.
//
//   Value v = Value::String("10.0.0.0/8");
//   if (v.IsString()) Use(v.AsString());
#ifndef QUORIX_VOSDK_VALIDATE_CEL_VALUE_H_
#define QUORIX_VOSDK_VALIDATE_CEL_VALUE_H_

#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vosdk::validate::cel {

class Value;

/// A sequence of values.
class List {
 public:
  virtual ~List() = default;
  /// The number of items.
  virtual size_t Size() const = 0;
  /// The item at `index` (< Size()).
  virtual Value Get(size_t index) const = 0;
};

/// A map from keys to values; the order of its entries is that of the underlying data.
class Map {
 public:
  virtual ~Map() = default;
  /// The number of entries.
  virtual size_t Size() const = 0;
  /// The key of the entry at `index` (< Size()).
  virtual Value KeyAt(size_t index) const = 0;
  /// The value of the entry at `index` (< Size()).
  virtual Value ValueAt(size_t index) const = 0;
  /// The value of `key`, or nothing when the map has no such key. Keys compare as the
  /// language compares them (an int key 1 is found by a uint 1).
  virtual std::optional<Value> Find(const Value& key) const;
};

/// The null value.
struct Null {
  bool operator==(const Null&) const = default;
};

/// A byte string (distinct from text).
struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

/// A signed span of time: `seconds` and `nanos`, with nanos in [0, 1e9), so that the
/// pair orders as the span does (-0.5s is seconds -1, nanos 500000000).
struct Duration {
  int64_t seconds = 0;
  int32_t nanos = 0;
  auto operator<=>(const Duration&) const = default;
};

/// A point in time: seconds and nanos since the Unix epoch, nanos in [0, 1e9).
struct Timestamp {
  int64_t seconds = 0;
  int32_t nanos = 0;
  auto operator<=>(const Timestamp&) const = default;
};

/// A message, read in place. `owner` keeps alive a message that the value made itself
/// (the content of a google.protobuf.Any); for a message inside the validated one it is
/// empty.
struct MessageRef {
  const google::protobuf::Message* message = nullptr;
  std::shared_ptr<const google::protobuf::Message> owner;
};

/// The failure of an evaluation step, carried as a value.
struct EvalError {
  std::string message;
};

/// One value of the language; see the file comment.
class Value {
 public:
  using Storage =
      std::variant<Null, bool, int64_t, uint64_t, double, std::string, Bytes, Duration, Timestamp,
                   MessageRef, std::shared_ptr<const List>, std::shared_ptr<const Map>, EvalError>;

  /// The null value.
  Value() = default;

  static Value Bool(bool b) { return Value(Storage(b)); }
  static Value Int(int64_t i) { return Value(Storage(i)); }
  static Value Uint(uint64_t u) { return Value(Storage(u)); }
  static Value Double(double d) { return Value(Storage(d)); }
  static Value String(std::string s) { return Value(Storage(std::move(s))); }
  static Value BytesOf(std::string data) { return Value(Storage(Bytes{std::move(data)})); }
  static Value DurationOf(Duration d) { return Value(Storage(d)); }
  static Value TimestampOf(Timestamp t) { return Value(Storage(t)); }
  static Value Message(const google::protobuf::Message& message,
                       std::shared_ptr<const google::protobuf::Message> owner = nullptr) {
    return Value(Storage(MessageRef{&message, std::move(owner)}));
  }
  static Value ListOf(std::shared_ptr<const List> list) { return Value(Storage(std::move(list))); }
  /// A list that holds its own items.
  static Value ListOf(std::vector<Value> items);
  static Value MapOf(std::shared_ptr<const Map> map) { return Value(Storage(std::move(map))); }
  /// A map that holds its own entries (keys are expected to be distinct).
  static Value MapOf(std::vector<std::pair<Value, Value>> entries);
  static Value Error(std::string message) { return Value(Storage(EvalError{std::move(message)})); }

  bool IsNull() const { return std::holds_alternative<Null>(v_); }
  bool IsBool() const { return std::holds_alternative<bool>(v_); }
  bool IsInt() const { return std::holds_alternative<int64_t>(v_); }
  bool IsUint() const { return std::holds_alternative<uint64_t>(v_); }
  bool IsDouble() const { return std::holds_alternative<double>(v_); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsBytes() const { return std::holds_alternative<Bytes>(v_); }
  bool IsDuration() const { return std::holds_alternative<Duration>(v_); }
  bool IsTimestamp() const { return std::holds_alternative<Timestamp>(v_); }
  bool IsMessage() const { return std::holds_alternative<MessageRef>(v_); }
  bool IsList() const { return std::holds_alternative<std::shared_ptr<const List>>(v_); }
  bool IsMap() const { return std::holds_alternative<std::shared_ptr<const Map>>(v_); }
  bool IsError() const { return std::holds_alternative<EvalError>(v_); }
  /// Whether the value is an int, a uint or a double.
  bool IsNumber() const { return IsInt() || IsUint() || IsDouble(); }

  // Accessors; each requires the matching Is…() to hold.
  bool AsBool() const { return std::get<bool>(v_); }
  int64_t AsInt() const { return std::get<int64_t>(v_); }
  uint64_t AsUint() const { return std::get<uint64_t>(v_); }
  double AsDouble() const { return std::get<double>(v_); }
  const std::string& AsString() const { return std::get<std::string>(v_); }
  const std::string& AsBytes() const { return std::get<Bytes>(v_).data; }
  Duration AsDuration() const { return std::get<Duration>(v_); }
  Timestamp AsTimestamp() const { return std::get<Timestamp>(v_); }
  const google::protobuf::Message& AsMessage() const { return *std::get<MessageRef>(v_).message; }
  const MessageRef& AsMessageRef() const { return std::get<MessageRef>(v_); }
  const List& AsList() const { return *std::get<std::shared_ptr<const List>>(v_); }
  const Map& AsMap() const { return *std::get<std::shared_ptr<const Map>>(v_); }
  const std::string& AsError() const { return std::get<EvalError>(v_).message; }

  /// The language's name of the value's type ("int", "string", "list", a message's full
  /// name, "error").
  std::string TypeName() const;

  const Storage& storage() const { return v_; }

 private:
  explicit Value(Storage v) : v_(std::move(v)) {}
  Storage v_;
};

/// The language's equality: numbers compare by value across int, uint and double (NaN
/// equals nothing); lists and maps element by element; messages field by field; values
/// of different types are unequal. Errors are never equal (callers test for them first).
bool Equal(const Value& a, const Value& b);

/// The order of two values of one orderable type (numbers across their kinds, strings
/// and bytes by their bytes, bools with false first, durations, timestamps): negative,
/// zero or positive; nothing when they cannot be ordered (a NaN, other types).
std::optional<int> Compare(const Value& a, const Value& b);

/// The text form used in messages: numbers in decimal (doubles in their shortest form),
/// strings as they are, bytes as text, durations in seconds ("1.5s"), timestamps in
/// RFC 3339, lists as "[a, b]" (strings quoted inside), maps as "{k: v}".
std::string ToText(const Value& v);

}  // namespace vosdk::validate::cel

#endif  // QUORIX_VOSDK_VALIDATE_CEL_VALUE_H_
