#include "vosdk/proto/fieldmask/grpcheader/reset_mask_header.h"

#include "base/text.h"
#include "vosdk/proto/fieldmask/protobuf/reset_mask.h"

namespace vosdk::fieldmask::grpcheader {

std::string MetadataName(std::string_view name) { return quorix::AsciiLowered(name); }

bool IsInOutgoingContext(const Metadata& outgoing, std::string_view name) {
  return outgoing.contains(MetadataName(name));
}

bool IsResetMaskInOutgoingContext(const Metadata& outgoing) {
  return IsInOutgoingContext(outgoing, kResetMaskHeader);
}

std::vector<std::string> ValuesInOutgoingContext(const Metadata& outgoing, std::string_view name) {
  std::vector<std::string> values;
  auto [first, last] = outgoing.equal_range(MetadataName(name));
  for (auto it = first; it != last; ++it) values.push_back(it->second);
  return values;
}

quorix::Result<Metadata> AddMaskToOutgoingContext(const Metadata& outgoing, std::string_view name,
                                                  const mask::Mask& mask) {
  auto text = mask.Marshal();
  if (!text) return std::unexpected(quorix::Error::Wrap("failed to marshal mask", text.error()));
  Metadata out = outgoing;
  // A multimap keeps equal names in insertion order: a second value comes after the first.
  out.emplace(MetadataName(name), std::move(*text));
  return out;
}

quorix::Result<Metadata> AddResetMaskToOutgoingContext(const Metadata& outgoing,
                                                       const mask::Mask& mask) {
  return AddMaskToOutgoingContext(outgoing, kResetMaskHeader, mask);
}

quorix::Result<Metadata> AddMessageResetMaskToOutgoingContext(
    const Metadata& outgoing, const google::protobuf::Message& message) {
  auto mask = protobuf::ResetMaskFromMessage(message);
  if (!mask) {
    return std::unexpected(quorix::Error::Wrap("failed to get mask from message", mask.error()));
  }
  return AddResetMaskToOutgoingContext(outgoing, *mask);
}

quorix::Result<Metadata> EnsureMessageResetMaskInOutgoingContext(
    const Metadata& outgoing, const google::protobuf::Message& message) {
  if (IsResetMaskInOutgoingContext(outgoing)) return outgoing;
  return AddMessageResetMaskToOutgoingContext(outgoing, message);
}

}  // namespace vosdk::fieldmask::grpcheader
