#include "vosdk/proto/fieldmask/protobuf/behavior.h"

namespace vosdk::fieldmask::protobuf {
namespace {

template <typename Options, typename Id>
std::vector<::quorix::FieldBehavior> Read(const Options& options, const Id& id) {
  std::vector<::quorix::FieldBehavior> out;
  const int n = options.ExtensionSize(id);
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.push_back(options.GetExtension(id, i));
  return out;
}

// Reads the option in place: this runs for every field of every message walked.
template <typename Options, typename Id>
bool Holds(const Options& options, const Id& id, ::quorix::FieldBehavior b) {
  const int n = options.ExtensionSize(id);
  for (int i = 0; i < n; ++i) {
    if (options.GetExtension(id, i) == b) return true;
  }
  return false;
}

}  // namespace

std::vector<::quorix::FieldBehavior> FieldBehaviors(
    const google::protobuf::FieldDescriptor& field) {
  return Read(field.options(), ::quorix::field_behavior);
}

std::vector<::quorix::FieldBehavior> OneofBehaviors(
    const google::protobuf::OneofDescriptor& oneof) {
  return Read(oneof.options(), ::quorix::oneof_behavior);
}

bool HasFieldBehavior(const google::protobuf::FieldDescriptor& field,
                      ::quorix::FieldBehavior behavior) {
  return Holds(field.options(), ::quorix::field_behavior, behavior);
}

bool IsOutputOnly(const google::protobuf::FieldDescriptor& field) {
  return HasFieldBehavior(field, ::quorix::OUTPUT_ONLY);
}

bool IsInputOnly(const google::protobuf::FieldDescriptor& field) {
  return HasFieldBehavior(field, ::quorix::INPUT_ONLY);
}

bool IsSkippedImmutable(const google::protobuf::FieldDescriptor& field, bool is_set) {
  if (HasFieldBehavior(field, ::quorix::IMMUTABLE)) return true;
  const google::protobuf::OneofDescriptor* oneof = field.real_containing_oneof();
  return oneof != nullptr && !is_set &&
         Holds(oneof->options(), ::quorix::oneof_behavior, ::quorix::IMMUTABLE);
}

}  // namespace vosdk::fieldmask::protobuf
