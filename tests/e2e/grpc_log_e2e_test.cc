// gRPC core's and the protocol buffer library's own log lines through the real binary: a
// TLS handshake that fails shows only the program's error, and gRPC's line about it as a
// debug record under --debug; so does an answer holding a string of invalid UTF-8, whose
// error blames the answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "quorix/compute/v1/disk.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::e2e {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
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

class GrpcTraceTest : public FakePlatformTest {};

// gRPC's traces print a call's headers, as text and as a dump of their bytes: under
// --debug its lines reached the log with the bearer token whole (18 lines of GRPC_TRACE=all).
// Every line is masked where it is written, the library's as the program's own.
TEST_F(GrpcTraceTest, NoLineOfAnyTraceHoldsTheTokenWhole) {
  ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00own0001"));
  constexpr char kToken[] = "e2e-token-0123456789";
  // The token's secret half as a dump prints it.
  constexpr char kTokenDump[] = "30 31 32 33 34 35 36 37 38 39";
  cli_.SetEnv("QUORIX_IAM_TOKEN", kToken);
  cli_.SetEnv("GRPC_VERBOSITY", "debug");
  for (const char* trace : {"all", "http", "channel"}) {
    SCOPED_TRACE(trace);
    cli_.SetEnv("GRPC_TRACE", trace);
    RunResult r = cli_.Run({"compute", "disk", "list", "--debug"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("source=grpc"));
    EXPECT_THAT(r.err, HasSubstr("Bearer e2e-token-**"));
    EXPECT_THAT(r.err, Not(HasSubstr(kToken)));
    EXPECT_THAT(r.err, Not(HasSubstr("0123456789")));
    EXPECT_THAT(r.err, Not(HasSubstr(kTokenDump)));
  }
}

class ServiceAnswerTest : public FakePlatformTest {};

TEST_F(ServiceAnswerTest, AStringOfInvalidUtf8IsAnAnswerThatCannotBeReadWithoutTheLibrarysLine) {
  ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00own0001"));
  constexpr char kDisk[] = "computedisk-e00bad1";
  ::quorix::compute::v1::Disk disk;
  disk.mutable_metadata()->set_id(kDisk);
  disk.mutable_metadata()->set_name("NAME");
  std::string bytes = disk.SerializeAsString();
  bytes.replace(bytes.find("NAME"), 4, "n\xffm\xc3");
  constexpr char kGet[] = "/quorix.compute.v1.DiskService/Get";
  platform_->Script(kGet, {.body = bytes}, fakeplatform::FakePlatform::kAlways);

  RunResult r = cli_.Run({"compute", "disk", "get", kDisk});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_THAT(r.err, HasSubstr("cannot read the service's answer (quorix.compute.v1.Disk): String "
                               "field 'quorix.common.v1.ResourceMetadata.name' contains invalid "
                               "UTF-8 data"));
  EXPECT_THAT(r.err, Not(HasSubstr("libprotobuf"))) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("Unimplemented"))) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr(kDisk)));
  // One call: a bad answer is not asked for again.
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);

  r = cli_.Run({"compute", "disk", "get", kDisk, "--debug"});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("[libprotobuf"))) << r.err;
  EXPECT_THAT(r.err, AllOf(HasSubstr("level=DEBUG msg=\"String field "
                                     "'quorix.common.v1.ResourceMetadata.name' contains invalid"),
                           HasSubstr("source=protobuf severity=ERROR")))
      << r.err;
}

}  // namespace
}  // namespace quorix::e2e
