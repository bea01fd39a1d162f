// LogsImpl reads the log lines of one resource (an AI job, endpoint or Duzezo) from the
// log read host of its project, once for a window or, following, until it is told to stop.
//
//   LogsImpl reading;
//   reading.id = id;
//   reading.bucket = "default";
//   reading.label = "vmapp_id";
//   reading.getters = {{"aijob", JobParentGetter()}};
//   reading.follow = true;
//   reading.until = [&](const auto&) -> Result<bool> { return job_finished.load(); };
//   auto deps = LogReadDepsOf(run_deps, RunCallContext(cmd.GetContext()));
//   if (Status s = reading.Init(*deps); !s) return s;
//   return reading.Run(*deps);
//
// Without follow one request is made: the newest `limit` lines of the window, printed
// oldest first. Following, the first request asks for the newest `limit` lines up to now;
// each later one asks forward from the newest line printed, so every line is printed once:
// the lines already printed at that instant are recognised and left out, so a line that
// arrives later at the same instant is still shown. Full pages are fetched back to back;
// otherwise the reading pauses between polls (LogReadSettings::poll_interval).
#ifndef QUORIX_CLI_COMMANDS_COMMON_MSP_LOGS_IMPL_H_
#define QUORIX_CLI_COMMANDS_COMMON_MSP_LOGS_IMPL_H_

#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/log.h"
#include "base/result.h"
#include "base/text.h"
#include "cli/app/deps/deps.h"
#include "cli/commands/common/msp/log_request.h"
#include "cli/commands/common/msp/parent_getter.h"
#include "cli/runtime/http/transport.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::msp {

/// One log line: its time and its text.
struct LogEntry {
  Timestamp timestamp{};
  std::string message;
  friend bool operator==(const LogEntry&, const LogEntry&) = default;
};
using LogEntries = std::vector<LogEntry>;

/// What a reading runs on. LogReadDepsOf gives the process's own; tests fill it with a
/// transport to a loopback server, a fixed clock and a sleep that does not wait.
struct LogReadDeps {
  /// The SDK the parent getters call through; null in a run without one.
  std::shared_ptr<::vosdk::iface::SDK> sdk;
  /// The run's call context: requests and pauses end with it.
  vosdk::conn::CallContext ctx;
  std::function<Timestamp()> now;
  log::Logger logger;
  /// The bearer token of the run.
  std::function<Result<std::string>(const vosdk::conn::CallContext&)> token;
  /// Sends the requests (the run's header-recording transport in the program).
  std::shared_ptr<http::Transport> transport;
  /// Waits `d`; false when `ctx` ended first.
  std::function<bool(const vosdk::conn::CallContext&, std::chrono::nanoseconds d)> sleep;
  LogReadSettings settings;
  /// The user agent sent; `user_agent_error`, when set, is logged at debug level.
  std::string user_agent;
  std::optional<Error> user_agent_error;
  /// Where lines go when the reading names no writer.
  std::ostream* out = nullptr;
  /// Whether the lines go to a terminal: the workload's controls then show as text but for
  /// its colours (PrintLogs). A pipe gets the lines as the service sent them.
  bool to_terminal = false;
};

/// The process's own, from the run's dependencies `deps` and call context `ctx`: the run's
/// SDK, the system clock, the run's logger, the token of Deps::BearerToken, the
/// header-recording transport, the settings of the environment (their error is the
/// error), standard output and whether it is a terminal.
Result<LogReadDeps> LogReadDepsOf(const Deps& deps, const vosdk::conn::CallContext& ctx);

/// One reading; see the file comment. Fill the public members, then Init and Run.
class LogsImpl {
 public:
  vosdk::vrid::Vrid id;
  /// The project that holds `id`; found through `getters` when empty.
  std::string parent_id;
  bool follow = false;
  /// The most lines asked for in one request.
  int limit = 100;
  /// The --since and --until texts.
  std::string start_raw;
  std::string end_raw;
  /// The log bucket and the stream label whose value is the resource's ID.
  std::string bucket;
  std::string label;
  /// How to find the project of each ID type.
  ParentGetterMap getters;
  bool print_timestamp = false;
  /// Where lines go; LogReadDeps::out when null.
  std::ostream* writer = nullptr;
  /// Asked between the polls of follow mode whether to stop.
  std::function<Result<bool>(const vosdk::conn::CallContext&)> until;

  /// Resolves the writer, the project and the window. Errors: "unsupported application id
  /// type: <type>" and the window's (invalid arguments), the getter's error as an
  /// auxiliary call.
  Status Init(const LogReadDeps& deps);
  /// Fetches and prints pages until the reading ends; see the file comment.
  Status Run(const LogReadDeps& deps);

  /// One page: the lines not printed before, whether to go on polling, and whether to ask
  /// again at once (a full page).
  struct Batch {
    LogEntries entries;
    bool more = false;
    bool full = false;
  };
  Result<Batch> GetLogBatch(const LogReadDeps& deps);

  Timestamp start() const { return start_; }
  Timestamp end() const { return end_; }

 private:
  Timestamp start_{};
  Timestamp end_{};
  // The newest line returned so far (none while `have_last_` is false), and how many
  // lines of each text were returned at that instant: the next forward page starts at that
  // instant and leaves those out.
  bool have_last_ = false;
  Timestamp last_log_time_{};
  std::map<std::string, int, std::less<>> seen_at_last_;
  // Set when a full page brought nothing new: more lines share that instant than a page
  // holds, so the next page starts just after it rather than asking the same again.
  bool past_last_ = false;
};

/// Reads a --since or --until text: empty gives `default_time`; then RFC 3339 (with or
/// without a fraction), "2006-01-02 15:04:05" and "2006-01-02" in UTC (a date alone as an
/// end, `is_end`, is the last nanosecond of that day); then a non-negative duration before
/// `now`. Anything else is an invalid argument "invalid time format: <text>".
Result<Timestamp> ParseLogTime(std::string_view text, Timestamp default_time, bool is_end,
                               Timestamp now, const log::Logger& logger);

/// The lines of a query_range answer, of every stream, sorted by time with the lines of one
/// instant in the order of the answer. Errors: "failed to unmarshal logs response: …",
/// "invalid log value format", "invalid log timestamp format: …", "invalid log message
/// format".
Result<LogEntries> LogsFromJSON(std::string_view body);

/// Writes each line with one trailing newline: "[<RFC 3339 local time>] <text>" with
/// timestamps, else the text; a line "empty message" is left out. With `escape` (a
/// terminal) a text's controls show as text but for its colours, as
/// textsafe::EscapeControlsKeepingColour gives it; without, the text is written as sent.
void PrintLogs(const LogEntries& entries, std::ostream& out, bool with_timestamps, bool escape);

/// `t` in RFC 3339 to the second in the local zone: "2024-01-31T14:00:00+02:00", or "Z"
/// for a zero offset.
std::string FormatLocalRFC3339(Timestamp t);

}  // namespace quorix::cli::msp

#endif  // QUORIX_CLI_COMMANDS_COMMON_MSP_LOGS_IMPL_H_
