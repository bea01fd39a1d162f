#include "vosdk/logging_interceptor.h"

#include <chrono>

#include "vosdk/conn/rpc_status.h"

namespace vosdk {
namespace {

using quorix::log::Level;

template <typename F>
class FuncOption : public LoggingOption {
 public:
  explicit FuncOption(F fn) : fn_(std::move(fn)) {}
  void Apply(LoggingSettings& settings) const override { fn_(settings); }

 private:
  F fn_;
};

template <typename F>
std::shared_ptr<const LoggingOption> Make(F fn) {
  return std::make_shared<const FuncOption<F>>(std::move(fn));
}

class LoggingLayer : public conn::UnaryInterceptor {
 public:
  LoggingLayer(quorix::log::Logger logger, LoggingSettings settings)
      : logger_(std::move(logger)), settings_(std::move(settings)) {}

  quorix::Status Intercept(const conn::CallContext& ctx, const conn::UnaryCall& call,
                           const conn::CallOptions& options,
                           const conn::UnaryNext& next) const override {
    // Without a start record or a level by code, the one record's level is known before
    // the call: when the logger would not write it, the call goes on untimed.
    if (!settings_.log_start && !settings_.level) [[likely]] {
      if (!settings_.log_finish || !logger_.Enabled(Level::kDebug)) {
        return next(ctx, call, options);
      }
    }
    return Logged(ctx, call, options, next);
  }

 private:
  // The call with its records, out of line: most calls log nothing.
  [[gnu::noinline]] quorix::Status Logged(const conn::CallContext& ctx, const conn::UnaryCall& call,
                                          const conn::CallOptions& options,
                                          const conn::UnaryNext& next) const {
    if (settings_.log_start && logger_.Enabled(Level::kDebug)) {
      logger_.Debug("started call", {{"method", call.method}});
    }
    if (!settings_.log_finish || (!settings_.level && !logger_.Enabled(Level::kDebug))) {
      return next(ctx, call, options);
    }
    const auto start = std::chrono::steady_clock::now();
    quorix::Status result = next(ctx, call, options);
    const grpc::StatusCode code = result ? grpc::StatusCode::OK : conn::CodeOf(&result.error());
    const Level level = settings_.level ? settings_.level(code) : Level::kDebug;
    if (!logger_.Enabled(level)) return result;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (result) {
      logger_.Log(level, "finished call",
                  {{"method", call.method}, {"code", conn::CodeName(code)}, {"duration", elapsed}});
    } else {
      logger_.Log(level, "finished call",
                  {{"method", call.method},
                   {"code", conn::CodeName(code)},
                   {"duration", elapsed},
                   {"error", result.error()}});
    }
    return result;
  }

  quorix::log::Logger logger_;
  LoggingSettings settings_;
};

}  // namespace

std::shared_ptr<const LoggingOption> LogCallStart(bool on) {
  return Make([on](LoggingSettings& s) { s.log_start = on; });
}

std::shared_ptr<const LoggingOption> LogCallFinish(bool on) {
  return Make([on](LoggingSettings& s) { s.log_finish = on; });
}

std::shared_ptr<const LoggingOption> LogLevelByCode(std::function<Level(grpc::StatusCode)> level) {
  return Make([level = std::move(level)](LoggingSettings& s) { s.level = level; });
}

std::shared_ptr<const conn::UnaryInterceptor> UnaryLoggingInterceptor(quorix::log::Logger logger,
                                                                      LoggingOptions options) {
  LoggingSettings settings;
  for (const auto& o : options) o->Apply(settings);
  return std::make_shared<const LoggingLayer>(std::move(logger), std::move(settings));
}

}  // namespace vosdk
