#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/app/badrequest/format_error.h"
#include "cli/core/annotations.h"

namespace quorix::cli::warnings {
namespace {

using badrequest::FlagNameAndJSONPathByFieldPath;
using badrequest::JSONStringByPath;

using ::testing::HasSubstr;

// The flag mapping that the warning filters use. A create command whose flags carry the request
// field paths they set, under a root whose persistent flag carries one too.
class FlagPathTest : public ::testing::Test {
 protected:
  FlagPathTest() {
    root_.PersistentFlags()
        .StringVar(&s_, "parent-id", "", "")
        .SetAnnotation(kFieldMask, {"metadata.parent_id"});
    auto child = std::make_unique<Command>("create");
    cmd_ = child.get();
    root_.AddCommand(std::move(child));
    auto& f = cmd_->Flags();
    f.StringVar(&s_, "name", "", "").SetAnnotation(kFieldMask, {"metadata.name"});
    // Three flags on one path: the first by name wins.
    f.StringVar(&s_, "labels-remove", "", "").SetAnnotation(kFieldMask, {"metadata.labels"});
    f.StringVar(&s_, "labels", "", "").SetAnnotation(kFieldMask, {"metadata.labels"});
    f.StringVar(&s_, "labels-add", "", "").SetAnnotation(kFieldMask, {"metadata.labels"});
    f.StringVar(&s_, "size", "", "").SetAnnotation(kFieldMask, {"spec.size"});
    f.StringVar(&s_, "network-interfaces", "", "")
        .SetAnnotation(kFieldMask, {"spec.network_interfaces"});
    f.StringVar(&s_, "spec", "", "").SetAnnotation(kFieldMask, {"spec"});
    f.StringVar(&s_, "plain", "", "");
  }

  Command root_{"quorix"};
  Command* cmd_;
  std::string s_;
};

TEST_F(FlagPathTest, LongestPrefixWins) {
  struct Case {
    const char* path;
    const char* flag;
    const char* json_path;
  };
  const Case cases[] = {
      {"metadata.name", "--name", ""},
      {"metadata.parent_id", "--parent-id", ""},  // inherited
      {"metadata.labels", "--labels", ""},
      {"metadata.labels.env", "--labels", ".env"},
      {"spec.size", "--size", ""},
      {"spec.size_bytes", "--size", "_bytes"},  // a text prefix of a longer name
      {"spec.network_interfaces.0.subnet_id", "--network-interfaces", ".0.subnet_id"},
      {"spec.other", "--spec", ".other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = FlagNameAndJSONPathByFieldPath(*cmd_, c.path);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(r->flag_name, c.flag);
    EXPECT_EQ(r->json_path, c.json_path);
  }
  EXPECT_THAT(FlagNameAndJSONPathByFieldPath(*cmd_, "status.state"),
              IsErrorWithMessage("no flag found for the \"status.state\" field path"));
}

TEST(JSONStringByPathTest, Table) {
  struct Case {
    const char* path;
    const char* value;
    const char* want;
  };
  const Case cases[] = {
      {"", "abc", "\"abc\""},
      {"...", "abc", "\"abc\""},
      {".0.subnet_id", "abc", "[{\"subnet_id\":\"abc\"}]"},
      {"_bytes", "5", "{\"_bytes\":\"5\"}"},
      {".a.2.", "x", "{\"a\":[null,null,\"x\"]}"},
      {".-0", "x", "[\"x\"]"},
      {".+1", "x", "[null,\"x\"]"},
      {".k", "<a & b>", "{\"k\":\"\\u003ca \\u0026 b\\u003e\"}"},
      {".k\"q", "line\n\"quoted\"\t\\", "{\"k\\\"q\":\"line\\n\\\"quoted\\\"\\t\\\\\"}"},
      {".k",
       "\x01"
       "é\u2028\xff",
       "{\"k\":\"\\u0001é\\u2028\\ufffd\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = JSONStringByPath(c.path, c.value);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(*r, c.want);
  }
  EXPECT_THAT(JSONStringByPath(".a.-2", "x"), IsErrorWithMessage("negative array index: -2"));
  EXPECT_THAT(JSONStringByPath(".1001", "x"),
              IsErrorWithMessage(HasSubstr("above the limit of 1000")));
  EXPECT_THAT(JSONStringByPath(".99999999999999999999999", "x"),
              IsErrorWithMessage(HasSubstr("above the limit of 1000")));
  EXPECT_TRUE(JSONStringByPath(".1000", "x"));
}

}  // namespace
}  // namespace quorix::cli::warnings
