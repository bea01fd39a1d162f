#include "cli/input/diff/hidden_values.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "vosdk/proto/sanitize/sanitize.h"

namespace quorix::cli::io::diff {

namespace {

namespace pb = google::protobuf;
using vosdk::proto::kHidden;

// Deeper than this (only messages built in code get there), both sides take the log form.
constexpr int kMaxDepth = 100;

bool IsText(const pb::FieldDescriptor& f) {
  return f.cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING;
}

// Whether `f` can show the hidden text: a text, a list of texts, a map keyed by text.
bool ShowsText(const pb::FieldDescriptor& f) {
  return f.is_map() ? IsText(*f.message_type()->map_key()) : IsText(f);
}

bool Holds(const pb::Message& m, const pb::FieldDescriptor& f) {
  const pb::Reflection* r = m.GetReflection();
  if (f.is_repeated()) return r->FieldSize(m, &f) > 0;
  if (IsText(f)) return !r->GetString(m, &f).empty();
  return r->HasField(m, &f);
}

bool SameValue(const pb::Message& a, const pb::Message& b, const pb::FieldDescriptor& f) {
  pb::util::MessageDifferencer differencer;
  return differencer.CompareWithFields(a, b, {&f}, {&f});
}

// `shown` in place of the value of `f`, a field that ShowsText.
void Show(pb::Message& m, const pb::FieldDescriptor& f, std::string_view shown) {
  const pb::Reflection* r = m.GetReflection();
  const std::string text(shown);
  if (!f.is_repeated()) {
    r->SetString(&m, &f, text);
    return;
  }
  r->ClearField(&m, &f);
  if (!f.is_map()) {
    r->AddString(&m, &f, text);
    return;
  }
  pb::Message* entry = r->AddMessage(&m, &f);
  const pb::Reflection* er = entry->GetReflection();
  er->SetString(entry, f.message_type()->map_key(), text);
  const pb::FieldDescriptor* value = f.message_type()->map_value();
  if (IsText(*value)) {
    er->SetString(entry, value, std::string(kHidden));
  } else if (value->message_type() != nullptr &&
             value->message_type()->well_known_type() == pb::Descriptor::WELLKNOWNTYPE_VALUE) {
    // A Value with no kind has no written form.
    pb::Message* v = er->MutableMessage(entry, value);
    v->GetReflection()->SetString(v, v->GetDescriptor()->FindFieldByName("string_value"),
                                  std::string(kHidden));
  }
}

void HideValues(pb::Message* before, pb::Message* after, const pb::FieldDescriptor& f) {
  const bool before_holds = before != nullptr && Holds(*before, f);
  const bool after_holds = after != nullptr && Holds(*after, f);
  if (!ShowsText(f)) {
    if (before_holds) vosdk::proto::HideField(before, f);
    if (after_holds) vosdk::proto::HideField(after, f);
    return;
  }
  const bool changed = before_holds && after_holds && !SameValue(*before, *after, f);
  if (before_holds) Show(*before, f, kHidden);
  if (after_holds) Show(*after, f, changed ? kHiddenChanged : kHidden);
}

void HidePair(pb::Message* before, pb::Message* after, int depth);

// A map key as text, for pairing the two sides' entries.
std::string KeyText(const pb::Message& entry) {
  std::string text;
  pb::TextFormat::PrintFieldValueToString(entry, entry.GetDescriptor()->map_key(), -1, &text);
  return text;
}

pb::Message* MutableElement(pb::Message* m, const pb::FieldDescriptor& f, int i) {
  return m->GetReflection()->MutableRepeatedMessage(m, &f, i);
}

int Size(const pb::Message* m, const pb::FieldDescriptor& f) {
  return m == nullptr ? 0 : m->GetReflection()->FieldSize(*m, &f);
}

// The message values of the map `f`, paired by key.
void HideMapValues(pb::Message* before, pb::Message* after, const pb::FieldDescriptor& f,
                   int depth) {
  const pb::FieldDescriptor* value = f.message_type()->map_value();
  auto value_of = [value](pb::Message* entry) {
    return entry->GetReflection()->MutableMessage(entry, value);
  };
  std::unordered_map<std::string, pb::Message*> unpaired;
  for (int i = 0; i < Size(before, f); ++i) {
    pb::Message* entry = MutableElement(before, f, i);
    unpaired.emplace(KeyText(*entry), value_of(entry));
  }
  for (int i = 0; i < Size(after, f); ++i) {
    pb::Message* entry = MutableElement(after, f, i);
    pb::Message* counterpart = nullptr;
    if (auto it = unpaired.find(KeyText(*entry)); it != unpaired.end()) {
      counterpart = it->second;
      unpaired.erase(it);
    }
    HidePair(counterpart, value_of(entry), depth + 1);
  }
  for (auto& [key, rest] : unpaired) HidePair(rest, nullptr, depth + 1);
}

void HideMessages(pb::Message* before, pb::Message* after, const pb::FieldDescriptor& f,
                  int depth) {
  if (f.is_map()) {
    HideMapValues(before, after, f, depth);
    return;
  }
  if (f.is_repeated()) {
    const int before_size = Size(before, f);
    const int after_size = Size(after, f);
    for (int i = 0; i < std::max(before_size, after_size); ++i) {
      HidePair(i < before_size ? MutableElement(before, f, i) : nullptr,
               i < after_size ? MutableElement(after, f, i) : nullptr, depth + 1);
    }
    return;
  }
  auto present = [&f](pb::Message* m) -> pb::Message* {
    if (m == nullptr || !m->GetReflection()->HasField(*m, &f)) return nullptr;
    return m->GetReflection()->MutableMessage(m, &f);
  };
  HidePair(present(before), present(after), depth + 1);
}

void HidePair(pb::Message* before, pb::Message* after, int depth) {
  const pb::Message* either = before != nullptr ? before : after;
  if (either == nullptr) return;
  const pb::Descriptor& type = *either->GetDescriptor();
  if (!vosdk::proto::HasSanitizer(type)) return;
  if (type.well_known_type() == pb::Descriptor::WELLKNOWNTYPE_ANY || depth > kMaxDepth) {
    vosdk::proto::Sanitize(before);
    vosdk::proto::Sanitize(after);
    return;
  }
  for (int i = 0; i < type.field_count(); ++i) {
    const pb::FieldDescriptor& f = *type.field(i);
    if (vosdk::proto::HidesValue(f)) {
      HideValues(before, after, f);
    } else if (f.message_type() != nullptr) {
      const pb::Descriptor* held =
          f.is_map() ? f.message_type()->map_value()->message_type() : f.message_type();
      if (held != nullptr && vosdk::proto::HasSanitizer(*held))
        HideMessages(before, after, f, depth);
    }
  }
}

}  // namespace

void HideSecretsOfBoth(pb::Message* before, pb::Message* after) { HidePair(before, after, 0); }

}  // namespace quorix::cli::io::diff
