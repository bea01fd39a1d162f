#include "vosdk/proto/fieldmask/protobuf/filter.h"

#include <vector>

#include "vosdk/proto/fieldmask/mask/recursion.h"
#include "vosdk/proto/fieldmask/protobuf/map_key.h"
#include "vosdk/proto/fieldmask/protobuf/reflect.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using mask::Mask;
using mask::SubMask;
using mask::WalkError;
using mask::WalkFail;
using mask::WalkResult;

class Filter {
 public:
  explicit Filter(bool reduce_lists) : reduce_lists_(reduce_lists) {}

  WalkResult<void> Message(google::protobuf::Message* m, const Mask* select, int depth) const {
    if (depth >= mask::kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
    if (!select || select->IsEmpty()) return {};
    const auto* d = m->GetDescriptor();
    const Reflection* r = m->GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
      const FieldDescriptor* f = d->field(i);
      if (!internal::IsSet(*m, f)) continue;
      auto s = select->GetSubMask(f->name());
      if (!s) {
        return std::unexpected(
            WalkError(s.error()).Within(f->name(), ": couldn't get full field mask: "));
      }
      if (!*s && f->containing_oneof()) {
        auto o = select->GetSubMask(f->containing_oneof()->name());
        if (!o) {
          return std::unexpected(
              WalkError(o.error()).Within(f->name(), ": couldn't get full field mask: "));
        }
        if (*o) *s = SubMask::Owned(Mask());
      }
      if (!*s) {
        r->ClearField(m, f);
        continue;
      }
      if (f->is_map()) {
        if (auto k = Map(m, f, **s, depth + 1); !k) return k;
      } else if (f->is_repeated()) {
        if (auto k = List(m, f, **s, depth + 1); !k) return k;
      } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        auto k = Message(r->MutableMessage(m, f), s->get(), depth + 1);
        if (!k) return std::unexpected(std::move(k.error()).Within(f->name(), ": "));
      }
    }
    return {};
  }

 private:
  WalkResult<void> List(google::protobuf::Message* m, const FieldDescriptor* f, const Mask& s,
                        int depth) const {
    if (s.IsEmpty()) return {};
    const Reflection* r = m->GetReflection();
    const int n = r->FieldSize(*m, f);
    std::vector<bool> keep(n, false);
    for (int i = 0; i < n; ++i) {
      const std::string index = std::to_string(i);
      auto sub = s.GetSubMask(index);
      if (!sub) {
        return std::unexpected(
            WalkError(sub.error())
                .Within(f->name(), "[", index, "]: couldn't get full field mask: "));
      }
      if (!*sub) continue;
      keep[i] = true;
      if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        auto k = Message(r->MutableRepeatedMessage(m, f, i), sub->get(), depth);
        if (!k) return std::unexpected(std::move(k.error()).Within(f->name(), "[", index, "]: "));
      }
    }
    if (reduce_lists_) {
      internal::CompactList(m, f, keep);
    } else {
      for (int i = 0; i < n; ++i) {
        if (!keep[i]) internal::ZeroScalar(m, f, i);
      }
    }
    return {};
  }

  WalkResult<void> Map(google::protobuf::Message* m, const FieldDescriptor* f, const Mask& s,
                       int depth) const {
    if (s.IsEmpty()) return {};
    const Reflection* r = m->GetReflection();
    const FieldDescriptor* value = f->message_type()->map_value();
    const int n = r->FieldSize(*m, f);
    std::vector<bool> keep(n, false);
    for (int i = 0; i < n; ++i) {
      google::protobuf::Message* entry = r->MutableRepeatedMessage(m, f, i);
      auto key = MapKeyToFieldKey(*entry);
      if (!key) {
        return std::unexpected(
            WalkError(key.error())
                .Within(f->name(), "[?]: failed to convert map key to field key: "));
      }
      auto sub = s.GetSubMask(*key);
      if (!sub) {
        return std::unexpected(
            WalkError(sub.error())
                .Within(f->name(), "[", *key, "]: couldn't get full field mask: "));
      }
      if (!*sub) continue;
      keep[i] = true;
      if (value->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        auto k = Message(entry->GetReflection()->MutableMessage(entry, value), sub->get(), depth);
        if (!k) return std::unexpected(std::move(k.error()).Within(f->name(), "[", *key, "]: "));
      }
    }
    internal::CompactList(m, f, keep);
    return {};
  }

  bool reduce_lists_;
};

}  // namespace

quorix::Status FilterWithSelectMaskAndReduceLists(google::protobuf::Message* message,
                                                  const Mask* select_mask, bool reduce_lists) {
  return mask::ToResult(Filter(reduce_lists).Message(message, select_mask, 0));
}

}  // namespace vosdk::fieldmask::protobuf
