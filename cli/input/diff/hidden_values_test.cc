#include "cli/input/diff/hidden_values.h"

#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>

#include "vosdk/proto/sanitize/testdata/sanitize_fixture.pb.h"

namespace quorix::cli::io::diff {
namespace {

namespace pb = google::protobuf;

template <typename M>
M ParseText(const std::string& text) {
  M m;
  EXPECT_TRUE(pb::TextFormat::ParseFromString(text, &m)) << text;
  return m;
}

template <typename M>
void ExpectHidden(const std::string& before, const std::string& after,
                  const std::string& want_before, const std::string& want_after) {
  M b = ParseText<M>(before);
  M a = ParseText<M>(after);
  HideSecretsOfBoth(&b, &a);
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(b, ParseText<M>(want_before)))
      << "before: " << b.ShortDebugString();
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(a, ParseText<M>(want_after)))
      << "after: " << a.ShortDebugString();
}

struct HideCase {
  const char* name;
  std::string before, after, want_before, want_after;
};

// Each text kind: equal values hide alike, different ones mark the updated side, an
// empty side stays empty.
TEST(HideSecretsOfBothTest, TextKindsShowHiddenAndMarkAChange) {
  const HideCase cases[] = {
      {"equal texts", R"pb(text: "pw" visible: "v")pb", R"pb(text: "pw" visible: "w")pb",
       R"pb(text: "**HIDDEN**" visible: "v")pb", R"pb(text: "**HIDDEN**" visible: "w")pb"},
      {"changed text", R"pb(text: "old")pb", R"pb(text: "new")pb", R"pb(text: "**HIDDEN**")pb",
       R"pb(text: "**HIDDEN** (changed)")pb"},
      {"text set", "", R"pb(text: "new")pb", "", R"pb(text: "**HIDDEN**")pb"},
      {"text emptied", R"pb(text: "old")pb", "", R"pb(text: "**HIDDEN**")pb", ""},
      {"optional text set empty stays", R"pb(optional_text: "")pb", R"pb(optional_text: "x")pb",
       R"pb(optional_text: "")pb", R"pb(optional_text: "**HIDDEN**")pb"},
      {"changed bytes", R"pb(blob: "\001")pb", R"pb(blob: "\002")pb", R"pb(blob: "**HIDDEN**")pb",
       R"pb(blob: "**HIDDEN** (changed)")pb"},
      {"list shows one element", R"pb(list: [ "a", "b" ])pb", R"pb(list: [ "a", "b" ])pb",
       R"pb(list: "**HIDDEN**")pb", R"pb(list: "**HIDDEN**")pb"},
      {"changed list", R"pb(list: [ "a", "b" ])pb", R"pb(list: [ "a" ])pb",
       R"pb(list: "**HIDDEN**")pb", R"pb(list: "**HIDDEN** (changed)")pb"},
      {"map in another order is equal", R"pb(labels { key: "a" value: "1" }
                                             labels { key: "b" value: "2" })pb",
       R"pb(labels { key: "b" value: "2" }
            labels { key: "a" value: "1" })pb",
       R"pb(labels { key: "**HIDDEN**" value: "**HIDDEN**" })pb",
       R"pb(labels { key: "**HIDDEN**" value: "**HIDDEN**" })pb"},
      {"changed map", R"pb(labels { key: "a" value: "1" })pb",
       R"pb(labels { key: "a" value: "2" })pb",
       R"pb(labels { key: "**HIDDEN**" value: "**HIDDEN**" })pb",
       R"pb(labels { key: "**HIDDEN** (changed)" value: "**HIDDEN**" })pb"},
      {"map of values", R"pb(values {
                               key: "k"
                               value { number_value: 1 }
                             })pb",
       R"pb(values {
              key: "k"
              value { number_value: 2 }
            })pb",
       R"pb(values {
              key: "**HIDDEN**"
              value { string_value: "**HIDDEN**" }
            })pb",
       R"pb(values {
              key: "**HIDDEN** (changed)"
              value { string_value: "**HIDDEN**" }
            })pb"},
      {"oneof member against another", R"pb(email: "a@b")pb", R"pb(phone: "123")pb",
       R"pb(email: "**HIDDEN**")pb", R"pb(phone: "123")pb"},
      {"changed oneof member", R"pb(email: "a@b")pb", R"pb(email: "c@d")pb",
       R"pb(email: "**HIDDEN**")pb", R"pb(email: "**HIDDEN** (changed)")pb"},
  };
  for (const HideCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectHidden<sanitizetest::Secrets>(c.before, c.after, c.want_before, c.want_after);
  }
}

// Kinds with no text take the log form on the side that holds them.
TEST(HideSecretsOfBothTest, OtherKindsTakeTheLogForm) {
  ExpectHidden<sanitizetest::Secrets>(R"pb(small: 5 flag: true)pb", R"pb(small: 6)pb", "", "");
  ExpectHidden<sanitizetest::Secrets>(R"pb(nested { name: "n" })pb", R"pb(nested { name: "n" })pb",
                                      "", "");
}

// A credential is hidden whole, as a sensitive text is.
TEST(HideSecretsOfBothTest, CredentialsAreHiddenAsTexts) {
  ExpectHidden<sanitizetest::Tokens>(
      R"pb(subject_token: "t1" grant_type: "g")pb", R"pb(subject_token: "t2" grant_type: "g")pb",
      R"pb(subject_token: "**HIDDEN**" grant_type: "g")pb",
      R"pb(subject_token: "**HIDDEN** (changed)" grant_type: "g")pb");
}

// Nested messages pair by field, list elements by index, map values by key.
TEST(HideSecretsOfBothTest, PairsNestedMessages) {
  const HideCase cases[] = {
      {"single", R"pb(single { text: "a" }
                      note: "x")pb",
       R"pb(single { text: "b" }
            note: "x")pb",
       R"pb(single { text: "**HIDDEN**" }
            note: "x")pb",
       R"pb(single { text: "**HIDDEN** (changed)" }
            note: "x")pb"},
      {"single on one side", R"pb(single { text: "a" })pb", "",
       R"pb(single { text: "**HIDDEN**" })pb", ""},
      {"list by index", R"pb(list { text: "a" }
                             list { text: "b" })pb",
       R"pb(list { text: "a" }
            list { text: "c" }
            list { text: "d" })pb",
       R"pb(list { text: "**HIDDEN**" }
            list { text: "**HIDDEN**" })pb",
       R"pb(list { text: "**HIDDEN**" }
            list { text: "**HIDDEN** (changed)" }
            list { text: "**HIDDEN**" })pb"},
      {"map by key", R"pb(by_name {
                            key: "x"
                            value { text: "a" }
                          }
                          by_name {
                            key: "y"
                            value { text: "b" }
                          })pb",
       R"pb(by_name {
              key: "y"
              value { text: "c" }
            }
            by_name {
              key: "x"
              value { text: "a" }
            }
            by_name {
              key: "z"
              value { text: "d" }
            })pb",
       R"pb(by_name {
              key: "x"
              value { text: "**HIDDEN**" }
            }
            by_name {
              key: "y"
              value { text: "**HIDDEN**" }
            })pb",
       R"pb(by_name {
              key: "y"
              value { text: "**HIDDEN** (changed)" }
            }
            by_name {
              key: "x"
              value { text: "**HIDDEN**" }
            }
            by_name {
              key: "z"
              value { text: "**HIDDEN**" }
            })pb"},
      {"oneof message", R"pb(chosen { text: "a" })pb", R"pb(chosen { text: "b" })pb",
       R"pb(chosen { text: "**HIDDEN**" })pb", R"pb(chosen { text: "**HIDDEN** (changed)" })pb"},
  };
  for (const HideCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectHidden<sanitizetest::Holder>(c.before, c.after, c.want_before, c.want_after);
  }
}

// What an Any holds is hidden as a log hides it.
TEST(HideSecretsOfBothTest, AnAnyTakesTheLogForm) {
  sanitizetest::Secrets secrets;
  secrets.set_text("pw");
  sanitizetest::Holder before;
  before.mutable_any()->PackFrom(secrets);
  sanitizetest::Holder after = before;
  HideSecretsOfBoth(&before, &after);
  for (const sanitizetest::Holder* side : {&before, &after}) {
    sanitizetest::Secrets inside;
    ASSERT_TRUE(side->any().UnpackTo(&inside));
    EXPECT_EQ(inside.text(), "**HIDDEN**");
  }
}

}  // namespace
}  // namespace quorix::cli::io::diff
