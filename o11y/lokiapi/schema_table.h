// The JSON form of an answer type as data, and the one encoder that writes every type from
// it. A description lists the type's members in order, each with its key, its kind (the
// JSON its value becomes) and whether it is written always or only when present:
//
//   constexpr table::Object kDetectedLabel{
//       table::Field<Kind::kText>("label", &DetectedLabel::label),
//       table::Field<Kind::kInt>("cardinality", &DetectedLabel::cardinality)};
//   void DetectedLabel::Encode(Writer& w) const { table::Encode(w, *this, kDetectedLabel); }
//
// Descriptions are constant tuples whose kinds and presence rules are template arguments,
// so the encoder unrolls into the writes a hand-written encoder would make, and a kind that
// does not fit its member's type, or a presence rule its type cannot have, does not compile.
#ifndef QUORIX_O11Y_LOKIAPI_SCHEMA_TABLE_H_
#define QUORIX_O11Y_LOKIAPI_SCHEMA_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "o11y/lokiapi/codec.h"

namespace o11y::lokiapi::table {

/// The JSON a member's value becomes.
enum class Kind {
  kText,       ///< a string (`std::string`)
  kInt,        ///< a signed integer (`int64_t`)
  kUInt,       ///< an unsigned integer (`uint64_t`)
  kFloat,      ///< a number, null when not finite (`double`)
  kBool,       ///< true or false
  kDigits,     ///< an unsigned integer as a string of decimal digits (`uint64_t`)
  kStringMap,  ///< an object of strings in key order (`LabelSet`)
  kTexts,      ///< an array of strings (`List<std::string>`)
  kNilTexts,   ///< an array of strings or null (`OptNilStringArray`)
  kRecord,     ///< a record, written by its own `Encode`
  kRecords,    ///< an array of records (`List<T>`)
};

/// When a member is written.
enum class When {
  kAlways,   ///< every time; an absent list as "[]"
  kPresent,  ///< only when the optional is set or the list present
};

namespace internal {

template <typename T>
struct IsOpt : std::false_type {};
template <typename T>
struct IsOpt<Opt<T>> : std::true_type {};

template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<List<T>> : std::true_type {};

// Whether the value of a member of type T is there to write.
template <typename T>
bool Present(const T& v) {
  if constexpr (IsOpt<T>::value || std::is_same_v<T, OptNilStringArray>) {
    return v.set;
  } else {
    return v.has_value();
  }
}

// The value an optional holds; any other member is its own value.
template <typename T>
const auto& ValueOf(const T& v) {
  if constexpr (IsOpt<T>::value) {
    return v.value;
  } else {
    return v;
  }
}

template <Kind K, typename V>
[[gnu::always_inline]] inline void WriteValue(Writer& w, const V& v) {
  if constexpr (K == Kind::kText) {
    static_assert(std::is_same_v<V, std::string>, "kText is a std::string");
    w.Str(v);
  } else if constexpr (K == Kind::kInt) {
    static_assert(std::is_same_v<V, int64_t>, "kInt is an int64_t");
    w.Int(v);
  } else if constexpr (K == Kind::kUInt) {
    static_assert(std::is_same_v<V, uint64_t>, "kUInt is a uint64_t");
    w.UInt(v);
  } else if constexpr (K == Kind::kFloat) {
    static_assert(std::is_same_v<V, double>, "kFloat is a double");
    w.Float(v);
  } else if constexpr (K == Kind::kBool) {
    static_assert(std::is_same_v<V, bool>, "kBool is a bool");
    w.Bool(v);
  } else if constexpr (K == Kind::kDigits) {
    static_assert(std::is_same_v<V, uint64_t>, "kDigits is a uint64_t");
    w.Str(std::to_string(v));
  } else if constexpr (K == Kind::kStringMap) {
    static_assert(std::is_same_v<V, LabelSet>, "kStringMap is a LabelSet");
    WriteStringMap(w, v);
  } else if constexpr (K == Kind::kTexts) {
    static_assert(std::is_same_v<V, List<std::string>>, "kTexts is a List<std::string>");
    WriteStrList(w, v);
  } else if constexpr (K == Kind::kNilTexts) {
    static_assert(std::is_same_v<V, OptNilStringArray>, "kNilTexts is an OptNilStringArray");
    WriteNilStringArray(w, v);
  } else if constexpr (K == Kind::kRecord) {
    v.Encode(w);
  } else {
    static_assert(K == Kind::kRecords && IsList<V>::value, "kRecords is a List of records");
    WriteList(w, v);
  }
}

}  // namespace internal

/// One member of a description: its key (unused in a tuple), the record's field, its kind
/// and when it is written.
template <Kind K, When W, typename Rec, typename T>
struct Member {
  std::string_view key;
  T Rec::*field;
};

/// A member written every time: a plain value, or a list whose absence is written "[]".
template <Kind K, typename Rec, typename T>
constexpr Member<K, When::kAlways, Rec, T> Field(std::string_view key, T Rec::*field) {
  static_assert(!internal::IsOpt<T>::value && !std::is_same_v<T, OptNilStringArray>,
                "an optional is written only when set: use Optional");
  return {key, field};
}

/// A member written only when set (an optional) or present (a list that may be absent).
template <Kind K, typename Rec, typename T>
constexpr Member<K, When::kPresent, Rec, T> Optional(std::string_view key, T Rec::*field) {
  static_assert(internal::IsOpt<T>::value || std::is_same_v<T, OptNilStringArray> ||
                    internal::IsList<T>::value,
                "only optionals and lists can be absent");
  return {key, field};
}

/// An element of a tuple: no key, always written.
template <Kind K, typename Rec, typename T>
constexpr Member<K, When::kAlways, Rec, T> Element(T Rec::*field) {
  return Field<K>(std::string_view(), field);
}

/// A JSON object: the members in order.
template <typename... M>
struct Object {
  constexpr explicit Object(M... m) : members(m...) {}
  std::tuple<M...> members;
};

/// A JSON array of fixed length: one element per member.
template <typename... M>
struct Tuple {
  constexpr explicit Tuple(M... m) : members(m...) {}
  std::tuple<M...> members;
};

/// One variant of a sum type: the tag that chooses it, the record's field that holds it and
/// that field's description, whose members are written beside the tag.
template <typename Rec, typename V, typename Desc>
struct Alternative {
  std::string_view tag;
  V Rec::*field;
  const Desc* description;
};
// Spelled out for clang before 17, which deduces no aggregate's arguments.
template <typename Rec, typename V, typename Desc>
Alternative(std::string_view, V Rec::*, const Desc*) -> Alternative<Rec, V, Desc>;

/// A JSON object of one of several variants: the tag under `tag_key`, then the chosen
/// variant's members; no members at all when the record's tag names no variant.
template <typename Rec, typename... A>
struct Sum {
  constexpr Sum(std::string_view key, std::string Rec::*tag_field, A... a)
      : tag_key(key), tag(tag_field), alternatives(a...) {}
  std::string_view tag_key;
  std::string Rec::*tag;
  std::tuple<A...> alternatives;
};

template <Kind K, When W, typename Rec, typename T>
[[gnu::always_inline]] inline void WriteMember(Writer& w, const Rec& rec,
                                               const Member<K, W, Rec, T>& m) {
  const T& v = rec.*m.field;
  if constexpr (W == When::kPresent) {
    if (!internal::Present(v)) return;
  }
  w.FieldStart(m.key);
  internal::WriteValue<K>(w, internal::ValueOf(v));
}

/// The members of an object description without the braces around them (a sum type writes
/// its variant's members beside its tag).
template <typename Rec, typename... M>
[[gnu::always_inline]] inline void EncodeMembers(Writer& w, const Rec& rec, const Object<M...>& d) {
  std::apply([&](const auto&... m) { (WriteMember(w, rec, m), ...); }, d.members);
}

template <typename Rec, typename... M>
[[gnu::always_inline]] inline void Encode(Writer& w, const Rec& rec, const Object<M...>& d) {
  w.ObjStart();
  EncodeMembers(w, rec, d);
  w.ObjEnd();
}

template <Kind K, When W, typename Rec, typename T>
[[gnu::always_inline]] inline void WriteElement(Writer& w, const Rec& rec,
                                                const Member<K, W, Rec, T>& m) {
  internal::WriteValue<K>(w, rec.*m.field);
}

template <typename Rec, typename... M>
[[gnu::always_inline]] inline void Encode(Writer& w, const Rec& rec, const Tuple<M...>& d) {
  w.ArrStart();
  std::apply([&](const auto&... m) { (WriteElement(w, rec, m), ...); }, d.members);
  w.ArrEnd();
}

// Writes the tag and the variant's members when `tag` chooses `a`.
template <typename Rec, typename V, typename Desc>
[[gnu::always_inline]] inline bool WriteIfChosen(Writer& w, const Rec& rec,
                                                 std::string_view tag_key, const std::string& tag,
                                                 const Alternative<Rec, V, Desc>& a) {
  if (tag != a.tag) return false;
  w.FieldStart(tag_key);
  w.Str(tag);
  EncodeMembers(w, rec.*a.field, *a.description);
  return true;
}

template <typename Rec, typename... A>
[[gnu::always_inline]] inline void Encode(Writer& w, const Rec& rec, const Sum<Rec, A...>& d) {
  w.ObjStart();
  const std::string& tag = rec.*d.tag;
  // The first variant whose tag matches, as an if-else chain would.
  std::apply([&](const auto&... a) { (WriteIfChosen(w, rec, d.tag_key, tag, a) || ...); },
             d.alternatives);
  w.ObjEnd();
}

}  // namespace o11y::lokiapi::table

#endif  // QUORIX_O11Y_LOKIAPI_SCHEMA_TABLE_H_
