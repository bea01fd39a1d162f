#include "cli/commands/logging/logs/print.h"

#include <fmt/format.h>

#include <ostream>

#include "cli/commands/logging/o11y/checks.h"
#include "cli/output/json_writer.h"
#include "cli/output/output.h"
#include "cli/output/tablewriter/table.h"
#include "cli/output/tree_builder.h"
#include "cli/output/yaml_writer.h"
#include "cli/runtime/deps/deps.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/globals/global_options.h"
#include "cli/terminal/console.h"

namespace quorix::cli::logs {

namespace lokiapi = ::o11y::lokiapi;
namespace logssdk = ::o11y::logssdk;
using namespace std::chrono_literals;

namespace {

// The JSON shape of an entry, to any writer.
void WriteEntry(const logssdk::Entry& e, const o11y::Zone& zone, io::ValueSink& sink) {
  const bool labels = e.labels && !e.labels->empty();
  sink.BeginObject(labels ? 4 : 3);
  sink.Key("timestamp");
  sink.String(o11y::FormatRFC3339Nano(e.time, zone));
  sink.Key("message");
  sink.String(e.message);
  sink.Key("level");
  sink.String(e.level);
  if (labels) {
    sink.Key("labels");
    sink.BeginObject(e.labels->size());
    for (const auto& [k, v] : *e.labels) {
      sink.Key(k);
      sink.String(v);
    }
    sink.EndObject();
  }
  sink.EndObject();
}

// The entry's document in `form`; none when it cannot be formatted.
std::optional<std::string> FormatEntry(const logssdk::Entry& e, std::string_view form,
                                       const o11y::Zone& zone) {
  std::string out;
  if (form == io::kFormatJSON) {
    io::JsonWriter writer(&out, 0);
    WriteEntry(e, zone, writer);
    return out;
  }
  if (form == io::kFormatYAML) {
    io::YamlWriter writer(&out, 4);
    WriteEntry(e, zone, writer);
    return out;
  }
  io::TreeBuilder tree;
  WriteEntry(e, zone, tree);
  auto text = io::MarshalJSONPath(tree.Result(), Globals().format->JSONPath());
  if (!text) return std::nullopt;
  return *text;
}

// The columns of "table(a,b)" as written; empty for no list.
std::vector<std::string> TableColumns() {
  const std::string raw = Globals().format->String();
  const size_t open = raw.find('(');
  if (open == std::string::npos || raw.size() < open + 2) return {};
  const std::string inner = raw.substr(open + 1, raw.size() - open - 2);
  if (inner.empty()) return {};
  std::vector<std::string> columns;
  size_t start = 0;
  while (true) {
    const size_t comma = inner.find(',', start);
    columns.push_back(inner.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return columns;
}

constexpr std::string_view kLabelsPrefix = "labels.";

// The warning for the first column that cannot be shown; none when all can.
std::optional<std::string> ColumnProblem(const std::vector<std::string>& columns) {
  for (const std::string& c : columns) {
    if (c == "level" || c == "timestamp" || c == "message") continue;
    if (c.starts_with(kLabelsPrefix)) {
      const std::string_view name = std::string_view(c).substr(kLabelsPrefix.size());
      if (name.starts_with("*")) {
        return "\"*\" is not supported for labels, please use exact label names you want to see.";
      }
      if (!name.empty()) continue;
    }
    return fmt::format("Unsupported table field {}. Supported fields: {}, {}, {}, {}.", Quote(c),
                       Quote("level"), Quote("timestamp"), Quote("message"), Quote("labels.*"));
  }
  return std::nullopt;
}

void PrintTable(Command& cmd, const std::vector<logssdk::Entry>& entries, const o11y::Zone& zone) {
  std::vector<std::string> columns = TableColumns();
  if (columns.empty()) columns = {"level", "timestamp", "message"};
  if (auto problem = ColumnProblem(columns)) {
    io::PrintWarnCMD(cmd, *problem);
    return;
  }
  io::tablewriter::Table table(io::tablewriter::DefaultStyle());
  table.AppendHeader(columns);
  for (const logssdk::Entry& e : entries) {
    std::vector<std::string> row;
    row.reserve(columns.size());
    for (const std::string& c : columns) {
      if (c == "level") {
        row.push_back(e.level);
      } else if (c == "timestamp") {
        row.push_back(o11y::FormatDateTimeMillis(e.time, zone));
      } else if (c == "message") {
        row.push_back(e.message);
      } else {
        const std::string name = c.substr(kLabelsPrefix.size());
        std::string cell;
        if (e.labels) {
          if (auto it = e.labels->find(name); it != e.labels->end()) cell = it->second;
        }
        row.push_back(std::move(cell));
      }
    }
    table.AppendRow(std::move(row));
  }
  cmd.OutOrStdout() << table.Render() << "\n";
}

bool IsDocumentForm(std::string_view form) {
  return form == io::kFormatJSON || form == io::kFormatYAML || form == io::kFormatJSONPath;
}

std::vector<logssdk::FetchOption> FetchOptions(const BaseQuery& base, std::string_view query,
                                               int64_t limit, std::string direction) {
  return {logssdk::WithBaseQuery(base.selector), logssdk::WithQuery(std::string(query)),
          logssdk::WithLimit(limit), logssdk::WithDirection(std::move(direction)),
          logssdk::WithRetry(static_cast<int>(Globals().retries), 500ms, 3s)};
}

Error FetchFailure(const Command& cmd, const Error& e) {
  const logssdk::ErrorInfo info = logssdk::ExtractError(e);
  return ErrorInfoToError(cmd, info.message, info.trace_id);
}

}  // namespace

std::string OutputForm(Command& cmd) {
  const flags::Flag* format = cmd.Flags().Lookup("format");
  if (format != nullptr && format->Changed()) return Globals().format->Kind();
  return std::string(io::kFormatText);
}

void PrintFormattedLogs(Command& cmd, const std::vector<logssdk::Entry>& entries,
                        std::string_view form, const o11y::Zone& zone) {
  std::ostream& out = cmd.OutOrStdout();
  if (form == io::kFormatTable) {
    PrintTable(cmd, entries, zone);
  } else if (IsDocumentForm(form)) {
    for (const logssdk::Entry& e : entries) {
      if (auto text = FormatEntry(e, form, zone)) out << *text << "\n";
    }
  } else {
    const bool color = !io::NoColor();
    std::string lines;
    for (const logssdk::Entry& e : entries) {
      lines += logssdk::Mark(e.level, color);
      lines += " ";
      lines += o11y::FormatDateTimeMillis(e.time, zone);
      lines += " | ";
      lines += e.message;
      lines += "\n";
    }
    out << lines;
  }
  // A follow run ends by a signal; what was printed must already have left the process.
  out.flush();
}

Error ErrorInfoToError(const Command& cmd, std::string_view message, std::string_view trace_id) {
  return errors::NewInternalError(
      o11y::ErrorInfoToError(RunCallContext(cmd.GetContext()), message, trace_id));
}

Status Run(Command& cmd, lokiapi::Invoker& client, Params& params, std::string_view query,
           std::string_view resource_id, const FollowOptions& follow) {
  if (params.follow) return FollowLogs(cmd, client, params, query, resource_id, follow);
  return PrintLogs(cmd, client, params, query, resource_id);
}

Status PrintLogs(Command& cmd, lokiapi::Invoker& client, Params& params, std::string_view query,
                 std::string_view resource_id) {
  if (Status s = params.Init(); !s) return s;
  auto base = BuildBaseQuery(cmd, client, query, params.SelectedBucket(), resource_id);
  if (!base) return Fail(base.error());
  auto fetch = logssdk::NewFetchParams(
      &client, params.from_time, params.to_time,
      FetchOptions(*base, query, params.limit, params.forward ? "forward" : "backward"));
  if (!fetch) return Fail(errors::NewInternalError(fetch.error()));
  const std::string form = OutputForm(cmd);

  int64_t count = 0;
  Status fetched = logssdk::FetchStream(RunCallContext(cmd.GetContext()), *fetch,
                                        [&](std::vector<logssdk::Entry> entries) -> Status {
                                          PrintFormattedLogs(cmd, entries, form, params.location);
                                          count += static_cast<int64_t>(entries.size());
                                          return Ok();
                                        });
  if (!fetched) return Fail(FetchFailure(cmd, fetched.error()));

  if (form == io::kFormatJSON || form == io::kFormatYAML) return Ok();
  if (count > 0) {
    io::Println(cmd, fmt::format("Total: {}", count));
  } else if (!base->bucket.empty()) {
    io::Println(cmd, fmt::format("No logs found for the selected period in {} bucket",
                                 Quote(base->bucket)));
  } else {
    io::Println(cmd, "No logs found for the selected period");
  }
  return Ok();
}

Status FollowLogs(Command& cmd, lokiapi::Invoker& client, Params& params, std::string_view query,
                  std::string_view resource_id, const FollowOptions& options) {
  if (Status s = params.Init(); !s) return s;
  auto base = BuildBaseQuery(cmd, client, query, params.SelectedBucket(), resource_id);
  if (!base) return Fail(base.error());
  const std::string form = OutputForm(cmd);
  const vosdk::conn::CallContext ctx = RunCallContext(cmd.GetContext());

  // A context that ends is the normal way out; only a passed deadline is reported.
  auto ended = [&ctx]() -> Status {
    Status err = ctx.Err();
    if (!err && err.error().Is<vosdk::conn::ContextDeadlineExceededError>()) return err;
    return Ok();
  };

  Timestamp t = params.from_time;
  while (true) {
    if (ctx.Done()) return ended();
    const Timestamp now = options.now();
    if (t >= now) {
      if (!options.sleep(ctx, options.interval)) return ended();
      continue;
    }
    auto fetch = logssdk::NewFetchParams(&client, t, now,
                                         FetchOptions(*base, query, logssdk::kMaxLimit, "forward"));
    if (!fetch) return Fail(errors::NewInternalError(fetch.error()));
    std::optional<Timestamp> latest;
    Status fetched = logssdk::FetchStream(ctx, *fetch, [&](std::vector<logssdk::Entry> entries) {
      PrintFormattedLogs(cmd, entries, form, params.location);
      const Timestamp last = entries.back().time;
      if (!latest || last > *latest) latest = last;
      return Ok();
    });
    if (!fetched) {
      if (ctx.Done()) return ended();
      return Fail(FetchFailure(cmd, fetched.error()));
    }
    t = latest ? *latest + std::chrono::nanoseconds(1) : now;
    if (!options.sleep(ctx, options.interval)) return ended();
  }
}

}  // namespace quorix::cli::logs
