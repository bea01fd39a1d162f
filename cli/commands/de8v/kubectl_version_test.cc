#include "cli/commands/de8v/kubectl_version.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorix::cli::de8v {
namespace {

TEST(KubectlVersionTest, Parse) {
  struct Case {
    std::string major, minor, git, want;
  };
  for (const Case& c : std::vector<Case>{
           {"", "", "v1.20.2", "1.20"},
           {"1", "29+", "", "1.29"},
           {"", "", " v1.30.0-rc.1+abc \n", "1.30"},
           {"", "", "2.0.0", "2.0"},
           {"", "", "v", "could not parse \"v\" as version"},
           {"", "", "", "illegal version string \"v..0\""},
           {"", "", "v1.2", "illegal version string \"v1.2\""},
           {"", "", "v1.2.3.4", "illegal version string \"v1.2.3.4\""},
           {"", "", "v1.02.3", "illegal zero-prefixed version component \"02\" in \"v1.02.3\""},
           {"", "", "v1.x.3", "illegal non-numeric version component"},
           {"", "", "v1.2.3-", "could not parse pre-release/metadata (-) in version \"v1.2.3-\""},
       }) {
    auto v = ParseKubectlClientVersion(c.major, c.minor, c.git);
    const std::string got =
        v ? std::to_string(v->first) + "." + std::to_string(v->second) : v.error().Message();
    EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.git;
  }
}

TEST(KubectlVersionTest, WarnsBelowOneEleven) {
  std::ostringstream warn;
  ASSERT_TRUE(CheckKubectlOutput(R"({"clientVersion":{"gitVersion":"v1.10.3"}})",
                                 "/usr/bin/kubectl", warn));
  EXPECT_EQ(warn.str(),
            "WARN: Current kubectl (/usr/bin/kubectl) version is 1.10 but version 1.11 or higher "
            "required. Please update it.");
  std::ostringstream none;
  ASSERT_TRUE(CheckKubectlOutput(R"({"clientVersion":{"major":"1","minor":"11"}})", "k", none));
  EXPECT_EQ(none.str(), "");
  EXPECT_FALSE(CheckKubectlOutput("not json", "k", none));
}

// What the JSON reader says of an output it stops reading once reached the user as its own
// text, "[json.exception.parse_error.101] … last read: 'no'".
TEST(KubectlVersionTest, AnOutputThatIsNoJsonIsToldWhereItStops) {
  const struct {
    std::string output, error;
  } cases[] = {
      {"not json", "line 1, column 1: unexpected \"not\""},
      {"", "the output is empty"},
      {" \n\t\n", "the output is empty"},
      {"{\n  \"clientVersion\": {\n    \"major\": \"1\"",
       "line 3, column 17: the output ends before its JSON does"},
      {"{\"clientVersion\": {}} trailing", "line 1, column 23: unexpected \"trailing\""},
      {"{\n  \"a\": 1,\n}", "line 3, column 1: unexpected \"}\""},
      {"{\"a\": \"\x1b]0;x\x07\"}", "line 1, column 8: unexpected \"\\x1b\""},
      {"{\"a\": \"\xff\"}", "line 1, column 8: unexpected \"\\xff\""},
      {"[\"\xc3\xa9\", \xc3\xa9]", "line 1, column 7: unexpected \"\xc3\xa9\""},
      {"Error: unknown flag: --client=true\n", "line 1, column 1: unexpected \"Error\""},
      {"{\"a\": 1e}", "line 1, column 9: unexpected \"}\""},
      {"{\"clientVersion\": {\"major\": 1e500}}",
       "line 1, column 29: a number out of range \"1e500\""},
      {"[-1e500]", "line 1, column 2: a number out of range \"-1e500\""},
      {"{\"a\": 1x}", "line 1, column 7: unexpected \"1x\""},
      {"[\"\xc0\xaf\"]", "line 1, column 3: unexpected \"\\xc0\""},
      // JSON's grammar kept, and refused for what it holds, as the strict check says it.
      {"{\"clientVersion\": {}, \"clientVersion\": {}}",
       "line 1, column 23: member \"clientVersion\" given twice"},
      {"{\"a\": \"\\ud800\"}",
       "line 1, column 8: \\ud800 is half of a surrogate pair, "
       "without its low half"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    std::ostringstream warn;
    Status s = CheckKubectlOutput(c.output, "k", warn);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().Message(), "kubectl version printed no valid JSON: " + c.error);
    EXPECT_EQ(warn.str(), "");
  }
}

}  // namespace
}  // namespace quorix::cli::de8v
