#include "cli/app/version/version.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>

#include "base/testing/error_matchers.h"
#include "cli/app/version/build_info.h"
#include "cli/runtime/aidetect/aidetect.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::version {
namespace {

using ::testing::MatchesRegex;

TEST(SemanticVersionTest, Texts) {
  struct Case {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"0.12.295", true},      {"1.0.0", true},
      {"1.0.0-rc.1", true},    {"1.0.0-alpha-1.x.7", true},
      {"1.0.0+build.5", true}, {"1.0.0-rc.1+build.5", true},
      {"0.0.0", true},         {"", false},
      {"1.0", false},          {"1", false},
      {"v1.0.0", false},       {"01.0.0", false},
      {"1.0.0-01", false},     {"1.0.0-", false},
      {"1.0.0+", false},       {"1.0.0-rc..1", false},
      {"1.0.0 ", false},       {"1.0.0\n", false},
      {"1.0.0.0", false},      {"<unknown>", false},
      {"1.0.0-0a.00a", true},  {"1.0.0-x-y.-", true},
      {"1.0.0+001", true},     {"1.0.0+a..b", false},
      {"1.0.0-a+b+c", false},  {"1.-1.0", false},
      {"1.0.0-a_b", false},    {"1..0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSemanticVersion(c.text), c.valid) << '"' << c.text << '"';
  }
}

TEST(VersionTest, ShortAndFull) {
  const BuildInfo build{"build_date_stripped", "0.12.295", "2026-10-22T08-23-45Z", "darwin",
                        "amd64"};
  VersionText short_text = VersionOf(build, false);
  EXPECT_EQ(short_text.text, "0.12.295");
  EXPECT_FALSE(short_text.error.has_value());
  VersionText full = VersionOf(build, true);
  EXPECT_EQ(full.text, "Quorix CLI 0.12.295 2026-10-22T08-23-45Z darwin/amd64");
  EXPECT_FALSE(full.error.has_value());
}

TEST(VersionTest, BuildsWithoutAVersionAnswerUnknown) {
  const BuildInfo builds[] = {
      {"<unknown>", "0.12.295", "2026-10-22T08-23-45Z", "linux", "amd64"},
      {"build_date_stripped", "0.12", "2026-10-22T08-23-45Z", "linux", "amd64"},
      {"build_date_stripped", "", "2026-10-22T08-23-45Z", "linux", "amd64"},
  };
  for (const BuildInfo& build : builds) {
    for (bool full : {false, true}) {
      VersionText v = VersionOf(build, full);
      EXPECT_EQ(v.text, "unknown");
      ASSERT_TRUE(v.error.has_value());
      EXPECT_EQ(v.error->Message(), "Unknown version");
    }
  }
}

TEST(VersionTest, ThisBuild) {
  EXPECT_EQ(CurrentBuild().version, kVersion);
  EXPECT_THAT(std::string(kBuildTime),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}Z"));
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(TargetOS(), "linux");
  EXPECT_EQ(TargetArch(), "amd64");
#endif
  VersionText full = Version(true);
  ASSERT_FALSE(full.error.has_value()) << full.error->Message();
  EXPECT_EQ(full.text, std::string("Quorix CLI ") + kVersion + " " + kBuildTime + " " +
                           std::string(TargetOS()) + "/" + std::string(TargetArch()));
  EXPECT_EQ(Version(false).text, kVersion);
}

TEST(UserAgentPrefixTest, Validation) {
  const std::string kLength = "QUORIX_CLI_USER_AGENT_PREFIX must not exceed 1024 bytes";
  const std::string kShape =
      "QUORIX_CLI_USER_AGENT_PREFIX must contain lowercase products, optional /versions, and "
      "optional (key; key/value) comments";
  // 1024 bytes that match: "a/" and then 1022 letters.
  const std::string exact = "a/" + std::string(1022, 'b');
  struct Case {
    std::string prefix;
    std::string error;  // empty: valid
  } cases[] = {
      {"", ""},
      {"acme/1.0", ""},
      {"acme", ""},
      {"acme/1.0 (ci; build/42)", ""},
      {"acme/1.0 (CI_Run; Build/4.2-x)", ""},
      {"acme/1.0 (ci;build/42)", ""},
      {"a b c", ""},
      {"a  b", ""},
      {"my-wrapper/2.1 other/0.1-rc.1 (x)", ""},
      {exact, ""},
      {exact + "b", kLength},
      // Too long is refused before the shape is looked at.
      {std::string(1025, 'A'), kLength},
      {"Acme/1.0", kShape},
      {"acme/1.0 ()", kShape},
      {"acme;1", kShape},
      {"acme/1.0/2", kShape},
      {" acme", kShape},
      {"acme ", kShape},
      {"acme/", kShape},
      {"(ci)", kShape},
      {"acme (ci; )", kShape},
      {"acme (ci", kShape},
      {"acme\tb", kShape},
      {"acme/1.0\r\nX-Injected: 1", kShape},
      {"acme/1.0\nb", kShape},
      {"acme_x/1.0", kShape},
  };
  for (const Case& c : cases) {
    Status status = ValidateUserAgentPrefix(c.prefix);
    if (c.error.empty()) {
      EXPECT_THAT(status, IsOk()) << c.prefix;
    } else {
      EXPECT_THAT(status, IsErrorWithMessage(c.error)) << c.prefix;
    }
  }
}

// Runs with every agent variable cleared and standard output away from any terminal, so
// the user agent is the same wherever the test runs.
class UserAgentTest : public ::testing::Test {
 protected:
  // The prefix variable and every variable the agent check reads.
  static std::vector<std::string> Cleared() {
    std::vector<std::string> names = {"QUORIX_CLI_USER_AGENT_PREFIX"};
    for (std::string_view name : aidetect::Variables()) names.emplace_back(name);
    return names;
  }

  void SetUp() override {
    for (const std::string& name : Cleared()) {
      if (const char* v = std::getenv(name.c_str())) saved_[name] = v;
      unsetenv(name.c_str());
    }
  }
  void TearDown() override {
    for (const std::string& name : Cleared()) unsetenv(name.c_str());
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  static VersionText UserAgentOffTerminal() {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    VersionText ua = UserAgent();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return ua;
  }

  std::map<std::string, std::string> saved_;
};

TEST_F(UserAgentTest, Texts) {
  const std::string product = std::string("quorix-cli/") + kVersion;
  struct Case {
    std::map<std::string, std::string> env;
    std::string want;
  } cases[] = {
      {{}, product + " (notty)"},
      {{{"QUORIX_CLI_USER_AGENT_PREFIX", ""}}, product + " (notty)"},
      {{{"QUORIX_CLI_USER_AGENT_PREFIX", "my-wrapper/2.1"}},
       "my-wrapper/2.1 " + product + " (notty)"},
      {{{"AI_AGENT", "some-tool"}}, product + " (agent/some-tool; notty)"},
      {{{"AI_AGENT", "yes"}}, product + " (agent/unknown; notty)"},
      {{{"CODEX_CI", "1"}, {"QUORIX_CLI_USER_AGENT_PREFIX", "acme (ci; build/42)"}},
       "acme (ci; build/42) " + product + " (agent/codex; notty)"},
  };
  for (const Case& c : cases) {
    for (const auto& [name, value] : c.env) setenv(name.c_str(), value.c_str(), 1);
    VersionText ua = UserAgentOffTerminal();
    EXPECT_EQ(ua.text, c.want);
    EXPECT_FALSE(ua.error.has_value()) << ua.error->Message();
    for (const auto& [name, value] : c.env) unsetenv(name.c_str());
  }
}

TEST_F(UserAgentTest, AnInvalidPrefixIsLeftOutAndIsBadInput) {
  setenv("QUORIX_CLI_USER_AGENT_PREFIX", "Acme/1.0", 1);
  VersionText ua = UserAgentOffTerminal();
  EXPECT_EQ(ua.text, std::string("quorix-cli/") + kVersion + " (notty)");
  ASSERT_TRUE(ua.error.has_value());
  EXPECT_TRUE(ua.error->Is<errors::BadInputError>());
  EXPECT_THAT(ua.error->Message(),
              ::testing::StartsWith("QUORIX_CLI_USER_AGENT_PREFIX must contain"));

  setenv("QUORIX_CLI_USER_AGENT_PREFIX", std::string(1025, 'a').c_str(), 1);
  ua = UserAgentOffTerminal();
  ASSERT_TRUE(ua.error.has_value());
  EXPECT_TRUE(ua.error->Is<errors::BadInputError>());
  EXPECT_EQ(ua.error->Message(), "QUORIX_CLI_USER_AGENT_PREFIX must not exceed 1024 bytes");
}

}  // namespace
}  // namespace quorix::cli::version
