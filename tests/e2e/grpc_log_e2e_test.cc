// gRPC core's own log lines through the real binary: a TLS handshake that fails shows only
// the program's error, and gRPC's line about it as a debug record under --debug.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::e2e {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// gRPC's own format: severity letter, month and day, time, thread, file:line].
const std::regex kGrpcLine(R"((^|\n)[DIE]\d{4} \d\d:\d\d:\d\d\.\d+ +\d+ [^ ]+:\d+\])");

TEST(GrpcLogTest, AFailedHandshakeShowsGrpcLinesOnlyUnderDebug) {
  // The platform's certificate comes from the test CA, which this run does not trust.
  auto platform = fakeplatform::FakePlatform::Start({});
  ASSERT_NE(platform, nullptr);
  CliRunner cli;
  cli.WriteConfig("profiles:\n    a:\n        parent-id: project-e00aaaaaaa\n");
  cli.SetEnv("XRQ_OVERRIDE_RESOLVERS", "*=" + platform->address());
  cli.SetEnv("QUORIX_IAM_TOKEN", "v1.token");

  RunResult r = cli.Run({"compute", "disk", "list", "--timeout", "5s"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, StartsWith("Error: "));
  EXPECT_FALSE(std::regex_search(r.err, kGrpcLine)) << r.err;
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("Handshake failed")));

  r = cli.Run({"compute", "disk", "list", "--timeout", "5s", "--debug"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_FALSE(std::regex_search(r.err, kGrpcLine)) << r.err;
  EXPECT_THAT(r.err, AllOf(HasSubstr("level=ERROR msg=\"Handshake failed"),
                           HasSubstr("source=grpc file=ssl_transport_security.cc")))
      << r.err;
  EXPECT_TRUE(platform->Calls("/quorix.compute.v1.DiskService/List").empty());
}

}  // namespace
}  // namespace quorix::e2e
