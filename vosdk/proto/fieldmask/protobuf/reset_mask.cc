#include "vosdk/proto/fieldmask/protobuf/reset_mask.h"

#include "vosdk/proto/fieldmask/mask/recursion.h"
#include "vosdk/proto/fieldmask/protobuf/behavior.h"
#include "vosdk/proto/fieldmask/protobuf/map_key.h"
#include "vosdk/proto/fieldmask/protobuf/reflect.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using mask::Mask;
using mask::WalkError;
using mask::WalkResult;

class Collector {
 public:
  explicit Collector(const ResetMaskOptions& options) : options_(options) {}

  // Adds the reset mask of `m`, which sits at `depth`, to `out`.
  WalkResult<void> Add(const Message& m, Mask& out, int depth) const {
    if (depth >= mask::kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
    const auto* d = m.GetDescriptor();
    const auto* r = m.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
      const FieldDescriptor* f = d->field(i);
      const bool set = internal::IsSet(m, f);
      if (!options_.immutables && IsSkippedImmutable(*f, set)) continue;
      // A field the server never returns (a password) is unset in every resource read
      // back; resetting it would clear what the user never meant to touch.
      if (!set && HasFieldBehavior(*f, ::quorix::INPUT_ONLY)) {
        ++input_only_skipped_;
        continue;
      }
      if (!set) {
        // An existing node came from another element of the same list; it stays as it is.
        out.MutablePart(f->name());
        continue;
      }
      if (f->is_map()) {
        if (f->message_type()->map_value()->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
          continue;
        Mask& any = out.MutablePart(f->name()).MutableAny();
        const FieldDescriptor* value = f->message_type()->map_value();
        for (int k = 0; k < r->FieldSize(m, f); ++k) {
          const Message& entry = r->GetRepeatedMessage(m, f, k);
          auto added = Add(entry.GetReflection()->GetMessage(entry, value), any, depth + 1);
          if (!added) {
            auto key = MapKeyToFieldKey(entry);
            return std::unexpected(
                std::move(added.error()).Within(d->full_name(), "[", key ? *key : "?", "]: "));
          }
        }
        continue;
      }
      if (f->is_repeated()) {
        if (f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
        Mask& any = out.MutablePart(f->name()).MutableAny();
        for (int k = 0; k < r->FieldSize(m, f); ++k) {
          auto added = Add(r->GetRepeatedMessage(m, f, k), any, depth + 1);
          if (!added) {
            return std::unexpected(
                std::move(added.error()).Within(d->full_name(), "[", std::to_string(k), "]: "));
          }
        }
        continue;
      }
      if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        const bool existed = out.Find(f->name()) != nullptr;
        const int skipped_before = input_only_skipped_;
        Mask& part = out.MutablePart(f->name());
        auto added = Add(r->GetMessage(m, f), part, depth + 1);
        if (!added) return std::unexpected(std::move(added.error()).Within(d->full_name(), ": "));
        // A set message whose only unset fields are input-only names nothing to reset: as
        // an empty part it would be a leaf, and reset the whole message with them.
        if (!existed && part.IsEmpty() && input_only_skipped_ > skipped_before) {
          auto& parts = out.mutable_field_parts();
          for (auto it = parts.begin(); it != parts.end(); ++it) {
            if (it->second.get() == &part) {
              parts.erase(it);
              break;
            }
          }
        }
        continue;
      }
      // A set scalar holds its default only when it has presence and was set to it.
      if (internal::EqualsDefault(m, f)) out.MutablePart(f->name());
    }
    return {};
  }

 private:
  ResetMaskOptions options_;
  mutable int input_only_skipped_ = 0;
};

}  // namespace

quorix::Result<Mask> ResetMaskFromMessage(const Message& message, const ResetMaskOptions& options) {
  Mask out;
  auto added = Collector(options).Add(message, out, 0);
  if (!added) {
    return std::unexpected(
        std::move(added.error()).Within("failed to collect modification mask: ").ToError());
  }
  return out;
}

}  // namespace vosdk::fieldmask::protobuf
