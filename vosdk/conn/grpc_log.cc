#include "vosdk/conn/grpc_log.h"

#include <fmt/format.h>
#include <google/protobuf/stubs/logging.h>
#include <grpc/support/log.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vosdk/conn/grpc_hand_back.h"

namespace vosdk::conn {
namespace {

namespace log = quorix::log;
namespace pb = google::protobuf;

// A line is the library's own text; more than this is no longer a message for a person.
constexpr size_t kMaxCaptured = 512;

// The line of the innermost ProtobufErrorCapture of this thread, or null.
thread_local std::string* innermost_capture = nullptr;

std::mutex& LoggerMutex() {
  static std::mutex mu;
  return mu;
}

// One per library. Never destroyed: the libraries may log at exit.
log::Logger& GrpcLogger() {
  static log::Logger* logger = new log::Logger();
  return *logger;
}
log::Logger& ProtobufLogger() {
  static log::Logger* logger = new log::Logger();
  return *logger;
}

log::Logger Current(log::Logger& routed) {
  std::lock_guard lock(LoggerMutex());
  return routed;
}

void Replace(log::Logger& routed, log::Logger logger) {
  std::lock_guard lock(LoggerMutex());
  routed = std::move(logger);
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

// The lines kept while a GrpcLogHold lives.
struct KeptLine {
  log::Level level;
  std::string message;
  std::string file;
  int line;
};

constexpr size_t kMaxKeptBytes = size_t{64} << 20;

struct Keep {
  std::mutex mu;  // guards the rest; held while kept lines are written, to keep their order
  int holds = 0;
  std::vector<KeptLine> lines;
  size_t bytes = 0;
  size_t dropped = 0;
};

// Never destroyed: gRPC's threads may log at exit.
Keep& TheKeep() {
  static Keep* keep = new Keep();
  return *keep;
}

void Write(const log::Logger& logger, log::Level level, std::string_view message,
           std::string_view file, int line) {
  logger.Log(level, message, {{"source", "grpc"}, {"file", file}, {"line", line}});
}

void LogToLogger(gpr_log_func_args* args) {
  // gRPC logs on the program's threads too, where they wait inside gRPC.
  GrpcHandBack::Watched watched;
  const log::Logger logger = Current(GrpcLogger());
  const log::Level level = LevelOf(args->severity);
  if (!logger.Enabled(level)) return;
  const std::string_view message = args->message != nullptr ? args->message : "";
  Keep& keep = TheKeep();
  std::lock_guard lock(keep.mu);
  if (keep.holds == 0) {
    Write(logger, level, message, BaseName(args->file), args->line);
  } else if (keep.bytes + message.size() > kMaxKeptBytes) {
    ++keep.dropped;
  } else {
    keep.bytes += message.size();
    keep.lines.push_back(
        {level, std::string(message), std::string(BaseName(args->file)), args->line});
  }
}

std::string_view SeverityName(pb::LogLevel level) {
  switch (level) {
    case pb::LOGLEVEL_INFO:
      return "INFO";
    case pb::LOGLEVEL_WARNING:
      return "WARNING";
    case pb::LOGLEVEL_ERROR:
      return "ERROR";
    case pb::LOGLEVEL_FATAL:
      return "FATAL";
  }
  return "ERROR";
}

void ProtobufLogToLogger(pb::LogLevel level, const char* filename, int line,
                         const std::string& message) {
  if (level >= pb::LOGLEVEL_ERROR && innermost_capture != nullptr && innermost_capture->empty()) {
    *innermost_capture = message.substr(0, kMaxCaptured);
  }
  // The library gives up right after a fatal line: it goes where the library's own handler
  // put it, standard error, or the program ends without a word of why.
  if (level == pb::LOGLEVEL_FATAL) {
    std::fprintf(stderr, "[libprotobuf FATAL %s:%d] %s\n", filename != nullptr ? filename : "",
                 line, message.c_str());
    std::fflush(stderr);
  }
  const log::Logger logger = Current(ProtobufLogger());
  if (!logger.Enabled(log::Level::kDebug)) return;
  logger.Debug(message, {{"source", "protobuf"},
                         {"severity", SeverityName(level)},
                         {"file", BaseName(filename)},
                         {"line", line}});
}

}  // namespace

void RouteGrpcLogs(log::Logger logger) {
  Replace(GrpcLogger(), std::move(logger));
  gpr_set_log_function(LogToLogger);
}

void RouteProtobufLogs(log::Logger logger) {
  Replace(ProtobufLogger(), std::move(logger));
  static std::once_flag installed;
  std::call_once(installed, [] { pb::SetLogHandler(ProtobufLogToLogger); });
}

bool GrpcLinesWritten() { return Current(GrpcLogger()).Enabled(log::Level::kDebug); }

GrpcLogHold::GrpcLogHold() {
  Keep& keep = TheKeep();
  std::lock_guard lock(keep.mu);
  ++keep.holds;
}

GrpcLogHold::~GrpcLogHold() {
  Keep& keep = TheKeep();
  std::lock_guard lock(keep.mu);
  if (--keep.holds > 0) return;
  const log::Logger logger = Current(GrpcLogger());
  for (const KeptLine& kept : keep.lines) {
    Write(logger, kept.level, kept.message, kept.file, kept.line);
  }
  if (keep.dropped > 0) {
    logger.Log(log::Level::kInfo,
               fmt::format("{} lines of gRPC's trace were dropped: more than {} MiB of them came "
                           "while a call that may carry credentials was under way",
                           keep.dropped, kMaxKeptBytes >> 20),
               {{"source", "grpc"}});
  }
  keep.lines.clear();
  keep.bytes = 0;
  keep.dropped = 0;
}

ProtobufErrorCapture::ProtobufErrorCapture() : outer_(innermost_capture) {
  innermost_capture = &first_;
}

ProtobufErrorCapture::~ProtobufErrorCapture() { innermost_capture = outer_; }

}  // namespace vosdk::conn
