#include "cli/commands/ai/ssh/ssh_target.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

TEST(JoinHostPortTest, BracketsIpv6AddressesOnly) {
  struct Case {
    std::string host;
    int port;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {"203.0.113.7", 22, "203.0.113.7:22"},
           {"2001:db8::7", 22, "[2001:db8::7]:22"},
           {"::1", 2222, "[::1]:2222"},
           {"fe80::1%eth0", 22, "[fe80::1%eth0]:22"},
           {"10.0.0.1", 65535, "10.0.0.1:65535"},
       }) {
    EXPECT_EQ(JoinHostPort(c.host, c.port), c.want) << c.host;
  }
}

SshTarget Target(std::vector<std::string> keys, int instances, std::string pub, std::string priv) {
  return {.authorized_keys = std::move(keys),
          .instance_count = instances,
          .public_ip = std::move(pub),
          .private_ip = std::move(priv)};
}

TEST(ResolveSshHostTest, ChoosesTheAddressOrSaysWhyNot) {
  enum Kind { kOk, kInvalid, kInternal };
  struct Case {
    std::string name;
    SshTarget target;
    bool use_private;
    Kind kind;
    std::string want;  // the address, or the error's text
  };
  const std::vector<std::string> key = {"ssh-ed25519 AAAA ann"};
  for (const Case& c : std::vector<Case>{
           {"public", Target(key, 1, "203.0.113.7", "10.0.0.7"), false, kOk, "203.0.113.7:22"},
           {"private", Target(key, 1, "203.0.113.7", "10.0.0.7"), true, kOk, "10.0.0.7:22"},
           {"ipv6", Target(key, 1, "2001:db8::7", ""), false, kOk, "[2001:db8::7]:22"},
           // Keys are checked first, even for a workload that is not running.
           {"no keys", Target({}, 0, "", ""), false, kInvalid,
            "no SSH authorized keys set for job aijob-e00abc"},
           {"no instance", Target(key, 0, "", ""), false, kInvalid, "job is not running"},
           {"two instances", Target(key, 2, "", ""), false, kInternal,
            "multiple job instances are not supported yet"},
           {"no public", Target(key, 1, "", "10.0.0.7"), false, kInvalid,
            "public IP is not available for job aijob-e00abc"},
           {"no private", Target(key, 1, "203.0.113.7", ""), true, kInvalid,
            "private IP is not available for job aijob-e00abc"},
       }) {
    SCOPED_TRACE(c.name);
    auto got = ResolveSshHost(
        c.target, {.kind = "job", .id = "aijob-e00abc", .use_private = c.use_private, .port = 22});
    if (c.kind == kOk) {
      ASSERT_TRUE(got.has_value()) << got.error().Message();
      EXPECT_EQ(*got, c.want);
      continue;
    }
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().Message(), c.want);
    EXPECT_EQ(got.error().Is<errors::InvalidArgumentError>(), c.kind == kInvalid);
    EXPECT_EQ(got.error().Is<errors::InternalError>(), c.kind == kInternal);
  }
}

TEST(ResolveSshHostTest, UsesThePortItIsGiven) {
  auto got = ResolveSshHost(Target({"k"}, 1, "127.0.0.1", ""),
                            {.kind = "endpoint", .id = "aiendpoint-e00a", .port = 2222});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "127.0.0.1:2222");
}

}  // namespace
}  // namespace quorix::cli::ai
