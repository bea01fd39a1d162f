// Call logging: one record when a call attempt starts and one when it ends.
//
// The layer sits inside the retry layer, so every attempt is logged, with the method, the
// status code name, the duration and, for a failure, the error:
//
//   level=DEBUG msg="finished call" method=/quorix.iam.v1.ProfileService/Get code=OK duration=12ms
//
// By default only finished calls are logged, all at debug level; options change that.
#ifndef QUORIX_VOSDK_LOGGING_INTERCEPTOR_H_
#define QUORIX_VOSDK_LOGGING_INTERCEPTOR_H_

#include <grpcpp/support/status_code_enum.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/log.h"
#include "vosdk/conn/interceptor.h"

namespace vosdk {

/// What the logging layer records.
struct LoggingSettings {
  bool log_start = false;
  bool log_finish = true;
  /// The level of a finished call by its code; debug for every code by default.
  std::function<quorix::log::Level(grpc::StatusCode)> level;
};

/// A setting of the logging layer.
class LoggingOption {
 public:
  virtual ~LoggingOption() = default;
  virtual void Apply(LoggingSettings& settings) const = 0;
};

using LoggingOptions = std::vector<std::shared_ptr<const LoggingOption>>;

/// Logs (or not) the start of every call attempt.
std::shared_ptr<const LoggingOption> LogCallStart(bool on);
/// Logs (or not) the end of every call attempt.
std::shared_ptr<const LoggingOption> LogCallFinish(bool on);
/// Chooses the level of a finished call by its code.
std::shared_ptr<const LoggingOption> LogLevelByCode(
    std::function<quorix::log::Level(grpc::StatusCode)> level);

/// The logging layer over `logger` with `options`.
std::shared_ptr<const conn::UnaryInterceptor> UnaryLoggingInterceptor(quorix::log::Logger logger,
                                                                      LoggingOptions options);

}  // namespace vosdk

#endif  // QUORIX_VOSDK_LOGGING_INTERCEPTOR_H_
