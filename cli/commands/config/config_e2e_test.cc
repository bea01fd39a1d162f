// The config command of the real program, each run a child process with a temporary HOME.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/python_yaml.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::string Read(const std::string& path) {
  return vosdk::config::testing::ReadFile(path).value_or("");
}

class ConfigE2ETest : public ::testing::Test {
 protected:
  std::string ConfigPath() const { return cli_.HomePath(".quorix/config.yaml"); }
  CliRunner cli_;
};

constexpr char kTwo[] =
    "default: a\n"
    "profiles:\n"
    "    a:\n"
    "        endpoint: api.a.test\n"
    "        tenant-id: tenant-a\n"
    "    b:\n"
    "        endpoint: api.b.test\n";

TEST_F(ConfigE2ETest, ConfigGetSetUnset) {
  cli_.WriteConfig(kTwo);
  RunResult r = cli_.Run({"config", "set", "parent-id", "project-a"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = cli_.Run({"config", "unset", "tenant-id"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = cli_.Run({"config", "set", "parent-id", "project-b", "--profile", "b"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Read(ConfigPath()),
            "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n        parent-id: "
            "project-a\n    b:\n        endpoint: api.b.test\n        parent-id: project-b\n");
  r = cli_.Run({"config", "get", "parent-id"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "project-a\n");

  r = cli_.Run({"config", "set", "nonsense", "x"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("no such config field \"nonsense\""));
  r = cli_.Run({"config", "set", "parent-id"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts 2 arg(s), received 1"));
  r = cli_.Run({"config"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Manage CLI configuration"));
}

// The profile's settings as YAML, an inline private key hidden; --profile picks another.
// Values and profile names that YAML would refuse raw or read as something else: after the
// program rewrites the file, it reads each back as it was, and so does PyYAML's safe_load
// (a plain "=" or "<<" once made it fail on the whole file).
TEST_F(ConfigE2ETest, TextsYamlWouldMisreadReadBackAsTheyWere) {
  const std::vector<std::string> texts = {
      "=",
      "<<",
      "~",
      "y",
      "n",
      "Off",
      "null",
      "2024-05-01",
      "2024-05-01T10:00:00Z",
      "1:30",
      "0x1F",
      ".inf",
      "-x",
      "...",
      "a: b #c",
      " lead",
      "trail ",
      "'q\"",
      "a\xc2\x85"
      "b",
      "a\xe2\x80\xa8"
      "b",
      "a\xe2\x80\xa9"
      "b",
      "\xef\xbb\xbf"
      "bom",
      "a\xef\xbf\xbe"
      "b",
      "a\xef\xbf\xbf"
      "b",
      "a\xc2\x80"
      "b",
      "a\x01"
      "b",
      "a\x1b[31mb",
      "a\tb",
      "a\rb",
      "two\nlines",
  };
  // Profile names as a file written by hand holds them, in escapes every reader takes.
  std::string config = "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n";
  const std::vector<std::pair<std::string, std::string>> names = {
      {"=", "\"=\""},
      {"<<", "\"<<\""},
      {"y", "\"y\""},
      {"~", "\"~\""},
      {"a\xc2\x85"
       "b",
       "\"a\\x85b\""},
      {"a\xe2\x80\xa8"
       "b",
       "\"a\\u2028b\""},
      {"\xef\xbb\xbf"
       "bom",
       "\"\\ufeffbom\""},
  };
  for (const auto& [name, quoted] : names) {
    config += "    " + quoted + ":\n        endpoint: api.test\n";
  }
  cli_.WriteConfig(config);
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    RunResult r = cli_.Run({"config", "set", "--", "parent-id", text});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    r = cli_.Run({"config", "get", "parent-id"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // `get` shows a control escaped, even through a pipe.
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7f || b == 0xc2;
    });
    if (!control) EXPECT_EQ(r.out, text + "\n");
    PythonYaml peer = ReadWithPython(ConfigPath(), "[d['profiles']['a']['parent-id']]");
    ASSERT_EQ(peer.exit_code, 0) << peer.err << Read(ConfigPath());
    EXPECT_EQ(peer.texts, std::vector<std::string>{text});
  }
  PythonYaml peer = ReadWithPython(ConfigPath(), "list(d['profiles'])");
  ASSERT_EQ(peer.exit_code, 0) << peer.err;
  std::vector<std::string> want = {"a"};
  for (const auto& entry : names) want.push_back(entry.first);
  std::sort(want.begin(), want.end());
  std::sort(peer.texts.begin(), peer.texts.end());
  EXPECT_EQ(peer.texts, want);
  for (const auto& entry : names) {
    RunResult r = cli_.Run({"config", "get", "endpoint", "--profile", entry.first});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "api.test\n");
  }
}

TEST_F(ConfigE2ETest, ListShowsTheSelectedProfile) {
  cli_.WriteConfig(std::string(kTwo) + "        private-key: secret-key-text\n");
  RunResult r = cli_.Run({"config", "list"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "endpoint: api.a.test\ntenant-id: tenant-a\n\n");
  r = cli_.Run({"config", "list", "--profile", "b"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "endpoint: api.b.test\nprivate-key: \"**HIDDEN**\"\n\n");
  EXPECT_THAT(r.out + r.err, Not(HasSubstr("secret-key-text")));
  r = cli_.Run({"config", "list", "extra"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.out, IsEmpty());
}

}  // namespace
}  // namespace quorix::e2e
