#include "cli/commands/common/msp/logs_impl.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/duration_parse.h"
#include "base/error.h"
#include "cli/app/version/version.h"
#include "cli/core/output_failure.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/http/round_tripper.h"
#include "cli/runtime/textsafe/keep_colour.h"
#include "vosdk/http/client.h"

namespace quorix::cli::msp {
namespace {

using nlohmann::json;
using std::chrono::nanoseconds;

constexpr std::string_view kEmptyMessage = "empty message";

// The time forms tried in order, by the layouts users know them by.
constexpr std::string_view kFormRFC3339Nano = "2006-01-02T15:04:05.999999999Z07:00";
constexpr std::string_view kFormRFC3339 = "2006-01-02T15:04:05Z07:00";
constexpr std::string_view kFormDateTime = "2006-01-02 15:04:05";
constexpr std::string_view kFormDate = "2006-01-02";

// Whether `text` has the shape of `layout`: a digit wherever the layout has one, the same
// character elsewhere.
bool HasShape(std::string_view text, std::string_view layout) {
  if (text.size() != layout.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = layout[i] >= '0' && layout[i] <= '9';
    if (digit ? !(text[i] >= '0' && text[i] <= '9') : text[i] != layout[i]) return false;
  }
  return true;
}

Result<Timestamp> ParseForm(std::string_view text, std::string_view form) {
  const bool has_fraction = text.find('.') != std::string_view::npos;
  if (form == kFormRFC3339Nano) {
    if (!has_fraction) return Fail("no fraction of a second");
    return ParseRFC3339(text);
  }
  if (form == kFormRFC3339) {
    if (has_fraction) return Fail("a fraction of a second");
    return ParseRFC3339(text);
  }
  if (form == kFormDateTime) {
    if (!HasShape(text, kFormDateTime)) return Fail("not a date and time of day");
    std::string rfc(text);
    rfc[10] = 'T';
    return ParseRFC3339(rfc + "Z");
  }
  if (!HasShape(text, kFormDate)) return Fail("not a date");
  return ParseRFC3339(std::string(text) + "T00:00:00Z");
}

std::string KindName(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "bool";
    case json::value_t::string:
      return "string";
    case json::value_t::array:
      return "array";
    case json::value_t::object:
      return "object";
    default:
      return "number";
  }
}

// A member that must be of kind `want` when present and not null.
Result<const json*> Member(const json& object, std::string_view key, json::value_t want,
                           std::string_view path) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return static_cast<const json*>(nullptr);
  if (it->type() != want) {
    return Fail("cannot unmarshal " + KindName(*it) + " into " + std::string(path));
  }
  return &*it;
}

Result<int64_t> ParseNanos(const std::string& text) {
  std::string_view digits = text;
  if (digits.starts_with('+') && !digits.starts_with("+-")) digits.remove_prefix(1);
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (digits.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range) ||
      end != digits.data() + digits.size()) {
    return Fail("parsing " + Quote(text) + ": invalid syntax");
  }
  if (ec == std::errc::result_out_of_range) {
    return Fail("parsing " + Quote(text) + ": value out of range");
  }
  return n;
}

Result<std::string> Token(const LogReadDeps& deps) {
  if (!deps.token) return Fail(errors::NewInternalError(Error("SDK is not initialized")));
  auto token = deps.token(deps.ctx);
  if (!token) return Fail(errors::NewExtraCallError(std::move(token).error()));
  return *std::move(token);
}

}  // namespace

Result<Timestamp> ParseLogTime(std::string_view text, Timestamp default_time, bool is_end,
                               Timestamp now, const log::Logger& logger) {
  if (text.empty()) {
    logger.Debug("using default time", {{"input_time", text}, {"result", default_time}});
    return default_time;
  }
  for (std::string_view form : {kFormRFC3339Nano, kFormRFC3339, kFormDateTime, kFormDate}) {
    auto t = ParseForm(text, form);
    if (!t) {
      logger.Debug("time parse attempt failed", {{"input_time", text}, {"format", form}});
      continue;
    }
    Timestamp result = *t;
    // A date alone as an end means the whole of that day.
    if (form == kFormDate && is_end) result += std::chrono::hours(24) - nanoseconds(1);
    logger.Debug("time parse attempt succeeded",
                 {{"input_time", text}, {"format", form}, {"result", result}});
    return result;
  }
  if (auto d = ParseDuration(text)) {
    const double seconds = std::chrono::duration<double>(*d).count();
    if (d->count() >= 0) {
      const Timestamp result = now - *d;
      logger.Debug("time parsed as duration",
                   {{"input_time", text}, {"duration_seconds", seconds}, {"result", result}});
      return result;
    }
    logger.Debug("invalid duration", {{"input_time", text}, {"duration_seconds", seconds}});
  }
  return Fail(errors::NewInvalidArgumentError(Error("invalid time format: " + std::string(text))));
}

Result<LogEntries> LogsFromJSON(std::string_view body) {
  const auto unmarshal = [](std::string what) {
    return Error("failed to unmarshal logs response: " + what);
  };
  json doc;
  try {
    doc = json::parse(body);
  } catch (const json::exception& e) {
    return Fail(unmarshal(e.what()));
  }
  LogEntries entries;
  if (doc.is_null()) return entries;
  if (!doc.is_object())
    return Fail(unmarshal("cannot unmarshal " + KindName(doc) + " into response"));
  auto data = Member(doc, "data", json::value_t::object, "data");
  if (!data) return Fail(unmarshal(data.error().Message()));
  if (*data == nullptr) return entries;
  auto result = Member(**data, "result", json::value_t::array, "data.result");
  if (!result) return Fail(unmarshal(result.error().Message()));
  if (*result == nullptr) return entries;
  for (const json& stream : **result) {
    if (stream.is_null()) continue;
    if (!stream.is_object()) {
      return Fail(unmarshal("cannot unmarshal " + KindName(stream) + " into data.result"));
    }
    auto values = Member(stream, "values", json::value_t::array, "data.result.values");
    if (!values) return Fail(unmarshal(values.error().Message()));
    if (*values == nullptr) continue;
    for (const json& pair : **values) {
      if (!pair.is_array() && !pair.is_null()) {
        return Fail(unmarshal("cannot unmarshal " + KindName(pair) + " into data.result.values"));
      }
      if (pair.is_null() || pair.size() < 2) return Fail("invalid log value format");
      if (!pair[0].is_string()) {
        return Fail("invalid log timestamp format: " + KindName(pair[0]) + " is not a string");
      }
      auto nanos = ParseNanos(pair[0].get<std::string>());
      if (!nanos)
        return Fail(Error::Wrap("invalid log timestamp format", std::move(nanos).error()));
      if (!pair[1].is_string()) return Fail("invalid log message format");
      entries.push_back({Timestamp(nanoseconds(*nanos)), pair[1].get<std::string>()});
    }
  }
  // Stable: the lines of one instant keep the order in which the answer gave them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LogEntry& a, const LogEntry& b) { return a.timestamp < b.timestamp; });
  return entries;
}

std::string FormatLocalRFC3339(Timestamp t) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
  const time_t when = static_cast<time_t>(seconds.time_since_epoch().count());
  struct tm local {};
  long offset = 0;
  if (localtime_r(&when, &local) != nullptr) offset = local.tm_gmtoff;
  std::string text = FormatRFC3339(seconds + std::chrono::seconds(offset));
  if (offset == 0 || text.empty() || text.back() != 'Z') return text;
  text.pop_back();
  const long magnitude = offset < 0 ? -offset : offset;
  char zone[48];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                magnitude / 60 % 60);
  return text + zone;
}

void PrintLogs(const LogEntries& entries, std::ostream& out, bool with_timestamps, bool escape) {
  for (const LogEntry& entry : entries) {
    if (entry.message == kEmptyMessage) continue;
    std::string_view message = entry.message;
    if (message.ends_with('\n')) message.remove_suffix(1);
    if (with_timestamps) out << '[' << FormatLocalRFC3339(entry.timestamp) << "] ";
    if (escape) {
      out << textsafe::EscapeControlsKeepingColour(message) << '\n';
    } else {
      out << message << '\n';
    }
  }
}

Result<LogReadDeps> LogReadDepsOf(const Deps& run, const vosdk::conn::CallContext& ctx) {
  auto settings = LogReadSettingsFromEnv(run.env);
  if (!settings) return Fail(std::move(settings).error());
  // The token is asked for while the reading goes on, by callers that may outlive `run`.
  auto deps = std::make_shared<const Deps>(run);

  LogReadDeps out;
  out.sdk = deps->sdk;
  out.ctx = ctx;
  out.now = [] { return Timestamp(std::chrono::system_clock::now()); };
  out.logger = deps->logger;
  if (deps->sdk != nullptr) {
    out.token = [deps](const vosdk::conn::CallContext& call) -> Result<std::string> {
      auto token = deps->BearerToken(call);
      if (!token) return Fail(std::move(token).error());
      return std::move(token->token);
    };
  }
  // The web services' client: the program's proxy rule and roots, as every client takes them.
  out.transport = std::make_shared<http::RoundTripper>(
      http::NewTransport(http::ProxyRule(deps->env)), deps->logger);
  out.sleep = [](const vosdk::conn::CallContext& call, nanoseconds d) {
    return call.SleepFor(std::chrono::duration_cast<vosdk::conn::CallContext::Clock::duration>(d));
  };
  out.settings = *std::move(settings);
  version::VersionText agent = version::UserAgent();
  out.user_agent = std::move(agent.text);
  out.user_agent_error = std::move(agent.error);
  out.out = &std::cout;
  out.to_terminal = deps->globals.format->ToTerminal();
  return out;
}

Status LogsImpl::Init(const LogReadDeps& deps) {
  if (writer == nullptr) writer = deps.out != nullptr ? deps.out : &std::cout;
  if (parent_id.empty()) {
    const std::string& type = id.type.String();
    auto getter = getters.find(type);
    if (getter == getters.end()) {
      return Fail(
          errors::NewInvalidArgumentError(Error("unsupported application id type: " + type)));
    }
    auto parent = getter->second(deps.sdk, deps.ctx, id);
    if (!parent) return Fail(errors::NewExtraCallError(std::move(parent).error()));
    // Without a project there is no log path to read: a request would only find nothing.
    if (parent->empty()) {
      return Fail(errors::NewInvalidArgumentError(Error("no project found for " + id.Serialize())));
    }
    parent_id = *std::move(parent);
  }
  const Timestamp now = deps.now();
  auto start = ParseLogTime(start_raw, now - std::chrono::hours(1), false, now, deps.logger);
  if (!start) return Fail(std::move(start).error());
  start_ = *start;
  if (!follow) {
    auto end = ParseLogTime(end_raw, now, true, now, deps.logger);
    if (!end) return Fail(std::move(end).error());
    end_ = *end;
    if (end_ < start_) {
      return Fail(errors::NewInvalidArgumentError(Error("end time must be after start time")));
    }
  }
  return Ok();
}

Result<LogsImpl::Batch> LogsImpl::GetLogBatch(const LogReadDeps& deps) {
  Timestamp window_start = start_;
  Timestamp window_end = end_;
  bool forward = false;
  if (follow) {
    window_end = deps.now();
    if (have_last_) {
      window_start = past_last_ ? last_log_time_ + nanoseconds(1) : last_log_time_;
      forward = true;
    }
  }

  auto token = Token(deps);
  if (!token) return Fail(std::move(token).error());
  if (deps.user_agent_error) {
    deps.logger.Debug("build user agent", {{"error", *deps.user_agent_error}});
  }

  const std::string url = QueryRangeURL(LogReadHost(id, deps.settings), parent_id,
                                        {.selector = StreamSelector(bucket, label, id),
                                         .limit = limit,
                                         .start = window_start,
                                         .end = window_end,
                                         .forward = forward});
  http::Request request;
  request.method = "GET";
  request.url = url;
  request.headers = {{"Authorization", "Bearer " + *token}, {"User-Agent", deps.user_agent}};
  auto [bounded, cancel] =
      deps.ctx.WithTimeout(std::chrono::duration_cast<vosdk::conn::CallContext::Clock::duration>(
          deps.settings.request_timeout));
  request.context = std::move(bounded);

  auto response = deps.transport->RoundTrip(request);
  if (!response) {
    return Fail(errors::NewExtraCallError(Error::Wrap("failed to send request", response.error())));
  }
  const std::string status = StatusLine(response->status);
  deps.logger.Debug("logs response", {{"status", status},
                                      {"body_size", static_cast<int64_t>(response->body.size())}});

  Batch batch;
  batch.more = follow;
  if (response->status == 404) {
    deps.logger.Debug("got 404 from logs endpoint, assuming logs are pending or empty");
    return batch;
  }
  if (response->status != 200) {
    return Fail(errors::NewExtraCallError(
        Error("failed to get logs: status - " + status + ", body - " + response->body)));
  }
  auto entries = LogsFromJSON(response->body);
  if (!entries) {
    return Fail(errors::NewInternalError(Error::Wrap("failed to parse logs", entries.error())));
  }

  // Leave out what this reading printed before: the lines at the instant the page starts
  // from that were returned already (each text as often as it was), and anything earlier.
  const bool from_last = forward && !past_last_;
  std::map<std::string, int, std::less<>> repeats =
      from_last ? seen_at_last_ : decltype(seen_at_last_){};
  for (LogEntry& entry : *entries) {
    if (entry.timestamp < window_start) continue;
    if (from_last && entry.timestamp == last_log_time_) {
      auto it = repeats.find(entry.message);
      if (it != repeats.end() && it->second > 0) {
        --it->second;
        continue;
      }
    }
    batch.entries.push_back(std::move(entry));
  }

  if (!batch.entries.empty()) {
    const Timestamp newest = batch.entries.back().timestamp;
    if (!(from_last && newest == last_log_time_)) {
      last_log_time_ = newest;
      seen_at_last_.clear();
      past_last_ = false;
    }
    have_last_ = true;
    for (const LogEntry& entry : batch.entries) {
      if (entry.timestamp == newest) ++seen_at_last_[entry.message];
    }
  }

  const bool page_full = follow && limit > 0 && static_cast<int64_t>(entries->size()) >= limit;
  if (page_full && batch.entries.empty()) {
    // The same page again: asking once more would repeat it for ever.
    if (from_last) {
      deps.logger.Debug("full page of lines already printed, reading on after their time",
                        {{"time", last_log_time_}});
      past_last_ = true;
      batch.full = true;
    }
  } else {
    batch.full = page_full;
  }
  return batch;
}

Status LogsImpl::Run(const LogReadDeps& deps) {
  if (writer == nullptr) writer = deps.out != nullptr ? deps.out : &std::cout;
  for (;;) {
    auto batch = GetLogBatch(deps);
    if (!batch) return Fail(std::move(batch).error());
    PrintLogs(batch->entries, *writer, print_timestamp, deps.to_terminal);
    // Following, what was read shows at once, also when the output is a pipe; an output
    // that takes nothing more ends the reading instead of polling on.
    writer->flush();
    if (!*writer) return Fail(errors::NewInternalError(OutputWriteFailure(*writer)));
    if (!batch->more) return Ok();
    if (batch->full) continue;
    if (until) {
      auto stop = until(deps.ctx);
      if (!stop) return Fail(std::move(stop).error());
      if (*stop) return Ok();
    }
    if (!deps.sleep(deps.ctx, deps.settings.poll_interval)) {
      Status cause = deps.ctx.Err();
      return cause ? Fail(vosdk::conn::ContextCanceled()) : cause;
    }
  }
}

}  // namespace quorix::cli::msp
