// A compact JSON writer that appends to one growing buffer and places commas and colons
// itself. Texts are escaped as JSON requires (quotes, backslashes, control characters);
// other bytes are written unchanged. Non-finite numbers are written as null.
#ifndef QUORIX_O11Y_LOKIAPI_JSON_WRITER_H_
#define QUORIX_O11Y_LOKIAPI_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace o11y::lokiapi {

class Writer {
 public:
  void ObjStart();
  void ObjEnd();
  /// Starts a member: its key, then the colon; the next write is its value.
  void FieldStart(std::string_view key);
  void ArrStart();
  void ArrEnd();
  void ArrEmpty() {
    ArrStart();
    ArrEnd();
  }
  void Str(std::string_view text);
  void Bool(bool value);
  void Int(int64_t value);
  void UInt(uint64_t value);
  void Float(double value);
  void Null();

  const std::string& Buf() const { return buf_; }
  std::string Take() { return std::move(buf_); }

 private:
  void Comma() {
    if (need_comma_) buf_ += ',';
  }
  std::string buf_;
  bool need_comma_ = false;
};

}  // namespace o11y::lokiapi

#endif  // QUORIX_O11Y_LOKIAPI_JSON_WRITER_H_
