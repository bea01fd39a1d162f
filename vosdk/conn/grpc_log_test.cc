#include "vosdk/conn/grpc_log.h"

#include <gmock/gmock.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/wrappers.pb.h>
#include <grpc/support/log.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace vosdk::conn {
namespace {

namespace log = quorix::log;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;

TEST(RouteGrpcLogsTest, GrpcLinesBecomeRecordsOfTheLatestLogger) {
  // gRPC drops every line until its verbosity is set (grpc_init sets it from GRPC_VERBOSITY).
  gpr_set_log_verbosity(GPR_LOG_SEVERITY_DEBUG);
  auto first = std::make_shared<log::MemoryHandler>(log::Level::kDebug);
  RouteGrpcLogs(log::Logger(first));
  gpr_log("/src/core/tsi/ssl_transport_security.cc", 1495, GPR_LOG_SEVERITY_ERROR,
          "Handshake failed with fatal error %s", "SSL_ERROR_SSL");
  EXPECT_THAT(first->Lines(),
              ElementsAre("level=ERROR msg=\"Handshake failed with fatal error SSL_ERROR_SSL\" "
                          "source=grpc file=ssl_transport_security.cc line=1495"));

  // A logger above the level drops the line; a discarding one drops everything.
  auto errors_only = std::make_shared<log::MemoryHandler>(log::Level::kError);
  RouteGrpcLogs(log::Logger(errors_only));
  gpr_log_message("a.cc", 1, GPR_LOG_SEVERITY_INFO, "info");
  EXPECT_THAT(errors_only->Lines(), IsEmpty());
  RouteGrpcLogs(log::Logger());
  gpr_log_message("a.cc", 2, GPR_LOG_SEVERITY_ERROR, "dropped");
  EXPECT_EQ(first->Lines().size(), 1u);
  EXPECT_THAT(errors_only->Lines(), IsEmpty());
  gpr_set_log_verbosity(GPR_LOG_SEVERITY_ERROR);
}

// Lines kept while a hold lives, nested ones too, come out in order once the last ends,
// from whichever thread logged them.
TEST(GrpcLogHoldTest, LinesWaitForTheLastHoldAndKeepTheirOrder) {
  gpr_set_log_verbosity(GPR_LOG_SEVERITY_DEBUG);
  auto lines = std::make_shared<log::MemoryHandler>(log::Level::kDebug);
  RouteGrpcLogs(log::Logger(lines));
  {
    GrpcLogHold outer;
    gpr_log_message("a.cc", 1, GPR_LOG_SEVERITY_DEBUG, "one");
    {
      GrpcLogHold inner;
      std::thread([] { gpr_log_message("b.cc", 2, GPR_LOG_SEVERITY_INFO, "two"); }).join();
    }
    EXPECT_THAT(lines->Lines(), IsEmpty());
    gpr_log_message("c.cc", 3, GPR_LOG_SEVERITY_ERROR, "three");
  }
  EXPECT_THAT(lines->Lines(), ElementsAre("level=DEBUG msg=one source=grpc file=a.cc line=1",
                                          "level=INFO msg=two source=grpc file=b.cc line=2",
                                          "level=ERROR msg=three source=grpc file=c.cc line=3"));
  gpr_log_message("d.cc", 4, GPR_LOG_SEVERITY_INFO, "four");
  EXPECT_EQ(lines->Lines().size(), 4u);
  RouteGrpcLogs(log::Logger());
  gpr_set_log_verbosity(GPR_LOG_SEVERITY_ERROR);
}

// A google.protobuf.StringValue whose value (field 1) is `bytes`, as it goes on the wire.
std::string StringValueOf(const std::string& bytes) {
  return std::string("\x0a") + static_cast<char>(bytes.size()) + bytes;
}

constexpr char kWhy[] =
    "String field 'google.protobuf.StringValue.value' contains invalid UTF-8 data when "
    "parsing a protocol buffer.";

// A parse that fails on invalid UTF-8: the library's line becomes a debug record of the
// latest logger and the text of the capture around the parse; standard error gets nothing.
TEST(RouteProtobufLogsTest, TheLibrarysLinesBecomeDebugRecordsAndTheCapturesText) {
  auto first = std::make_shared<log::MemoryHandler>(log::Level::kDebug);
  RouteProtobufLogs(log::Logger(first));
  google::protobuf::StringValue value;
  testing::internal::CaptureStderr();
  {
    ProtobufErrorCapture capture;
    EXPECT_FALSE(value.ParseFromString(StringValueOf("bad\xff")));
    EXPECT_THAT(capture.first(), HasSubstr(kWhy));
  }
  EXPECT_THAT(testing::internal::GetCapturedStderr(), IsEmpty());
  ASSERT_EQ(first->Lines().size(), 1u);
  EXPECT_THAT(first->Lines()[0],
              MatchesRegex("level=DEBUG msg=\"String field .* source=protobuf severity=ERROR "
                           "file=[a-z_]+\\.cc line=[0-9]+"));

  // Nested captures: the innermost takes the first line, the outer one what follows it;
  // a good parse says nothing.
  {
    ProtobufErrorCapture outer;
    {
      ProtobufErrorCapture inner;
      EXPECT_TRUE(value.ParseFromString(StringValueOf("good")));
      EXPECT_THAT(inner.first(), IsEmpty());
      EXPECT_FALSE(value.ParseFromString(StringValueOf("\xc3")));
      EXPECT_FALSE(value.ParseFromString(StringValueOf("\xfe")));
      EXPECT_THAT(inner.first(), HasSubstr(kWhy));
    }
    EXPECT_THAT(outer.first(), IsEmpty());
    EXPECT_FALSE(value.ParseFromString(StringValueOf("\x80")));
    EXPECT_THAT(outer.first(), HasSubstr(kWhy));
  }

  // A logger above debug, then a discarding one, drop the lines; a capture still gets them.
  auto errors_only = std::make_shared<log::MemoryHandler>(log::Level::kError);
  RouteProtobufLogs(log::Logger(errors_only));
  EXPECT_FALSE(value.ParseFromString(StringValueOf("\xff")));
  RouteProtobufLogs(log::Logger());
  ProtobufErrorCapture capture;
  EXPECT_FALSE(value.ParseFromString(StringValueOf("\xff")));
  EXPECT_THAT(capture.first(), HasSubstr(kWhy));
  EXPECT_THAT(errors_only->Lines(), IsEmpty());
  EXPECT_EQ(first->Lines().size(), 4u);
}

// The library ends the program after a fatal line (here its exception meets a noexcept
// frame): standard error has the line first, in the library's own form.
TEST(RouteProtobufLogsDeathTest, AFatalLineStillReachesStandardError) {
  EXPECT_DEATH(
      {
        RouteProtobufLogs(log::Logger());
        []() noexcept { GOOGLE_LOG(FATAL) << "cannot go on"; }();
      },
      "\\[libprotobuf FATAL [^]]*grpc_log_test\\.cc:[0-9]+\\] cannot go on\n");
}

}  // namespace
}  // namespace vosdk::conn
