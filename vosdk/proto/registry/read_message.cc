#include "vosdk/proto/registry/read_message.h"

#include <fmt/format.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;

enum WireType : uint32_t {
  kVarint = 0,
  kFixed64 = 1,
  kLengthDelimited = 2,
  kStartGroup = 3,
  kEndGroup = 4,
  kFixed32 = 5,
};

// One message (or unknown group) being walked: its type (null for an unknown group), where
// it ends (a length-delimited one) or the number of its group (a group ends at its tag).
struct Frame {
  const pb::Descriptor* type;
  size_t end;
  uint32_t group;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  size_t at() const { return at_; }
  void Skip(size_t n) { at_ += n; }
  size_t left(size_t end) const { return end - at_; }

  // A varint ending before `end`.
  std::optional<uint64_t> Varint(size_t end) {
    uint64_t value = 0;
    for (int shift = 0; shift < 64 && at_ < end; shift += 7) {
      const auto byte = static_cast<uint8_t>(bytes_[at_++]);
      value |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

const pb::FieldDescriptor* FieldOf(const pb::Descriptor& type, int number) {
  if (const pb::FieldDescriptor* field = type.FindFieldByNumber(number)) return field;
  if (type.IsExtensionNumber(number) && type.file()->pool() != nullptr) {
    return type.file()->pool()->FindExtensionByNumber(&type, number);
  }
  return nullptr;
}

}  // namespace

std::optional<int> NestingOf(std::string_view bytes, const pb::Descriptor& type) {
  Reader in(bytes);
  std::vector<Frame> open = {{&type, bytes.size(), 0}};
  int deepest = 0;
  while (true) {
    Frame& frame = open.back();
    if (frame.group == 0 && in.at() == frame.end) {
      if (open.size() == 1) return deepest;
      open.pop_back();
      continue;
    }
    // A group's end is its tag; until then it runs to the end of what holds it.
    const size_t end = frame.group == 0 ? frame.end : open[open.size() - 2].end;
    if (in.at() >= end) return std::nullopt;
    const std::optional<uint64_t> tag = in.Varint(end);
    if (!tag || *tag > UINT32_MAX || (*tag >> 3) == 0) return std::nullopt;
    const auto number = static_cast<uint32_t>(*tag >> 3);
    const auto wire = static_cast<uint32_t>(*tag & 7);
    const pb::FieldDescriptor* field =
        frame.type != nullptr ? FieldOf(*frame.type, static_cast<int>(number)) : nullptr;
    const pb::Descriptor* inner = nullptr;
    switch (wire) {
      case kVarint:
        if (!in.Varint(end)) return std::nullopt;
        continue;
      case kFixed64:
      case kFixed32: {
        const size_t size = wire == kFixed64 ? 8 : 4;
        if (in.left(end) < size) return std::nullopt;
        in.Skip(size);
        continue;
      }
      case kLengthDelimited: {
        const std::optional<uint64_t> size = in.Varint(end);
        if (!size || *size > in.left(end)) return std::nullopt;
        if (field != nullptr && field->type() == pb::FieldDescriptor::TYPE_MESSAGE) {
          inner = field->message_type();
          open.push_back({inner, in.at() + static_cast<size_t>(*size), 0});
        } else {
          in.Skip(static_cast<size_t>(*size));
          continue;
        }
        break;
      }
      case kStartGroup:
        // The library walks an unknown group too, and counts its levels.
        if (field != nullptr && field->type() == pb::FieldDescriptor::TYPE_GROUP) {
          inner = field->message_type();
        }
        open.push_back({inner, end, number});
        break;
      case kEndGroup:
        if (frame.group != number) return std::nullopt;
        open.pop_back();
        continue;
      default:
        return std::nullopt;
    }
    const int nesting = static_cast<int>(open.size()) - 1;
    if (nesting > kCountedNesting) return kCountedNesting + 1;
    if (nesting > deepest) deepest = nesting;
  }
}

std::expected<void, ReadFailure> ReadMessage(std::string_view bytes, pb::MessageLite& message) {
  if (bytes.size() <= static_cast<size_t>(INT_MAX)) {
    pb::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()),
                                static_cast<int>(bytes.size()));
    in.SetRecursionLimit(kMaxNesting);
    if (message.ParseFromCodedStream(&in) && in.ConsumedEntireMessage()) return {};
  }
  // Only the depth of a message of the schema can be told.
  const auto* typed = dynamic_cast<const pb::Message*>(&message);
  const std::optional<int> nesting =
      typed != nullptr ? NestingOf(bytes, *typed->GetDescriptor()) : std::nullopt;
  return std::unexpected(ReadFailure{nesting && *nesting > kMaxNesting ? *nesting : 0});
}

std::string TooDeepText(int nesting) {
  if (nesting > kCountedNesting) {
    return fmt::format(
        "it nests messages more than {} levels deep, deeper than {}, the most "
        "this program reads",
        kCountedNesting, kMaxNesting);
  }
  return fmt::format(
      "it nests messages {} levels deep, deeper than {}, the most this program "
      "reads",
      nesting, kMaxNesting);
}

}  // namespace vosdk::proto
