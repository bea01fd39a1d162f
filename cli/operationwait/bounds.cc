#include "cli/operationwait/bounds.h"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

#include "base/duration_parse.h"
#include "base/environment.h"
#include "base/text.h"
#include "cli/globals/global_options.h"
#include "cli/terminal/console.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/operations/support.h"
#include "vosdk/operations/wait_options.h"

namespace quorix::cli::operationwait {
namespace {

// The nearest whole seconds, at least one: a notice need not be finer. The durations here
// are base/text.h's, named in full: the progress display's of render.h, which a file
// compiled in the same batch may declare, rounds to seconds.
std::string Seconds(std::chrono::nanoseconds d) {
  const auto s = std::chrono::round<std::chrono::seconds>(d);
  return quorix::FormatDuration(std::max(s, std::chrono::seconds(1)));
}

void PrintResumeHint(std::ostream& out, const Bounds& bounds, std::string_view operation_id) {
  if (bounds.resume.empty()) return;
  io::PrintWarn(out, bounds.styling,
                fmt::format("the operation goes on; to wait for it again, run: {} {}",
                            bounds.resume, operation_id));
}

// The poll interval tests set (none outside tests or when unset).
Result<std::optional<std::chrono::nanoseconds>> TestPollInterval(const Environment& env) {
  if (env.Value("QUORIX_CLI_TEST") != "1") return std::optional<std::chrono::nanoseconds>();
  const std::string text = env.Value(kTestPollIntervalEnv);
  if (text.empty()) return std::optional<std::chrono::nanoseconds>();
  auto parsed = ParseDuration(text);
  if (!parsed) return Fail(Error::Wrap(kTestPollIntervalEnv, std::move(parsed).error()));
  if (parsed->count() <= 0) {
    return Fail(Error(fmt::format("{}: {} is not positive", kTestPollIntervalEnv, Quote(text))));
  }
  return std::optional<std::chrono::nanoseconds>(*parsed);
}

}  // namespace

std::string UnreachableNotice(std::string_view id, const Error& err,
                              std::chrono::nanoseconds next) {
  return fmt::format("operation {}: the service cannot be reached ({}); next try in {}", id,
                     err.Message(), Seconds(next));
}

Bounds DefaultBounds(const GlobalOptions& globals) {
  Bounds bounds;
  bounds.unreachable = globals.operation_unreachable_timeout;
  return bounds;
}

Status WaitWithin(const vosdk::conn::CallContext& ctx, const Bounds& bounds,
                  std::string_view operation_id, const BoundedWait& wait) {
  std::ostream& out = bounds.notices != nullptr ? *bounds.notices : std::cerr;
  const std::string id(operation_id);
  vosdk::conn::CallOptions options = {
      vosdk::operations::WithPollRetryLimit(bounds.unreachable),
      vosdk::operations::WithPollRetryNotice(
          [&out, &bounds, id](const Error& err, std::chrono::nanoseconds next) {
            io::PrintWarn(out, bounds.styling, UnreachableNotice(id, err, next));
          })};
  auto interval = TestPollInterval(bounds.vars);
  if (!interval) return Fail(std::move(interval).error());
  if (*interval) {
    options.push_back(vosdk::operations::WithPollInterval(**interval));
  }

  std::optional<std::pair<vosdk::conn::CallContext, vosdk::conn::CancelScope>> scoped;
  if (bounds.total) {
    scoped.emplace(ctx.WithTimeout(
        std::chrono::duration_cast<vosdk::conn::CallContext::Clock::duration>(*bounds.total)));
  }
  const vosdk::conn::CallContext& bounded = scoped ? scoped->first : ctx;
  Status waited = wait(bounded, options);
  if (waited) return waited;

  if (const auto* limit = waited.error().As<vosdk::operations::PollRetryLimitError>()) {
    io::PrintWarn(out, bounds.styling,
                  fmt::format("operation {}: the service could not be reached for {}; "
                              "stopped waiting",
                              id, quorix::FormatDuration(limit->limit)));
    PrintResumeHint(out, bounds, id);
    return waited;
  }
  // The total bound, not the caller's own end, stopped it.
  if (scoped && bounded.Done() && !ctx.Done()) {
    PrintResumeHint(out, bounds, id);
    // Carries the status of a call that ran out of time, for the exit code.
    Error timed_out = Error::Wrap(fmt::format("waiting for operation {} timed out after {}", id,
                                              quorix::FormatDuration(*bounds.total)),
                                  waited.error());
    const std::string text = timed_out.Message();
    return Fail(Error::Of(vosdk::conn::RpcStatus(grpc::StatusCode::DEADLINE_EXCEEDED, text),
                          std::move(timed_out)));
  }
  return waited;
}

}  // namespace quorix::cli::operationwait
