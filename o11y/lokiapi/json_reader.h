// A streaming JSON reader over one byte buffer, token by token, with no document tree.
//
// Records pull their members straight into their fields:
//
//   Reader r(body);
//   Status s = r.Obj([&](Reader& r, std::string_view key) -> Status {
//     if (key == "status") { auto v = r.Str(); ... }
//     return r.Skip();
//   });
//
// Failure texts are part of the API client's contract: "unexpected byte %d %q at %d" for a
// byte that cannot start or continue the expected value (the offset counts from the start
// of the buffer), `"{" expected` / `"[" expected` in front of it when a container was
// expected, "callback" between a container and the failure of one of its members,
// "depth: maximum" beyond 10,000 open containers, and "unexpected EOF".
#ifndef QUORIX_O11Y_LOKIAPI_JSON_READER_H_
#define QUORIX_O11Y_LOKIAPI_JSON_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace o11y::lokiapi {

using quorix::Error;
using quorix::Result;
using quorix::Status;

/// The kind of the next JSON value.
enum class JsonType { kInvalid, kString, kNumber, kNull, kBool, kArray, kObject };

/// "invalid", "string", "number", "null", "bool", "array" or "object".
std::string_view JsonTypeName(JsonType type);

/// Most containers open at once.
inline constexpr int kMaxDepth = 10000;

/// See the file comment.
class Reader {
 public:
  explicit Reader(std::string_view input) : in_(input) {}

  /// The kind of the next value, without taking it (white space is skipped).
  JsonType Next();

  Result<std::string> Str();
  Result<bool> Bool();
  Result<int64_t> Int64();
  Result<uint64_t> UInt64();
  Result<double> Float64();
  Status Null();

  /// Walks an object: `f(reader, key)` reads or skips each member's value. The key is a
  /// view valid during the call, JSON escapes undone.
  template <typename F>
  Status Obj(F&& f);
  /// Walks an array: `f(reader)` reads each element.
  template <typename F>
  Status Arr(F&& f);

  /// Skips one well-formed value of any kind.
  Status Skip();

  /// The offset of the next unread byte, and a return to an offset taken earlier.
  size_t Offset() const { return pos_; }
  void Seek(size_t offset) { pos_ = offset; }

  /// Whether nothing but white space remains.
  bool OnlySpaceLeft();

 private:
  void SkipSpace() {
    while (pos_ < in_.size()) {
      char c = in_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }
  Error BadToken(size_t at) const;
  Error Eof() const;
  Status Consume(char want);
  Status IncDepth();
  // Reads a string at pos_ (which holds '"'); `out` receives the unescaped bytes unless the
  // string had no escapes, in which case `view` points into the input.
  Status ReadString(std::string_view& view, std::string& scratch);
  // The extent of a number at pos_, checked against the JSON grammar.
  Result<std::string_view> NumberText();
  template <typename Int>
  Result<Int> ReadInt();
  Status Literal(std::string_view word);
  Status BeginObject();
  Status BeginArray();
  // After a member or element: true for another, false at the closing byte.
  Result<bool> More(char close);

  std::string_view in_;
  size_t pos_ = 0;
  int depth_ = 0;
};

template <typename F>
Status Reader::Obj(F&& f) {
  if (Status s = BeginObject(); !s) return s;
  SkipSpace();
  if (pos_ >= in_.size()) return quorix::Fail(Eof());
  if (in_[pos_] == '}') {
    ++pos_;
    --depth_;
    return quorix::Ok();
  }
  std::string scratch;
  while (true) {
    SkipSpace();
    if (pos_ >= in_.size()) return quorix::Fail(Eof());
    if (in_[pos_] != '"') return quorix::Fail(BadToken(pos_));
    std::string_view key;
    if (Status s = ReadString(key, scratch); !s) return s;
    if (Status s = Consume(':'); !s) return s;
    SkipSpace();
    if (Status s = f(*this, key); !s) return quorix::Fail(Error::Wrap("callback", s.error()));
    Result<bool> more = More('}');
    if (!more) return quorix::Fail(more.error());
    if (!*more) break;
  }
  --depth_;
  return quorix::Ok();
}

template <typename F>
Status Reader::Arr(F&& f) {
  if (Status s = BeginArray(); !s) return s;
  SkipSpace();
  if (pos_ >= in_.size()) return quorix::Fail(Eof());
  if (in_[pos_] == ']') {
    ++pos_;
    --depth_;
    return quorix::Ok();
  }
  while (true) {
    SkipSpace();
    if (Status s = f(*this); !s) return quorix::Fail(Error::Wrap("callback", s.error()));
    Result<bool> more = More(']');
    if (!more) return quorix::Fail(more.error());
    if (!*more) break;
  }
  --depth_;
  return quorix::Ok();
}

}  // namespace o11y::lokiapi

#endif  // QUORIX_O11Y_LOKIAPI_JSON_READER_H_
