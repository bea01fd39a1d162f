#include "cli/commands/common/logs/print.h"

#include <fmt/format.h>

#include <ostream>

#include "base/fs/whole_read.h"
#include "base/quote.h"
#include "cli/commands/common/o11y/checks.h"
#include "cli/core/output_failure.h"
#include "cli/core/styling.h"
#include "cli/output/json_writer.h"
#include "cli/output/output.h"
#include "cli/output/tablewriter/table.h"
#include "cli/output/tree_builder.h"
#include "cli/output/yaml_writer.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/textsafe/keep_colour.h"
#include "cli/terminal/console.h"
#include "vosdk/conn/proxy.h"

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
std::optional<std::string> FormatEntry(const logssdk::Entry& e, const OutputOptions& output,
                                       const o11y::Zone& zone) {
  const std::string_view form = output.form;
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
  auto text = io::MarshalJSONPath(tree.Result(), output.format.JSONPath());
  if (!text) return std::nullopt;
  return output.format.ToTerminal() ? EscapeControls(*text) : *text;
}

// The columns of "table(a,b)" as written; empty for no list.
std::vector<std::string> TableColumns(const io::OutputFormat& format) {
  const std::string raw = format.String();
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

void PrintTable(const ReadDeps& deps, const io::OutputFormat& format,
                const std::vector<logssdk::Entry>& entries, const o11y::Zone& zone) {
  std::vector<std::string> columns = TableColumns(format);
  if (columns.empty()) columns = {"level", "timestamp", "message"};
  if (auto problem = ColumnProblem(columns)) {
    io::PrintWarn(*deps.io.err, deps.styling, *problem);
    return;
  }
  // On a terminal the service's texts show their controls as text; a colour would
  // mislead the table's widths, so none is kept.
  const bool escape = format.ToTerminal();
  const auto shown = [escape](const std::string& text) {
    return escape ? EscapeControls(text) : text;
  };
  io::tablewriter::Table table(io::tablewriter::DefaultStyle());
  table.AppendHeader(columns);
  for (const logssdk::Entry& e : entries) {
    std::vector<std::string> row;
    row.reserve(columns.size());
    for (const std::string& c : columns) {
      if (c == "level") {
        row.push_back(shown(e.level));
      } else if (c == "timestamp") {
        row.push_back(o11y::FormatDateTimeMillis(e.time, zone));
      } else if (c == "message") {
        row.push_back(shown(e.message));
      } else {
        const std::string name = c.substr(kLabelsPrefix.size());
        std::string cell;
        if (e.labels) {
          if (auto it = e.labels->find(name); it != e.labels->end()) cell = it->second;
        }
        row.push_back(shown(cell));
      }
    }
    table.AppendRow(std::move(row));
  }
  *deps.io.out << table.Render() << "\n";
}

std::vector<logssdk::FetchOption> FetchOptions(const BaseQuery& base, const QueryOptions& o,
                                               int64_t limit, std::string direction) {
  return {logssdk::WithBaseQuery(base.selector), logssdk::WithQuery(o.query),
          logssdk::WithLimit(limit), logssdk::WithDirection(std::move(direction)),
          logssdk::WithRetry(o.retries, 500ms, 3s)};
}

Error FetchFailure(const ReadDeps& deps, const Error& e) {
  // A proxy variable that names no http proxy is the user's input, as for the API calls,
  // whichever request met it first; the service has no part in it. So are roots the roots
  // rule refuses (vosdk/conn/trusted_roots.h).
  if (e.Is<vosdk::conn::ProxySettingError>() || e.Is<quorix::fs::UnfitFileError>()) return e;
  const logssdk::ErrorInfo info = logssdk::ExtractError(e);
  return ErrorInfoToError(deps.ctx, info.message, info.trace_id);
}

Status PrintLogs(const QueryOptions& o, const Params& params, const BaseQuery& base,
                 const ReadDeps& deps) {
  auto fetch = logssdk::NewFetchParams(
      deps.client.get(), params.from_time, params.to_time,
      FetchOptions(base, o, params.limit, params.forward ? "forward" : "backward"));
  if (!fetch) return Fail(errors::NewInternalError(fetch.error()));

  int64_t count = 0;
  // A page that could not be printed ends the reading: no later page would be.
  Status printed = Ok();
  Status fetched =
      logssdk::FetchStream(deps.ctx, *fetch, [&](std::vector<logssdk::Entry> entries) -> Status {
        printed = PrintFormattedLogs(deps, o.output, entries, params.location);
        count += static_cast<int64_t>(entries.size());
        return printed;
      });
  if (!printed) return printed;
  if (!fetched) return Fail(FetchFailure(deps, fetched.error()));

  const std::string& form = o.output.form;
  if (form == io::kFormatJSON || form == io::kFormatYAML) return Ok();
  if (count > 0) {
    (void)io::WriterPrintln(*deps.io.out, fmt::format("Total: {}", count));
  } else if (!base.bucket.empty()) {
    (void)io::WriterPrintln(
        *deps.io.out,
        fmt::format("No logs found for the selected period in {} bucket", Quote(base.bucket)));
  } else {
    (void)io::WriterPrintln(*deps.io.out, "No logs found for the selected period");
  }
  return Ok();
}

Status FollowLogs(const QueryOptions& o, const Params& params, const BaseQuery& base,
                  const ReadDeps& deps) {
  const vosdk::conn::CallContext& ctx = deps.ctx;

  // A context that ends is the normal way out; only a passed deadline is reported.
  auto ended = [&ctx]() -> Status {
    Status err = ctx.Err();
    if (!err && err.error().Is<vosdk::conn::ContextDeadlineExceededError>()) return err;
    return Ok();
  };

  Timestamp t = params.from_time;
  while (true) {
    if (ctx.Done()) return ended();
    const Timestamp now = deps.io.now();
    if (t >= now) {
      if (!deps.sleep(ctx, o.follow_interval)) return ended();
      continue;
    }
    auto fetch = logssdk::NewFetchParams(deps.client.get(), t, now,
                                         FetchOptions(base, o, logssdk::kMaxLimit, "forward"));
    if (!fetch) return Fail(errors::NewInternalError(fetch.error()));
    std::optional<Timestamp> latest;
    // Following on after a failed write would only poll for nothing to show.
    Status printed = Ok();
    Status fetched = logssdk::FetchStream(ctx, *fetch, [&](std::vector<logssdk::Entry> entries) {
      printed = PrintFormattedLogs(deps, o.output, entries, params.location);
      const Timestamp last = entries.back().time;
      if (!latest || last > *latest) latest = last;
      return printed;
    });
    if (!printed) return printed;
    if (!fetched) {
      if (ctx.Done()) return ended();
      return Fail(FetchFailure(deps, fetched.error()));
    }
    t = latest ? *latest + std::chrono::nanoseconds(1) : now;
    if (!deps.sleep(ctx, o.follow_interval)) return ended();
  }
}

}  // namespace

bool IsDocumentForm(std::string_view form) {
  return form == io::kFormatJSON || form == io::kFormatYAML || form == io::kFormatJSONPath;
}

Status PrintFormattedLogs(const ReadDeps& deps, const OutputOptions& output,
                          const std::vector<logssdk::Entry>& entries, const o11y::Zone& zone) {
  std::ostream& out = *deps.io.out;
  if (output.form == io::kFormatTable) {
    PrintTable(deps, output.format, entries, zone);
  } else if (IsDocumentForm(output.form)) {
    for (const logssdk::Entry& e : entries) {
      if (auto text = FormatEntry(e, output, zone)) out << *text << "\n";
    }
  } else {
    const bool color = deps.styling.On(term::Text::kOutput, term::Stream::kStdout);
    // A pipe gets the lines as the service sent them; a terminal shows their controls as
    // text but for the application's own colours.
    const bool escape = output.format.ToTerminal();
    std::string lines;
    for (const logssdk::Entry& e : entries) {
      lines += logssdk::Mark(e.level, color);
      lines += " ";
      lines += o11y::FormatDateTimeMillis(e.time, zone);
      lines += " | ";
      lines += escape ? textsafe::EscapeControlsKeepingColour(e.message) : e.message;
      lines += "\n";
    }
    out << lines;
  }
  // A follow run ends by a signal; what was printed must already have left the process.
  out.flush();
  if (!out) return Fail(errors::NewInternalError(OutputWriteFailure(out)));
  return Ok();
}

Error ErrorInfoToError(const vosdk::conn::CallContext& ctx, std::string_view message,
                       std::string_view trace_id) {
  return errors::NewInternalError(o11y::ErrorInfoToError(ctx, message, trace_id));
}

Status RunQuery(const QueryOptions& options, const ReadDeps& deps) {
  // The flags are the caller's; the window resolved here belongs to this run.
  Params params = options.params;
  if (Status s = params.Init(deps.io.now()); !s) return s;
  auto base = BuildBaseQuery(deps, options.query, params.SelectedBucket(), options.resource_id);
  if (!base) return Fail(base.error());
  if (params.follow) return FollowLogs(options, params, *base, deps);
  return PrintLogs(options, params, *base, deps);
}

}  // namespace quorix::cli::logs
