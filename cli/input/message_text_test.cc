#include "cli/input/message_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"
#include "cli/output/testing/test_messages.h"

namespace quorix::cli::io {
namespace {

using quorix::cli::iotest::Everything;
// Each place a text can stand in a message, one at a time, with a NUL or invalid UTF-8.
TEST(CheckMessageTextTest, NamesTheFirstTextThatCannotBePassedOnByItsPath) {
  using std::string_literals::operator""s;
  const std::string nul = "a\0b"s;
  const std::string bad = "a\xff";
  const struct {
    std::string name;
    void (*fill)(Everything&, const std::string&);
    std::string error;
  } cases[] = {
      {"field", [](Everything& m, const std::string& t) { m.set_text(t); },
       "text: the value holds a NUL byte"},
      {"optional", [](Everything& m, const std::string& t) { m.set_maybe(t); },
       "maybe: the value holds a NUL byte"},
      {"oneof", [](Everything& m, const std::string& t) { m.set_choice_text(t); },
       "choice_text: the value holds a NUL byte"},
      {"list",
       [](Everything& m, const std::string& t) {
         m.add_tags("ok");
         m.add_tags(t);
       },
       "tags[1]: the value holds a NUL byte"},
      {"nested", [](Everything& m, const std::string& t) { m.mutable_inner()->set_name(t); },
       "inner.name: the value holds a NUL byte"},
      {"nested list",
       [](Everything& m, const std::string& t) {
         m.add_inners();
         m.add_inners()->set_name(t);
       },
       "inners[1].name: the value holds a NUL byte"},
      {"map value", [](Everything& m, const std::string& t) { (*m.mutable_labels())["env"] = t; },
       "labels[\"env\"]: the value holds a NUL byte"},
      {"map key", [](Everything& m, const std::string& t) { (*m.mutable_labels())[t] = "v"; },
       "labels: a key holds a NUL byte"},
      {"map of messages",
       [](Everything& m, const std::string& t) { (*m.mutable_by_number())[7].set_name(t); },
       "by_number[7].name: the value holds a NUL byte"},
      {"map keyed by truth",
       [](Everything& m, const std::string& t) { (*m.mutable_by_flag())[true] = t; },
       "by_flag[true]: the value holds a NUL byte"},
      {"struct",
       [](Everything& m, const std::string& t) {
         (*m.mutable_doc()->mutable_fields())["k"].set_string_value(t);
       },
       "doc.fields[\"k\"].string_value: the value holds a NUL byte"},
      {"wrapper",
       [](Everything& m, const std::string& t) { m.mutable_wrapped_text()->set_value(t); },
       "wrapped_text.value: the value holds a NUL byte"},
      {"recursive",
       [](Everything& m, const std::string& t) {
         m.mutable_tree()->mutable_child()->add_children()->set_value(t);
       },
       "tree.child.children[0].value: the value holds a NUL byte"},
  };
  for (const auto& c : cases) {
    Everything m;
    m.set_i32(1);
    c.fill(m, nul);
    EXPECT_THAT(CheckMessageText(m), IsErrorWithMessage(c.error)) << c.name;
    Everything u;
    c.fill(u, bad);
    std::string invalid = c.error;
    invalid.replace(invalid.find("holds a NUL byte"), 16, "is not valid UTF-8");
    EXPECT_THAT(CheckMessageText(u), IsErrorWithMessage(invalid)) << c.name;
  }
}

TEST(CheckMessageTextTest, TakesTextAndBytesAsTheyAre) {
  using std::string_literals::operator""s;
  Everything m;
  m.set_text("диск-\xf0\x9f\x92\xbe");
  m.set_raw("\0\xff"s);  // bytes are not text
  m.add_blobs("\xff\0"s);
  (*m.mutable_labels())["é"] = "ü";
  m.mutable_paths()->add_paths("metadata.name");
  EXPECT_THAT(CheckMessageText(m), IsOk());
  EXPECT_THAT(CheckMessageText(Everything()), IsOk());
}

}  // namespace
}  // namespace quorix::cli::io
