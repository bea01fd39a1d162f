// The config command of the real program, each run a child process with a temporary HOME.
#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include "tests/e2e/cli_runner.h"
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
