#include "cli/commands/common/logs/metrics.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/quote.h"
#include "cli/commands/common/logs/print.h"
#include "cli/commands/common/o11y/checks.h"
#include "cli/output/json_writer.h"
#include "cli/output/output.h"
#include "cli/output/tablewriter/table.h"
#include "cli/output/tree_builder.h"
#include "cli/output/yaml_writer.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "o11y/logssdk/fetch.h"

namespace quorix::cli::logs {

namespace lokiapi = ::o11y::lokiapi;
namespace logssdk = ::o11y::logssdk;
using LabelMap = std::map<std::string, std::string>;

namespace {

struct ResolvedSample {
  std::optional<LabelMap> labels;
  std::string ls;
  std::vector<lokiapi::FPoint> values;
};

std::string FormatNano(Timestamp t) { return std::to_string(t.time_since_epoch().count()); }

bool IsSilentForm(std::string_view form) {
  return form == io::kFormatJSON || form == io::kFormatYAML;
}

void PrintTable(std::ostream& out, std::vector<std::string> header,
                std::vector<std::vector<std::string>> rows) {
  io::tablewriter::Table table(io::tablewriter::DefaultStyle());
  table.AppendHeader(std::move(header));
  for (auto& row : rows) table.AppendRow(std::move(row));
  out << table.Render() << "\n";
}

// The names or values of labels, which the service sends: a terminal shows their controls
// as text, a pipe gets them as they are.
void PrintValuesFormatted(std::ostream& out, const std::vector<std::string>& values,
                          std::string_view header, const OutputOptions& output) {
  const bool escape = output.format.ToTerminal();
  if (output.form == io::kFormatTable) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& v : values) rows.push_back({escape ? EscapeControls(v) : v});
    PrintTable(out, {escape ? EscapeControls(header) : std::string(header)}, std::move(rows));
    return;
  }
  if (IsDocumentForm(output.form)) {
    auto text = io::MarshalOutput(nlohmann::json(values), output.format);
    if (text) out << *text << "\n";
    return;
  }
  std::string lines;
  for (const std::string& v : values) {
    // One a line: on a terminal a line break in one stays on its line.
    lines += escape ? EscapeControlsInLine(v) : v;
    lines += "\n";
  }
  out << lines;
}

// A failed label read: a plain error (exit code 1) with the API's message.
Error LabelFailure(const ReadDeps& deps, const Error& e) {
  const logssdk::ErrorInfo info = logssdk::ExtractError(e);
  return o11y::ErrorInfoToError(deps.ctx, info.message, info.trace_id);
}

void Println(const ReadDeps& deps, std::string_view text) {
  (void)io::WriterPrintln(*deps.io.out, text);
}

void WriteSeries(const std::vector<ResolvedSample>& samples, const o11y::Zone& zone,
                 io::ValueSink& sink) {
  sink.BeginArray(samples.size());
  for (const ResolvedSample& s : samples) {
    const bool labels = s.labels && !s.labels->empty();
    sink.BeginObject(labels ? 2 : 1);
    if (labels) {
      sink.Key("labels");
      sink.BeginObject(s.labels->size());
      for (const auto& [k, v] : *s.labels) {
        sink.Key(k);
        sink.String(v);
      }
      sink.EndObject();
    }
    sink.Key("values");
    sink.BeginArray(s.values.size());
    for (const lokiapi::FPoint& p : s.values) {
      sink.BeginObject(2);
      sink.Key("timestamp");
      sink.String(FormatTimestamp(zone, p.t));
      sink.Key("value");
      sink.String(p.v);
      sink.EndObject();
    }
    sink.EndArray();
    sink.EndObject();
  }
  sink.EndArray();
}

void PrintSamples(std::ostream& out, const std::vector<ResolvedSample>& samples,
                  const OutputOptions& output, const o11y::Zone& zone) {
  const std::string_view form = output.form;
  // A value is the service's text: a terminal shows its controls as text.
  const bool escape = output.format.ToTerminal();
  const auto shown = [escape](const std::string& v) { return escape ? EscapeControls(v) : v; };
  if (form == io::kFormatTable) {
    std::vector<std::vector<std::string>> rows;
    for (const ResolvedSample& s : samples) {
      const std::string ls = LabelsToMultilineString(s.labels.value_or(LabelMap{}));
      for (const lokiapi::FPoint& p : s.values)
        rows.push_back({ls, FormatTimestamp(zone, p.t), shown(p.v)});
    }
    PrintTable(out, {"labels", "timestamp", "value"}, std::move(rows));
    return;
  }
  if (IsDocumentForm(form)) {
    std::string doc;
    if (form == io::kFormatJSON) {
      io::JsonWriter writer(&doc, 0);
      WriteSeries(samples, zone, writer);
    } else if (form == io::kFormatYAML) {
      io::YamlWriter writer(&doc, 4);
      WriteSeries(samples, zone, writer);
    } else {
      io::TreeBuilder tree;
      WriteSeries(samples, zone, tree);
      auto text = io::MarshalJSONPath(tree.Result(), output.format.JSONPath());
      if (!text) return;
      doc = shown(*text);
    }
    out << doc << "\n";
    return;
  }
  std::string lines;
  for (const ResolvedSample& s : samples) {
    if (s.labels && !s.labels->empty()) lines += s.ls + "\n";
    for (const lokiapi::FPoint& p : s.values) {
      lines += fmt::format("  {}  {}\n", FormatTimestamp(zone, p.t), shown(p.v));
    }
  }
  out << lines;
}

ResolvedSample Resolve(const lokiapi::OptLabelSet& set, std::vector<lokiapi::FPoint> values) {
  ResolvedSample s;
  if (set.IsSet()) s.labels = set.value;
  s.ls = LabelsToString(s.labels.value_or(LabelMap{}));
  s.values = std::move(values);
  return s;
}

Status PrintResponseData(const ReadDeps& deps, std::string_view step, const OutputOptions& output,
                         const o11y::Zone& zone, const lokiapi::QueryResponseData& data) {
  const std::string_view form = output.form;
  if (data.IsMatrixResult()) {
    const auto& series = data.matrix_result.result.value_or(lokiapi::Matrix::value_type{});
    if (series.empty()) {
      Println(deps, "No results");
      return Ok();
    }
    std::vector<ResolvedSample> samples;
    size_t points = 0;
    for (const lokiapi::Series& s : series) {
      samples.push_back(Resolve(s.metric, s.values.value_or(std::vector<lokiapi::FPoint>{})));
      points += samples.back().values.size();
    }
    PrintSamples(*deps.io.out, samples, output, zone);
    if (!IsSilentForm(form)) {
      std::string summary = fmt::format("Total: {} series, {} points", samples.size(), points);
      if (!step.empty()) summary += fmt::format(" (step: {})", step);
      Println(deps, summary);
    }
    return Ok();
  }
  if (data.IsVectorResult()) {
    const auto& vector = data.vector_result.result.value_or(lokiapi::Vector::value_type{});
    if (vector.empty()) {
      Println(deps, "No results");
      return Ok();
    }
    std::vector<ResolvedSample> samples;
    for (const lokiapi::Sample& s : vector) samples.push_back(Resolve(s.metric, {s.value}));
    PrintSamples(*deps.io.out, samples, output, zone);
    if (!IsSilentForm(form)) Println(deps, fmt::format("Total: {} samples", samples.size()));
    return Ok();
  }
  if (data.IsScalarResult()) {
    PrintSamples(*deps.io.out, {Resolve(lokiapi::OptLabelSet(), {data.scalar_result.result})},
                 output, zone);
    return Ok();
  }
  if (data.IsStreamsResult()) {
    return Fail(errors::NewInternalError(
        Error("got log stream result; use 'logging query' for log queries, 'logging metrics' "
              "expects an aggregation function")));
  }
  return Fail(errors::NewInternalError(Error("unsupported result type")));
}

Status FinishMetrics(const ReadDeps& deps,
                     const Result<lokiapi::Answer<lokiapi::QueryResponse>>& got,
                     std::string_view step, const OutputOptions& output, const o11y::Zone& zone) {
  if (!got) {
    const logssdk::ErrorInfo info = logssdk::ExtractError(got.error());
    return Fail(ErrorInfoToError(deps.ctx, info.message, info.trace_id));
  }
  if (got->response.status != "success") {
    return Fail(errors::NewInternalError(
        Error(fmt::format("unexpected status: {}", got->response.status))));
  }
  return PrintResponseData(deps, step, output, zone, got->response.data);
}

std::string QuoteLabel(const std::string& name, const std::string& value) {
  return name + "=" + Quote(value);
}

}  // namespace

std::string LabelsToString(const LabelMap& labels) {
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : labels) {
    if (!first) out += ", ";
    first = false;
    out += QuoteLabel(k, v);
  }
  return out + "}";
}

std::string LabelsToMultilineString(const LabelMap& labels) {
  if (labels.size() < 2) return LabelsToString(labels);
  std::string out = "{\n";
  size_t i = 0;
  for (const auto& [k, v] : labels) {
    out += "  " + QuoteLabel(k, v);
    if (++i < labels.size()) out += ",";
    out += "\n";
  }
  return out + "}";
}

std::string FormatTimestamp(const o11y::Zone& zone, double seconds) {
  double whole = 0;
  const double fraction = std::modf(seconds, &whole);
  const Timestamp t = Timestamp(std::chrono::seconds(static_cast<int64_t>(whole))) +
                      std::chrono::nanoseconds(static_cast<int64_t>(fraction * 1e9));
  return o11y::FormatDateTimeMillis(t, zone);
}

std::string DefaultStepText(Timestamp start, Timestamp end) {
  return FormatDuration(logssdk::DefaultStep(start, end, 100));
}

Status RunLabels(const LabelsOptions& options, const ReadDeps& deps) {
  CommonParams params = options.params;
  if (Status s = params.Init(deps.io.now()); !s) return s;
  auto base = BuildBaseQuery(deps, options.query, params.SelectedBucket(), "");
  if (!base) return Fail(base.error());
  lokiapi::LabelsParams p;
  p.start = FormatNano(params.from_time);
  p.end = FormatNano(params.to_time);
  if (!options.query.empty()) p.query = options.query;
  if (!base->selector.empty()) p.base_query = base->selector;
  auto got = deps.client->Call(deps.ctx, p);
  if (!got) return Fail(LabelFailure(deps, got.error()));
  const auto names = got->response.data.value_or(std::vector<std::string>{});
  if (!names.empty()) {
    PrintValuesFormatted(*deps.io.out, names, "labels", options.output);
  } else if (!base->bucket.empty()) {
    Println(deps, fmt::format("No labels found in {} bucket", Quote(base->bucket)));
  } else {
    Println(deps, "No labels found");
  }
  return Ok();
}

Status RunLabelValues(const LabelsOptions& options, const ReadDeps& deps) {
  CommonParams params = options.params;
  if (Status s = params.Init(deps.io.now()); !s) return s;
  auto base = BuildBaseQuery(deps, options.query, params.SelectedBucket(), "");
  if (!base) return Fail(base.error());
  lokiapi::LabelValuesParams p;
  p.start = FormatNano(params.from_time);
  p.end = FormatNano(params.to_time);
  p.name = options.label;
  if (!options.query.empty()) p.query = options.query;
  if (!base->selector.empty()) p.base_query = base->selector;
  auto got = deps.client->Call(deps.ctx, p);
  if (!got) return Fail(LabelFailure(deps, got.error()));
  PrintValuesFormatted(*deps.io.out, got->response.data.value_or(std::vector<std::string>{}),
                       options.label, options.output);
  return Ok();
}

Status RunMetrics(const MetricsOptions& options, const ReadDeps& deps) {
  MetricsParams params = options.params;
  if (Status s = params.Init(deps.io.now()); !s) return s;
  auto base = BuildBaseQuery(deps, options.query, params.SelectedBucket(), "");
  if (!base) return Fail(base.error());
  if (params.instant) {
    lokiapi::QueryParams p;
    p.query = options.query;
    if (!base->selector.empty()) p.base_query = base->selector;
    p.time = FormatNano(params.to_time);
    return FinishMetrics(deps, deps.client->Call(deps.ctx, p), "", options.output, params.location);
  }
  const std::string step =
      !params.step.empty() ? params.step : DefaultStepText(params.from_time, params.to_time);
  lokiapi::QueryRangeParams p;
  p.start = FormatNano(params.from_time);
  p.end = FormatNano(params.to_time);
  p.query = options.query;
  if (!base->selector.empty()) p.base_query = base->selector;
  p.step = lokiapi::PrometheusDuration{step};
  return FinishMetrics(deps, deps.client->Call(deps.ctx, p), step, options.output, params.location);
}

}  // namespace quorix::cli::logs
