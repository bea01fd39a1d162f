#include "vosdk/proto/fieldmask/protobuf/patch.h"

#include <fmt/format.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "vosdk/proto/fieldmask/mask/recursion.h"
#include "vosdk/proto/fieldmask/protobuf/behavior.h"
#include "vosdk/proto/fieldmask/protobuf/map_key.h"
#include "vosdk/proto/fieldmask/protobuf/reflect.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::OneofDescriptor;
using google::protobuf::Reflection;
using mask::Mask;
using mask::SubMask;
using mask::WalkError;
using mask::WalkFail;
using mask::WalkResult;
using quorix::Error;

// The sub-mask of `key` in `m` (null: none).
WalkResult<SubMask> SubOf(const Mask* m, std::string_view key) {
  if (!m) return SubMask();
  auto s = m->GetSubMask(key);
  if (!s) return WalkFail(s.error());
  return std::move(*s);
}

// Naming a oneof resets every member: an empty node when the mask holds the oneof's name.
WalkResult<void> ApplyOneof(const Mask* m, const OneofDescriptor* oneof, SubMask& s) {
  if (s || !oneof || !m) return {};
  auto o = SubOf(m, oneof->name());
  if (!o) {
    return std::unexpected(
        std::move(o.error()).Within(oneof->name(), ": couldn't get full oneof mask: "));
  }
  if (*o) s = SubMask::Owned(Mask());
  return {};
}

WalkResult<void> Patch(Message* data, const Message& patch, const Mask* reset, int depth);

// Patches the list of messages `f` of `data` with the list `p` of `patch`.
WalkResult<void> PatchMessageList(Message* data, const FieldDescriptor* f, const Message& patch,
                                  const FieldDescriptor* p, const SubMask& s, int depth) {
  const Reflection* dr = data->GetReflection();
  const Reflection* pr = patch.GetReflection();
  const int patch_size = pr->FieldSize(patch, p);
  while (dr->FieldSize(*data, f) > patch_size) dr->RemoveLast(data, f);
  const int kept = dr->FieldSize(*data, f);
  for (int i = 0; i < kept; ++i) {
    auto sub = SubOf(s.get(), std::to_string(i));
    if (!sub) {
      return std::unexpected(
          std::move(sub.error())
              .Within(f->name(), "[", std::to_string(i), "]: couldn't get full field mask: "));
    }
    auto patched = Patch(dr->MutableRepeatedMessage(data, f, i),
                         pr->GetRepeatedMessage(patch, p, i), sub->get(), depth + 1);
    if (!patched) {
      return std::unexpected(
          std::move(patched.error()).Within(f->name(), "[", std::to_string(i), "]: "));
    }
  }
  for (int i = kept; i < patch_size; ++i) {
    auto patched =
        Patch(dr->AddMessage(data, f), pr->GetRepeatedMessage(patch, p, i), nullptr, depth + 1);
    if (!patched) {
      return std::unexpected(
          std::move(patched.error()).Within(f->name(), "[", std::to_string(i), "]: "));
    }
  }
  return {};
}

// Patches the map `f` of `data` with the map `p` of `patch`.
WalkResult<void> PatchMap(Message* data, const FieldDescriptor* f, const Message& patch,
                          const FieldDescriptor* p, const SubMask& s, int depth) {
  const Reflection* dr = data->GetReflection();
  const Reflection* pr = patch.GetReflection();
  const FieldDescriptor* dkey = f->message_type()->map_key();
  const FieldDescriptor* dvalue = f->message_type()->map_value();
  const FieldDescriptor* pkey = p->message_type()->map_key();
  const FieldDescriptor* pvalue = p->message_type()->map_value();
  const int patch_size = pr->FieldSize(patch, p);

  if (dvalue->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
    // Maps of scalars are replaced as a whole.
    dr->ClearField(data, f);
    for (int i = 0; i < patch_size; ++i) {
      const Message& from = pr->GetRepeatedMessage(patch, p, i);
      Message* to = dr->AddMessage(data, f);
      internal::CopyScalar(from, pkey, to, dkey);
      internal::CopyScalar(from, pvalue, to, dvalue);
    }
    return {};
  }

  // The patch's entries by key text; a key seen twice keeps its last entry, as a map would.
  std::unordered_map<std::string, const Message*> by_key;
  by_key.reserve(patch_size);
  for (int i = 0; i < patch_size; ++i) {
    const Message& entry = pr->GetRepeatedMessage(patch, p, i);
    auto key = MapKeyToFieldKey(entry);
    if (!key) return WalkFail(key.error());
    by_key[*key] = &entry;
  }

  const int data_size = dr->FieldSize(*data, f);
  std::vector<bool> keep(data_size, false);
  std::unordered_map<std::string, bool> present;
  present.reserve(data_size);
  for (int i = 0; i < data_size; ++i) {
    Message* entry = dr->MutableRepeatedMessage(data, f, i);
    auto key = MapKeyToFieldKey(*entry);
    if (!key) {
      return std::unexpected(
          WalkError(key.error()).Within(f->name(), "[?]: failed convert map key to field key: "));
    }
    auto it = by_key.find(*key);
    if (it == by_key.end()) continue;
    auto sub = SubOf(s.get(), *key);
    if (!sub) {
      return std::unexpected(
          std::move(sub.error()).Within(f->name(), "[", *key, "]: couldn't get full field mask: "));
    }
    const Message& from = it->second->GetReflection()->GetMessage(*it->second, pvalue);
    Message* to = entry->GetReflection()->MutableMessage(entry, dvalue);
    auto patched = Patch(to, from, sub->get(), depth + 1);
    if (!patched)
      return std::unexpected(std::move(patched.error()).Within(f->name(), "[", *key, "]: "));
    keep[i] = true;
    present[*key] = true;
  }
  internal::CompactList(data, f, keep);

  for (int i = 0; i < patch_size; ++i) {
    const Message& from_entry = pr->GetRepeatedMessage(patch, p, i);
    auto key = MapKeyToFieldKey(from_entry);
    if (!key) return WalkFail(key.error());
    if (present.contains(*key) || by_key[*key] != &from_entry) continue;
    Message* to_entry = dr->AddMessage(data, f);
    internal::CopyScalar(from_entry, pkey, to_entry, dkey);
    auto patched =
        Patch(to_entry->GetReflection()->MutableMessage(to_entry, dvalue),
              from_entry.GetReflection()->GetMessage(from_entry, pvalue), nullptr, depth + 1);
    if (!patched)
      return std::unexpected(std::move(patched.error()).Within(f->name(), "[", *key, "]: "));
    present[*key] = true;
  }
  return {};
}

// Resets field `f` of `data`, which the patch leaves unset, under its sub-mask `s`. A leaf
// resets the whole field; a sub-mask that names parts below the field resets only those
// parts, so that a reset of spec.a does not take spec.b of the data with it.
WalkResult<void> ResetUnpatched(Message* data, const FieldDescriptor* f, const Mask& s, int depth) {
  const Reflection* dr = data->GetReflection();
  const bool is_message = f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
  if (s.IsEmpty() || (!f->is_repeated() && !is_message)) {
    dr->ClearField(data, f);
    return {};
  }
  if (!f->is_repeated()) {
    if (!dr->HasField(*data, f)) return {};
    Message* sub = dr->MutableMessage(data, f);
    std::unique_ptr<Message> empty(sub->New());
    auto r = Patch(sub, *empty, &s, depth + 1);
    if (!r) return std::unexpected(std::move(r.error()).Within(f->name(), ": "));
    return {};
  }
  const int n = dr->FieldSize(*data, f);
  const FieldDescriptor* value = f->is_map() ? f->message_type()->map_value() : nullptr;
  const bool message_elements =
      f->is_map() ? value->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE : is_message;
  std::vector<bool> keep(n, true);
  for (int i = 0; i < n; ++i) {
    std::string key = std::to_string(i);
    if (f->is_map()) {
      auto k = MapKeyToFieldKey(dr->GetRepeatedMessage(*data, f, i));
      if (!k) return WalkFail(k.error());
      key = std::move(*k);
    }
    auto sub = SubOf(&s, key);
    if (!sub) {
      return std::unexpected(
          std::move(sub.error()).Within(f->name(), "[", key, "]: couldn't get full field mask: "));
    }
    if (!*sub) continue;
    if (!message_elements) {
      keep[i] = false;  // an element or entry of scalars is reset by removing it
      continue;
    }
    Message* element = dr->MutableRepeatedMessage(data, f, i);
    if (f->is_map()) element = element->GetReflection()->MutableMessage(element, value);
    std::unique_ptr<Message> empty(element->New());
    auto r = Patch(element, *empty, sub->get(), depth + 1);
    if (!r) return std::unexpected(std::move(r.error()).Within(f->name(), "[", key, "]: "));
  }
  internal::CompactList(data, f, keep);
  return {};
}

WalkResult<void> Patch(Message* data, const Message& patch, const Mask* reset, int depth) {
  if (depth >= mask::kMaxDepth) return std::unexpected(WalkError::RecursionTooDeep());
  const Descriptor* dd = data->GetDescriptor();
  const Descriptor* pd = patch.GetDescriptor();
  const Reflection* dr = data->GetReflection();
  const Reflection* pr = patch.GetReflection();
  for (int i = 0; i < dd->field_count(); ++i) {
    const FieldDescriptor* f = dd->field(i);
    auto s = SubOf(reset, f->name());
    if (!s) {
      return std::unexpected(
          std::move(s.error()).Within(f->name(), ": couldn't get full field mask: "));
    }
    if (auto o = ApplyOneof(reset, f->containing_oneof(), *s); !o) return o;
    const bool preserved = IsOutputOnly(*f);
    const auto reset_if_named = [&]() -> WalkResult<void> {
      if (!*s || preserved) return {};
      return ResetUnpatched(data, f, **s, depth);
    };

    const FieldDescriptor* p = pd->FindFieldByName(f->name());
    if (!p) {
      if (auto r = reset_if_named(); !r) return r;
      continue;
    }
    if (auto o = ApplyOneof(reset, p->containing_oneof(), *s); !o) return o;
    if (f->type() != p->type()) {
      return WalkFail(Error(fmt::format("{}: type mismatch: data is {}, patch is {}", f->name(),
                                        internal::KindName(f), internal::KindName(p))));
    }
    if (!internal::IsSet(patch, p)) {
      if (auto r = reset_if_named(); !r) return r;
      continue;
    }

    if (internal::IsList(f)) {
      if (preserved) continue;
      if (!internal::IsList(p)) {
        return WalkFail(Error(f->name() + ": data field is repeated while patch field is not"));
      }
      if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        if (auto r = PatchMessageList(data, f, patch, p, *s, depth); !r) return r;
      } else {
        dr->ClearField(data, f);
        const int n = pr->FieldSize(patch, p);
        for (int k = 0; k < n; ++k) internal::AppendScalar(patch, p, k, data, f);
      }
      continue;
    }
    if (f->is_map()) {
      if (preserved) continue;
      if (!p->is_map()) {
        return WalkFail(Error(f->name() + ": data field is map while patch field is not"));
      }
      const FieldDescriptor* dk = f->message_type()->map_key();
      const FieldDescriptor* pk = p->message_type()->map_key();
      if (dk->type() != pk->type()) {
        return WalkFail(
            Error(fmt::format("{}: map key type mismatch: data has {}, patch has {}", f->name(),
                              internal::KindName(dk), internal::KindName(pk))));
      }
      const FieldDescriptor* dv = f->message_type()->map_value();
      const FieldDescriptor* pv = p->message_type()->map_value();
      if (dv->type() != pv->type()) {
        return WalkFail(
            Error(fmt::format("{}: map value type mismatch: data has {}, patch has {}", f->name(),
                              internal::KindName(dv), internal::KindName(pv))));
      }
      if (auto r = PatchMap(data, f, patch, p, *s, depth); !r) return r;
      continue;
    }
    // A single field: the data keeps a preserved one whatever the patch holds; a list or
    // map in the patch cannot be laid over it.
    if (preserved) continue;
    if (p->is_map())
      return WalkFail(Error(f->name() + ": patch field is map while data field is not"));
    if (p->is_repeated()) {
      return WalkFail(Error(f->name() + ": patch field is repeated while data field is not"));
    }
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      auto r = Patch(dr->MutableMessage(data, f), pr->GetMessage(patch, p), s->get(), depth + 1);
      if (!r) return std::unexpected(std::move(r.error()).Within(f->name(), ": "));
      continue;
    }
    if (!*s && !p->has_presence() && internal::EqualsDefault(patch, p)) continue;
    internal::CopyScalar(patch, p, data, f);
  }
  return {};
}

}  // namespace

quorix::Status PatchWithResetMask(Message* data, const Message& patch, const Mask* reset_mask) {
  return mask::ToResult(Patch(data, patch, reset_mask, 0));
}

}  // namespace vosdk::fieldmask::protobuf
