#include "vosdk/proto/fieldmask/mask/field_key.h"

#include "vosdk/proto/fieldmask/mask/json_string.h"

namespace vosdk::fieldmask::mask {

bool IsSimpleString(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

void AppendFieldKey(std::string& out, std::string_view key) {
  if (IsSimpleString(key)) {
    out.append(key);
  } else {
    AppendJsonString(out, key);
  }
}

std::string MarshalFieldKey(std::string_view key) {
  std::string out;
  AppendFieldKey(out, key);
  return out;
}

std::string FieldKeyMarshalText(std::string_view key) { return JsonString(key); }

quorix::Result<FieldKey> FieldKeyUnmarshalText(std::string_view text) {
  return UnquoteJsonString(text);
}

}  // namespace vosdk::fieldmask::mask
