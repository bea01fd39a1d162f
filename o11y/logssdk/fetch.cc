#include "o11y/logssdk/fetch.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>
#include <unordered_set>

#include "base/term/paint.h"
#include "o11y/lokiapi/json_writer.h"

namespace o11y::logssdk {
namespace {

using quorix::Fail;
using quorix::Ok;
using std::chrono::nanoseconds;

int64_t Nanos(Timestamp t) { return t.time_since_epoch().count(); }

Level LevelOf(const std::optional<Labels>& labels) {
  if (labels) {
    auto it = labels->find("level");
    if (it != labels->end()) {
      const std::string& v = it->second;
      if (v == "info" || v == "warn" || v == "debug" || v == "error" || v == "fatal" ||
          v == "trace") {
        return v;
      }
    }
  }
  return "unknown";
}

// Labels in canonical text: names sorted, "name=value" joined by ",".
std::string SortedLabels(const std::optional<Labels>& labels) {
  std::string out;
  if (!labels) return out;
  for (const auto& [k, v] : *labels) {  // std::map is sorted by name
    if (!out.empty()) out += ',';
    out += k;
    out += '=';
    out += v;
  }
  return out;
}

struct DedupKey {
  int64_t nanos;
  std::string message;
  Level level;
  std::string labels;
  bool operator==(const DedupKey&) const = default;
};
struct DedupKeyHash {
  size_t operator()(const DedupKey& k) const {
    size_t h = std::hash<int64_t>()(k.nanos);
    h = h * 31 + std::hash<std::string>()(k.message);
    h = h * 31 + std::hash<std::string>()(k.level);
    h = h * 31 + std::hash<std::string>()(k.labels);
    return h;
  }
};

DedupKey KeyOf(const Entry& e) {
  return {Nanos(e.time), e.message, e.level, SortedLabels(e.labels)};
}

// The entries sharing the last entry's time, walking backwards from it.
std::vector<Entry> BoundaryEntries(const std::vector<Entry>& entries) {
  std::vector<Entry> out;
  if (entries.empty()) return out;
  int64_t last = Nanos(entries.back().time);
  for (auto it = entries.rbegin(); it != entries.rend() && Nanos(it->time) == last; ++it) {
    out.push_back(*it);
  }
  return out;
}

std::vector<Entry> RemoveDuplicates(const std::vector<Entry>& boundary, std::vector<Entry> page) {
  if (boundary.empty() || page.empty()) return page;
  int64_t t = Nanos(boundary.front().time);
  std::unordered_set<DedupKey, DedupKeyHash> seen;
  for (const Entry& e : boundary) seen.insert(KeyOf(e));
  std::vector<Entry> kept;
  kept.reserve(page.size());
  for (Entry& e : page) {
    if (Nanos(e.time) != t || !seen.contains(KeyOf(e))) kept.push_back(std::move(e));
  }
  return kept;
}

bool IsRetryable(const Error& e) {
  const auto* status = e.As<lokiapi::ErrorStatusCodeWithHeaders>();
  if (status == nullptr) return false;
  int c = status->status_code;
  return c == 429 || c == 502 || c == 503 || c == 504;
}

Result<lokiapi::Answer<lokiapi::QueryResponse>> QueryWithRetry(
    const CallContext& ctx, const FetchParams& p, const lokiapi::QueryRangeParams& req) {
  thread_local std::mt19937_64 rng(std::random_device{}());
  nanoseconds interval = p.retry_min_wait;
  for (int attempt = 0;; ++attempt) {
    Result<lokiapi::Answer<lokiapi::QueryResponse>> r = p.client->Call(ctx, req);
    if (r || !IsRetryable(r.error()) || attempt >= p.max_retries) return r;
    std::uniform_real_distribution<double> jitter(0.5, 1.5);
    auto wait =
        nanoseconds(static_cast<int64_t>(static_cast<double>(interval.count()) * jitter(rng)));
    if (!ctx.SleepFor(wait)) return Fail(ctx.Err().error());
    interval = nanoseconds(static_cast<int64_t>(static_cast<double>(interval.count()) * 1.5));
    if (interval >= p.retry_max_wait) interval = p.retry_max_wait;
  }
}

}  // namespace

bool IsForward(std::string_view direction) {
  return direction == "forward" || direction == "FORWARD";
}

FetchOption WithQuery(std::string query) {
  return [q = std::move(query)](FetchParams& p) { p.query = q; };
}
FetchOption WithBaseQuery(std::string selector) {
  return [s = std::move(selector)](FetchParams& p) { p.base_query = s; };
}
FetchOption WithLimit(int64_t limit) {
  return [limit](FetchParams& p) { p.limit = limit; };
}
FetchOption WithDirection(std::string direction) {
  return [d = std::move(direction)](FetchParams& p) { p.direction = d; };
}
FetchOption WithPageSize(int64_t page_size) {
  return [page_size](FetchParams& p) { p.page_size = page_size; };
}
FetchOption WithRetry(int max_retries, nanoseconds min_wait, nanoseconds max_wait) {
  return [=](FetchParams& p) {
    p.max_retries = max_retries;
    p.retry_min_wait = min_wait;
    p.retry_max_wait = max_wait;
  };
}

Result<FetchParams> NewFetchParams(lokiapi::Client* client, std::optional<Timestamp> start,
                                   std::optional<Timestamp> end,
                                   const std::vector<FetchOption>& options) {
  FetchParams p;
  p.client = client;
  for (const FetchOption& o : options) o(p);
  if (p.client == nullptr) return Fail("client is required");
  if (p.query.empty() && p.base_query.empty()) {
    return Fail("at least one of query or base_query is required");
  }
  if (!start) return Fail("start is required");
  if (!end) return Fail("end is required");
  p.start = *start;
  p.end = *end;
  if (!(p.start < p.end)) {
    return Fail(fmt::format("start ({}) must be before end ({})", quorix::FormatTimeText(p.start),
                            quorix::FormatTimeText(p.end)));
  }
  if (p.limit < 1) p.limit = 100;
  if (p.limit > kMaxLimit)
    return Fail(fmt::format("limit {} exceeds maximum {}", p.limit, kMaxLimit));
  if (p.page_size < 1 || p.page_size > 1000) p.page_size = 1000;
  if (p.max_retries < 0) p.max_retries = 0;
  return p;
}

Result<LogResult> ParseLogEntries(std::string_view direction,
                                  const lokiapi::QueryResponseData& data) {
  if (!data.IsStreamsResult()) {
    UnexpectedResultTypeError kind;
    kind.type = data.type;
    std::string text = fmt::format("expected streams result, got {}", data.type);
    return Fail(Error::Of(std::move(kind), std::move(text)));
  }
  LogResult out;
  bool any = false;
  const auto& streams = data.streams_result.result;
  if (streams) {
    for (const lokiapi::Stream& stream : *streams) {
      std::optional<Labels> labels;
      if (stream.stream.set) labels = stream.stream.value;
      Level level = LevelOf(labels);
      std::optional<Labels> entry_labels = labels;
      if (entry_labels) entry_labels->erase("level");
      if (!stream.values) continue;
      for (const lokiapi::LogEntry& v : *stream.values) {
        if (v.t > static_cast<uint64_t>(INT64_MAX)) {
          return Fail(fmt::format("timestamp {} exceeds max safe value", v.t));
        }
        Timestamp t{nanoseconds(static_cast<int64_t>(v.t))};
        out.entries.push_back({t, v.v, entry_labels, level});
        if (!any || t < out.oldest) out.oldest = t;
        if (!any || t > out.newest) out.newest = t;
        any = true;
      }
    }
  }
  bool forward = IsForward(direction);
  std::stable_sort(out.entries.begin(), out.entries.end(), [&](const Entry& a, const Entry& b) {
    return forward ? a.time < b.time : a.time > b.time;
  });
  return out;
}

namespace {

// Every entry at instant `t` that `seen` (entries already delivered at `t`) lacks, asked for
// with limits that double from twice `page_limit`, delivered as they come; adds them to `seen`.
Status FetchInstant(const CallContext& ctx, const FetchParams& p, lokiapi::QueryRangeParams req,
                    Timestamp t, int64_t page_limit, int64_t& delivered, std::vector<Entry>& seen,
                    const PageCallback& callback) {
  req.start = std::to_string(Nanos(t));
  req.end = std::to_string(Nanos(t));
  for (int64_t limit = 2 * page_limit;; limit *= 2) {
    if (ctx.Done()) return Fail(ctx.Err().error());
    const int64_t wanted = static_cast<int64_t>(seen.size()) + (p.limit - delivered);
    const int64_t asked = std::min(limit, wanted);
    req.limit = asked;
    auto at = [&](Error e) {
      return Fail(
          Error::Wrap(fmt::format("entries at {}", quorix::FormatTimeText(t)), std::move(e)));
    };
    Result<lokiapi::Answer<lokiapi::QueryResponse>> resp = QueryWithRetry(ctx, p, req);
    if (!resp) return at(resp.error());
    if (resp->response.status != "success") {
      return Fail(fmt::format("entries at {}: unexpected status {}", quorix::FormatTimeText(t),
                              quorix::Quote(resp->response.status)));
    }
    Result<LogResult> parsed = ParseLogEntries(p.direction, resp->response.data);
    if (!parsed) return at(parsed.error());
    const int64_t answered = static_cast<int64_t>(parsed->entries.size());
    std::vector<Entry> fresh = RemoveDuplicates(seen, std::move(parsed->entries));
    if (static_cast<int64_t>(fresh.size()) > p.limit - delivered) fresh.resize(p.limit - delivered);
    if (!fresh.empty()) {
      seen.insert(seen.end(), fresh.begin(), fresh.end());
      delivered += static_cast<int64_t>(fresh.size());
      if (Status s = callback(std::move(fresh)); !s) return s;
    }
    if (answered < asked || delivered >= p.limit || asked >= wanted) return Ok();
  }
}

}  // namespace

Status FetchStream(const CallContext& ctx, FetchParams p, const PageCallback& callback) {
  const int64_t page_budget = kMaxLimit / p.page_size;
  const bool forward = IsForward(p.direction);
  int64_t delivered = 0;
  Timestamp start = p.start;
  Timestamp end = p.end;
  std::vector<Entry> boundary;
  for (int64_t i = 0;; ++i) {
    if (i >= page_budget) return Ok();
    if (ctx.Done()) return Fail(ctx.Err().error());
    int64_t page_limit = std::min(p.page_size, p.limit - delivered);
    if (page_limit < 1) return Ok();

    lokiapi::QueryRangeParams req;
    req.start = std::to_string(Nanos(start));
    req.end = std::to_string(Nanos(end));
    req.limit = page_limit;
    req.direction = lokiapi::Direction{p.direction};
    if (!p.query.empty()) req.query = p.query;
    if (!p.base_query.empty()) req.base_query = p.base_query;
    auto page = [&](Error e) { return Fail(Error::Wrap(fmt::format("page {}", i), std::move(e))); };

    Result<lokiapi::Answer<lokiapi::QueryResponse>> resp = QueryWithRetry(ctx, p, req);
    if (!resp) return page(resp.error());
    if (resp->response.status != "success") {
      return Fail(
          fmt::format("page {}: unexpected status {}", i, quorix::Quote(resp->response.status)));
    }
    Result<LogResult> parsed = ParseLogEntries(p.direction, resp->response.data);
    if (!parsed) return page(parsed.error());
    if (parsed->entries.empty()) return Ok();

    std::vector<Entry> page_boundary = BoundaryEntries(parsed->entries);
    const bool one_instant = parsed->oldest == parsed->newest;
    const bool full = static_cast<int64_t>(parsed->entries.size()) >= page_limit;
    std::vector<Entry> fresh = i == 0 ? std::move(parsed->entries)
                                      : RemoveDuplicates(boundary, std::move(parsed->entries));
    bool any = !fresh.empty();
    if (any) {
      int64_t n = static_cast<int64_t>(fresh.size());
      if (Status s = callback(std::move(fresh)); !s) return s;
      delivered += n;
    }
    if (delivered >= p.limit) return Ok();
    if (any) {
      if (forward) {
        if (parsed->newest > start) start = parsed->newest;
      } else {
        if (parsed->oldest < end) end = parsed->oldest;
      }
      boundary = std::move(page_boundary);
      continue;
    }
    if (one_instant && full) {
      // A whole page of entries already seen, all of one instant: the server holds more
      // entries at that instant than a page, and stepping past it would lose the rest.
      // Ask for the instant alone with a larger limit until its answer is not full.
      Status s =
          FetchInstant(ctx, p, req, parsed->newest, page_limit, delivered, boundary, callback);
      if (!s) return s;
      if (delivered >= p.limit) return Ok();
    }
    if (forward) {
      Timestamp next = parsed->newest + nanoseconds(1);
      if (!(next > start)) return Ok();
      start = next;
    } else {
      Timestamp next = parsed->oldest - nanoseconds(1);
      if (!(next < end)) return Ok();
      end = next;
    }
  }
}

std::chrono::nanoseconds DefaultStep(Timestamp start, Timestamp end, int64_t points) {
  const nanoseconds kMin = std::chrono::milliseconds(2);
  nanoseconds d = end - start;
  if (d.count() <= 0 || points <= 0) return kMin;
  nanoseconds step = d / points;
  return step < kMin ? kMin : step;
}

namespace {

// The answer's "Trace-Id", else its "X-Trace-Id".
template <typename Answer>
std::string TraceID(const Answer& a) {
  return a.trace_id.set ? a.trace_id.value : a.x_trace_id.Or("");
}

ErrorInfo ExtractErrorText(const Error& error) {
  if (const auto* e = error.As<lokiapi::ErrorStatusCodeWithHeaders>()) {
    return {e->status_code, e->response, TraceID(*e)};
  }
  if (const auto* e = error.As<lokiapi::DecodeBodyError>()) {
    std::string_view body = e->body;
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front())))
      body.remove_prefix(1);
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back())))
      body.remove_suffix(1);
    return {0, std::string(body), ""};
  }
  if (const auto* e = error.As<UnexpectedResultTypeError>()) {
    return {0, fmt::format("unexpected result type: {}", e->type), ""};
  }
  return {0, error.Message(), ""};
}

}  // namespace

ErrorInfo ExtractError(const Error& error) {
  ErrorInfo info = ExtractErrorText(error);
  // An error answer whose body could not be read still names the call by its headers.
  if (const auto* e = error.As<lokiapi::UnreadErrorAnswer>()) {
    info.status = e->status_code;
    info.trace_id = TraceID(*e);
  }
  return info;
}

std::string Mark(std::string_view level, bool color) {
  namespace sgr = quorix::term;
  // Grey for a level of no colour of its own.
  sgr::Style style = {sgr::BackgroundRgb(128, 128, 128), sgr::Params{sgr::kReset}};
  if (level == "info") style = {sgr::kGreenBackground};
  if (level == "warn") style = {sgr::kYellowBackground};
  if (level == "debug") style = {sgr::kBlueBackground};
  if (level == "error") style = {sgr::kRedBackground};
  if (level == "fatal") style = {sgr::kBrightRedBackground};
  if (level == "trace") style = {sgr::kCyanBackground};
  return sgr::Paint(color, " ", style);
}

std::string EntryJSON(const Entry& entry, std::string_view timestamp) {
  lokiapi::Writer w;
  w.ObjStart();
  w.FieldStart("timestamp");
  w.Str(timestamp);
  w.FieldStart("message");
  w.Str(entry.message);
  w.FieldStart("level");
  w.Str(entry.level);
  if (entry.labels && !entry.labels->empty()) {
    w.FieldStart("labels");
    w.ObjStart();
    for (const auto& [k, v] : *entry.labels) {
      w.FieldStart(k);
      w.Str(v);
    }
    w.ObjEnd();
  }
  w.ObjEnd();
  return w.Take();
}

std::string LabelSelector::String() const {
  std::string out = "{";
  for (size_t i = 0; i < matchers.size(); ++i) {
    if (i) out += ',';
    out += matchers[i].label + matchers[i].op + quorix::Quote(matchers[i].value);
  }
  out += '}';
  for (const LineFilter& f : line_filters) out += " " + f.op + " " + quorix::Quote(f.value);
  return out;
}

}  // namespace o11y::logssdk
