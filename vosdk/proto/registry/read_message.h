// The one way bytes of a service become a message: an answer, an Any it packs, an item of a
// list kept for later. Messages are read as deep as the program's own walks of messages
// go (`kMaxNesting`, the depth of every walk over masks and messages), so that whatever a
// walk can hold, a read can give it; bytes nested deeper are refused for their depth,
// never taken for bytes that are no message:
//
//   if (auto read = ReadMessage(bytes, response); !read) {
//     if (read.error().nesting > 0) return Fail(TooDeepText(read.error().nesting));
//     return Fail("its bytes are not a valid message");
//   }
//
// The library's own limit (100 levels) would refuse an answer that the program's walks,
// its output among them, handle.
#ifndef QUORIX_VOSDK_PROTO_REGISTRY_READ_MESSAGE_H_
#define QUORIX_VOSDK_PROTO_REGISTRY_READ_MESSAGE_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message_lite.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "vosdk/proto/fieldmask/mask/recursion.h"

namespace vosdk::proto {

/// How many levels of messages a message read from bytes may hold below itself.
inline constexpr int kMaxNesting = fieldmask::mask::kMaxDepth;

/// The deepest nesting NestingOf tells exactly; deeper bytes count as one level more.
inline constexpr int kCountedNesting = 1 << 20;

/// Why bytes did not read as a message.
struct ReadFailure {
  /// How many levels the bytes nest messages when that is more than kMaxNesting (the
  /// reason they were refused), at most kCountedNesting + 1; 0 when they failed otherwise
  /// (bytes that are no message of the type).
  int nesting = 0;
};

/// Reads `bytes` into `message`, replacing what it held, with up to kMaxNesting levels
/// of messages below it. A failure of bytes nested deeper (of a message of the generated
/// schema) says how deep they nest.
std::expected<void, ReadFailure> ReadMessage(std::string_view bytes,
                                             google::protobuf::MessageLite& message);

/// How many levels of messages `bytes` nest below a message of `type`, as its schema reads
/// them (an unknown field is not walked into); kCountedNesting + 1 for any deeper. None when
/// the bytes are not the wire form of a message. Walks without recursion.
std::optional<int> NestingOf(std::string_view bytes, const google::protobuf::Descriptor& type);

/// The reason of a refusal for nesting `nesting` levels: "it nests messages 1203 levels
/// deep, deeper than 1000, the most this program reads".
std::string TooDeepText(int nesting);

}  // namespace vosdk::proto

#endif  // QUORIX_VOSDK_PROTO_REGISTRY_READ_MESSAGE_H_
