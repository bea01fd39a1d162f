// FieldKey: one step of a field path. A message field or oneof name as declared in the
// schema ("size_bytes"), a list index in decimal ("0"), or a map key in its text form.
//
// In mask text a key is written as it is when it is plain (ASCII letters, digits and "_"),
// and as a JSON string literal otherwise: "a-b" for the key a-b, "" for the empty key.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_FIELD_KEY_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_FIELD_KEY_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace vosdk::fieldmask::mask {

/// One step of a field path.
using FieldKey = std::string;

/// Whether `key` is non-empty and only ASCII letters, digits and "_": written unquoted.
bool IsSimpleString(std::string_view key);

/// The key in mask text: as it is when simple, else as a JSON string literal. Never fails:
/// bytes that are not UTF-8 are written as U+FFFD.
std::string MarshalFieldKey(std::string_view key);

/// Appends MarshalFieldKey(key) to `out`.
void AppendFieldKey(std::string& out, std::string_view key);

/// The key as a JSON string literal, always quoted (for generic text encoders).
std::string FieldKeyMarshalText(std::string_view key);

/// Reads a JSON string literal (as FieldKeyMarshalText writes it) into a key.
quorix::Result<FieldKey> FieldKeyUnmarshalText(std::string_view text);

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_FIELD_KEY_H_
