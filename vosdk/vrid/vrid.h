// Resource IDs: the text ID of every platform resource.
//
// An ID is a resource type, a three-character routing code, a weak ID and an optional
// reserved suffix, written "<type>-<routing code><weak id>[--<reserved>]":
//
//   disk-abc1234        type "disk", routing code "abc", weak ID "1234"
//   disk-abc12--x       the same with the reserved part "x"
//
//   Result<Vrid> id = vrid::Parse(text);
//   if (!id) return Fail(Error::Wrap("parse parent id", id.error()));
//   if (id->type.String() == "project") ...
//
// Parse splits a text the way the anchored pattern kSplitPattern does under leftmost-first
// matching, then checks each part against its own rule (IsValid of the part types).
#ifndef QUORIX_VOSDK_VRID_VRID_H_
#define QUORIX_VOSDK_VRID_VRID_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace quorix::yaml {
struct Node;
}  // namespace quorix::yaml

namespace vosdk::vrid {

/// The pattern that splits an ID text into its four groups; error messages quote it.
inline constexpr std::string_view kSplitPattern =
    "^([a-z][a-z0-9]{2,49})-([a-z][a-z0-9]{2})(.+?)(?:--([a-z-][a-z0-9-]{0,9}))?$";

/// The longest ID text Parse accepts, in bytes.
inline constexpr size_t kMaxLength = 1024;

/// The resource type: 3 to 50 characters, a lower-case letter, then lower-case letters
/// and digits ("disk", "instance").
class Type {
 public:
  Type() = default;
  /// Holds `text` as it is; IsValid tells whether it obeys the rule.
  explicit Type(std::string text) : text_(std::move(text)) {}
  /// Whether the text obeys the type rule.
  bool IsValid() const;
  /// The text itself.
  const std::string& String() const { return text_; }
  friend bool operator==(const Type&, const Type&) = default;

 private:
  std::string text_;
};

/// The routing code: exactly 3 characters, a lower-case letter, then two lower-case
/// letters or digits.
class RoutingCode {
 public:
  RoutingCode() = default;
  /// Holds `text` as it is; IsValid tells whether it obeys the rule.
  explicit RoutingCode(std::string text) : text_(std::move(text)) {}
  /// Whether the text obeys the routing-code rule.
  bool IsValid() const;
  /// The text itself.
  const std::string& String() const { return text_; }
  friend bool operator==(const RoutingCode&, const RoutingCode&) = default;

 private:
  std::string text_;
};

/// The weak ID: 2 to 72 lower-case letters, digits and hyphens, ending in a letter or
/// digit, with no "--" anywhere (a leading hyphen is allowed).
class WeakID {
 public:
  WeakID() = default;
  /// Holds `text` as it is; IsValid tells whether it obeys the rule.
  explicit WeakID(std::string text) : text_(std::move(text)) {}
  /// Whether the text obeys the weak-ID rule.
  bool IsValid() const;
  /// The text itself.
  const std::string& String() const { return text_; }
  friend bool operator==(const WeakID&, const WeakID&) = default;

 private:
  std::string text_;
};

/// The reserved suffix: empty, or 1 to 10 lower-case letters, digits and hyphens that do
/// not begin with a digit.
class Reserved {
 public:
  Reserved() = default;
  /// Holds `text` as it is; IsValid tells whether it obeys the rule.
  explicit Reserved(std::string text) : text_(std::move(text)) {}
  /// Whether the text obeys the reserved rule (the empty text does).
  bool IsValid() const;
  /// The text itself.
  const std::string& String() const { return text_; }
  friend bool operator==(const Reserved&, const Reserved&) = default;

 private:
  std::string text_;
};

/// `text` as a Type, or the error `type "<text>" is invalid`.
quorix::Result<Type> NewType(std::string_view text);
/// `text` as a RoutingCode, or the error `routing code "<text>" is invalid`.
quorix::Result<RoutingCode> NewRoutingCode(std::string_view text);
/// `text` as a WeakID, or the error `weak id "<text>" is invalid`.
quorix::Result<WeakID> NewWeakID(std::string_view text);
/// `text` as a Reserved part, or the error `reserved "<text>" is invalid`.
quorix::Result<Reserved> NewReserved(std::string_view text);

/// A database value, as a database driver passes one in or takes one out. The kind names
/// that error messages print (DbValueTypeName) stand after each alternative.
using DbBytes = std::vector<std::uint8_t>;
using DbTimestamp = std::chrono::sys_time<std::chrono::nanoseconds>;
using DbValue = std::variant<std::monostate,  // "null"
                             std::int64_t,    // "int64"
                             double,          // "double"
                             bool,            // "bool"
                             DbBytes,         // "bytes"
                             std::string,     // "string"
                             DbTimestamp>;    // "timestamp"

/// The kind name of `value`: "null", "int64", "double", "bool", "bytes", "string" or
/// "timestamp".
std::string_view DbValueTypeName(const DbValue& value);

/// A resource ID. The zero value has four empty parts (and is not valid).
struct Vrid {
  Type type;
  RoutingCode routing_code;
  WeakID weak_id;
  Reserved reserved;

  /// The text form: type, "-", routing code, weak ID, then "--" and the reserved part
  /// when that is not empty.
  std::string Serialize() const;
  /// The same as Serialize.
  std::string String() const { return Serialize(); }

  /// Ok, or the first failing rule in the order type, routing code, weak ID, reserved:
  /// "type is invalid", "routingCode is invalid", "weak id is invalid",
  /// "reserved is invalid".
  quorix::Status Validate() const;

  /// The database value: the text form as a string when Validate passes, else the error
  /// "invalid VRID".
  quorix::Result<DbValue> Value() const;

  /// Reads a database value: bytes and strings are parsed ("parsing VRID []byte: …",
  /// "parsing VRID string: …" on failure); any other kind, null included, gives
  /// `invalid VRID source type: <kind>`. This ID changes only on success.
  quorix::Status Scan(const DbValue& source);

  /// The text form as a YAML scalar, written by the rule of the program's files
  /// (`kConfigFileYaml` of base/yaml/scalar.h).
  std::string MarshalYAML() const;

  /// Reads the ID from a YAML node (none: the key is missing): decodes it into a string
  /// ("decoding YAML node: …" on failure), then parses it ("parsing VRID from YAML: …"). A
  /// null node decodes as the empty string. This ID changes only on success.
  quorix::Status UnmarshalYAML(const quorix::yaml::Node* node);

  friend bool operator==(const Vrid&, const Vrid&) = default;
};

/// Parses an ID text (see the file comment). Errors: "empty string",
/// "maximum VRID length exceeded", `vrid "<text>" does not match to <kSplitPattern>`, or
/// the first failing part constructor in the order routing code, type, weak ID, reserved.
quorix::Result<Vrid> Parse(std::string_view text);

}  // namespace vosdk::vrid

#endif  // QUORIX_VOSDK_VRID_VRID_H_
