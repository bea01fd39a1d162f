#include "vosdk/conn/grpc_log.h"

#include <grpc/support/log.h>

#include <mutex>
#include <string_view>

namespace vosdk::conn {
namespace {

namespace log = quorix::log;

std::mutex& LoggerMutex() {
  static std::mutex mu;
  return mu;
}

log::Logger& RoutedLogger() {
  static log::Logger* logger = new log::Logger();  // never destroyed: gRPC may log at exit
  return *logger;
}

log::Level LevelOf(gpr_log_severity severity) {
  switch (severity) {
    case GPR_LOG_SEVERITY_DEBUG:
      return log::Level::kDebug;
    case GPR_LOG_SEVERITY_INFO:
      return log::Level::kInfo;
    case GPR_LOG_SEVERITY_ERROR:
      break;
  }
  return log::Level::kError;
}

// gRPC passes its source paths whole; the file name is enough to find the line.
std::string_view BaseName(const char* path) {
  const std::string_view p = path != nullptr ? path : "";
  const size_t slash = p.find_last_of('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

void LogToLogger(gpr_log_func_args* args) {
  log::Logger logger;
  {
    std::lock_guard lock(LoggerMutex());
    logger = RoutedLogger();
  }
  const log::Level level = LevelOf(args->severity);
  if (!logger.Enabled(level)) return;
  logger.Log(level, args->message != nullptr ? args->message : "",
             {{"source", "grpc"}, {"file", BaseName(args->file)}, {"line", args->line}});
}

}  // namespace

void RouteGrpcLogs(log::Logger logger) {
  {
    std::lock_guard lock(LoggerMutex());
    RoutedLogger() = std::move(logger);
  }
  gpr_set_log_function(LogToLogger);
}

}  // namespace vosdk::conn
