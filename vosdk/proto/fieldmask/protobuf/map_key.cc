#include "vosdk/proto/fieldmask/protobuf/map_key.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <limits>

#include "base/bool_text.h"
#include "base/text.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using google::protobuf::FieldDescriptor;

// The error of a number that does not parse, in the words of the usual number parsers.
quorix::Error NumberError(std::string_view text, bool out_of_range) {
  return quorix::Error(fmt::format("parsing {}: {}", quorix::Quote(text),
                                   out_of_range ? "value out of range" : "invalid syntax"));
}

template <typename T>
quorix::Result<T> ParseInteger(std::string_view text) {
  std::string_view digits = text;
  // A leading "+" is allowed for signed kinds; from_chars takes only "-".
  if constexpr (std::is_signed_v<T>) {
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.starts_with('-') && text.starts_with('+'))
      return std::unexpected(NumberError(text, false));
  } else {
    if (digits.starts_with('-') || digits.starts_with('+')) {
      return std::unexpected(NumberError(text, false));
    }
  }
  T value{};
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value, 10);
  if (digits.empty() || ptr != end || ec == std::errc::invalid_argument) {
    return std::unexpected(NumberError(text, false));
  }
  if (ec == std::errc::result_out_of_range) return std::unexpected(NumberError(text, true));
  return value;
}

template <typename T>
quorix::Result<std::string> Canonical(std::string_view text, std::string_view kind) {
  auto v = ParseInteger<T>(text);
  if (!v) {
    return std::unexpected(
        quorix::Error::Wrap(fmt::format("failed to convert to {} map key", kind), v.error()));
  }
  return std::to_string(*v);
}

}  // namespace

quorix::Result<std::string> MapKeyToFieldKey(const google::protobuf::Message& entry) {
  const FieldDescriptor* key = entry.GetDescriptor()->map_key();
  const auto* r = entry.GetReflection();
  switch (key->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL:
      return std::string(r->GetBool(entry, key) ? "true" : "false");
    case FieldDescriptor::CPPTYPE_INT32:
      return std::to_string(r->GetInt32(entry, key));
    case FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(r->GetInt64(entry, key));
    case FieldDescriptor::CPPTYPE_UINT32:
      return std::to_string(r->GetUInt32(entry, key));
    case FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(r->GetUInt64(entry, key));
    case FieldDescriptor::CPPTYPE_STRING:
      return r->GetString(entry, key);
    default:
      return quorix::Fail(fmt::format("unsupported map key type {}", key->cpp_type_name()));
  }
}

quorix::Result<std::string> MapKeyFromFieldKey(std::string_view text,
                                               const FieldDescriptor& key_field) {
  switch (key_field.type()) {
    case FieldDescriptor::TYPE_INT64:
    case FieldDescriptor::TYPE_SINT64:
    case FieldDescriptor::TYPE_SFIXED64:
      return Canonical<int64_t>(text, "int64");
    case FieldDescriptor::TYPE_UINT64:
    case FieldDescriptor::TYPE_FIXED64:
      return Canonical<uint64_t>(text, "uint64");
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_SINT32:
    case FieldDescriptor::TYPE_SFIXED32:
      return Canonical<int32_t>(text, "int32");
    case FieldDescriptor::TYPE_UINT32:
    case FieldDescriptor::TYPE_FIXED32:
      return Canonical<uint32_t>(text, "uint32");
    case FieldDescriptor::TYPE_BOOL:
      if (const std::optional<bool> b = quorix::ReadBool(text)) {
        return std::string(*b ? "true" : "false");
      }
      return std::unexpected(quorix::Error::Wrap(
          "failed to convert to bool map key",
          quorix::Error(fmt::format("parsing {}: invalid syntax", quorix::Quote(text)))));
    case FieldDescriptor::TYPE_STRING:
      return std::string(text);
    default:
      return quorix::Fail(
          fmt::format("unsupported map key kind {}", FieldDescriptor::TypeName(key_field.type())));
  }
}

}  // namespace vosdk::fieldmask::protobuf
