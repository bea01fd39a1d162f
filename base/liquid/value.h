// The values a template works on: nil, booleans, numbers, texts, lists and maps.
//
// Lists and maps are shared, immutable once built, so copying a value is cheap: the
// bindings of a template (a tree of maps) are built once and read by every render.
#ifndef QUORIX_BASE_LIQUID_VALUE_H_
#define QUORIX_BASE_LIQUID_VALUE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorix::liquid {

class Value {
 public:
  using Array = std::vector<Value>;
  using Map = std::map<std::string, Value, std::less<>>;

  /// nil.
  Value() = default;
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<int64_t>(i)) {}
  Value(int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Array a) : v_(std::make_shared<const Array>(std::move(a))) {}
  Value(Map m) : v_(std::make_shared<const Map>(std::move(m))) {}

  bool IsNil() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsBool() const { return std::holds_alternative<bool>(v_); }
  bool IsInt() const { return std::holds_alternative<int64_t>(v_); }
  bool IsDouble() const { return std::holds_alternative<double>(v_); }
  bool IsNumber() const { return IsInt() || IsDouble(); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsArray() const { return std::holds_alternative<std::shared_ptr<const Array>>(v_); }
  bool IsMap() const { return std::holds_alternative<std::shared_ptr<const Map>>(v_); }

  bool AsBool() const { return std::get<bool>(v_); }
  int64_t AsInt() const { return std::get<int64_t>(v_); }
  /// The number as a double (ints converted).
  double AsDouble() const { return IsInt() ? static_cast<double>(AsInt()) : std::get<double>(v_); }
  const std::string& AsString() const { return std::get<std::string>(v_); }
  const Array& AsArray() const { return *std::get<std::shared_ptr<const Array>>(v_); }
  const Map& AsMap() const { return *std::get<std::shared_ptr<const Map>>(v_); }

  /// Liquid truth: everything but nil and false is true (empty texts included).
  bool Truthy() const { return !IsNil() && !(IsBool() && !AsBool()); }

  /// The text a value renders as: nil as "", lists as their elements' texts run together,
  /// maps as "{key: value, …}".
  std::string ToText() const;

  /// The member `key`: a map entry; of a list or text "size", of a list "first" and
  /// "last". nil when there is none.
  Value Member(std::string_view key) const;
  /// Element `index` of a list (negative counts from the end); nil when out of range.
  Value Index(int64_t index) const;

  /// Liquid equality: numbers by value across kinds, texts, booleans and nil by kind and
  /// value, lists element-wise, maps entry-wise.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<const Array>,
               std::shared_ptr<const Map>>
      v_;
};

}  // namespace quorix::liquid

#endif  // QUORIX_BASE_LIQUID_VALUE_H_
