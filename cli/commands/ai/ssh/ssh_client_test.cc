#include "cli/commands/ai/ssh/ssh_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cli/commands/ai/ssh/testing/loopback_listener.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using Listener = testing::LoopbackListener;

TEST(SshClientDialTest, RefusedAndUnansweredConnectionsAreConnectionErrors) {
  {
    Listener closed(/*listen_full=*/false);  // bound, not listening: refused
    auto client = SshClient::New();
    ASSERT_TRUE(client.has_value());
    auto dialed = (*client)->Dial("127.0.0.1", closed.port(), std::chrono::seconds(5));
    ASSERT_FALSE(dialed.has_value());
    EXPECT_TRUE(dialed.error().Is<SshConnectError>());
    EXPECT_EQ(dialed.error().Message(),
              "connect to 127.0.0.1:" + std::to_string(closed.port()) + ": connection refused");
  }
  {
    Listener full(/*listen_full=*/true);
    auto client = SshClient::New();
    ASSERT_TRUE(client.has_value());
    auto dialed = (*client)->Dial("127.0.0.1", full.port(), std::chrono::milliseconds(300));
    ASSERT_FALSE(dialed.has_value());
    EXPECT_TRUE(dialed.error().Is<SshConnectError>()) << dialed.error().Message();
    EXPECT_EQ(dialed.error().Message(),
              "connect to 127.0.0.1:" + std::to_string(full.port()) + ": timed out after 300 ms");
  }
}

TEST(SshClientDialTest, Ipv6AddressesAreDialledAndNamesAreNot) {
  auto client = SshClient::New();
  ASSERT_TRUE(client.has_value());
  auto dialed = (*client)->Dial("::1", 1, std::chrono::seconds(1));
  ASSERT_FALSE(dialed.has_value());
  // Refused, or no IPv6 loopback at all: either way the address was read as IPv6.
  EXPECT_THAT(dialed.error().Message(), StartsWith("connect to [::1]:1: "));
  auto named = (*client)->Dial("localhost", 22, std::chrono::seconds(1));
  ASSERT_FALSE(named.has_value());
  EXPECT_EQ(named.error().Message(), "connect to localhost:22: not an IP address");
}

}  // namespace
}  // namespace quorix::cli::ai
