#include "vosdk/conn/grpc_log.h"

#include <gmock/gmock.h>
#include <grpc/support/log.h>
#include <gtest/gtest.h>

#include <memory>

namespace vosdk::conn {
namespace {

namespace log = quorix::log;
using testing::ElementsAre;
using testing::IsEmpty;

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

}  // namespace
}  // namespace vosdk::conn
