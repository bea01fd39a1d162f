#include "cli/commands/logging/logs/metrics.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/commands/logging/logs/client.h"
#include "cli/commands/logging/logs/print.h"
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

bool IsDocumentForm(std::string_view form) {
  return form == io::kFormatJSON || form == io::kFormatYAML || form == io::kFormatJSONPath;
}

bool IsSilentForm(std::string_view form) {
  return form == io::kFormatJSON || form == io::kFormatYAML;
}

void PrintTable(Command& cmd, std::vector<std::string> header,
                std::vector<std::vector<std::string>> rows) {
  io::tablewriter::Table table(io::tablewriter::DefaultStyle());
  table.AppendHeader(std::move(header));
  for (auto& row : rows) table.AppendRow(std::move(row));
  cmd.OutOrStdout() << table.Render() << "\n";
}

void PrintValuesFormatted(Command& cmd, const std::vector<std::string>& values,
                          std::string_view header, std::string_view form) {
  if (form == io::kFormatTable) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& v : values) rows.push_back({v});
    PrintTable(cmd, {std::string(header)}, std::move(rows));
    return;
  }
  if (IsDocumentForm(form)) {
    auto text = io::MarshalOutput(nlohmann::json(values), *Globals().format);
    if (text) cmd.OutOrStdout() << *text << "\n";
    return;
  }
  std::string lines;
  for (const std::string& v : values) lines += v + "\n";
  cmd.OutOrStdout() << lines;
}

// A failed label read: a plain error (exit code 1) with the API's message.
Error LabelFailure(const Command& cmd, const Error& e) {
  const logssdk::ErrorInfo info = logssdk::ExtractError(e);
  return o11y::ErrorInfoToError(RunCallContext(cmd.GetContext()), info.message, info.trace_id);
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

void PrintSamples(Command& cmd, const std::vector<ResolvedSample>& samples, std::string_view form,
                  const o11y::Zone& zone) {
  if (form == io::kFormatTable) {
    std::vector<std::vector<std::string>> rows;
    for (const ResolvedSample& s : samples) {
      const std::string ls = LabelsToMultilineString(s.labels.value_or(LabelMap{}));
      for (const lokiapi::FPoint& p : s.values)
        rows.push_back({ls, FormatTimestamp(zone, p.t), p.v});
    }
    PrintTable(cmd, {"labels", "timestamp", "value"}, std::move(rows));
    return;
  }
  if (IsDocumentForm(form)) {
    std::string out;
    if (form == io::kFormatJSON) {
      io::JsonWriter writer(&out, 0);
      WriteSeries(samples, zone, writer);
    } else if (form == io::kFormatYAML) {
      io::YamlWriter writer(&out, 4);
      WriteSeries(samples, zone, writer);
    } else {
      io::TreeBuilder tree;
      WriteSeries(samples, zone, tree);
      auto text = io::MarshalJSONPath(tree.Result(), Globals().format->JSONPath());
      if (!text) return;
      out = *text;
    }
    cmd.OutOrStdout() << out << "\n";
    return;
  }
  std::string lines;
  for (const ResolvedSample& s : samples) {
    if (s.labels && !s.labels->empty()) lines += s.ls + "\n";
    for (const lokiapi::FPoint& p : s.values) {
      lines += fmt::format("  {}  {}\n", FormatTimestamp(zone, p.t), p.v);
    }
  }
  cmd.OutOrStdout() << lines;
}

ResolvedSample Resolve(const lokiapi::OptLabelSet& set, std::vector<lokiapi::FPoint> values) {
  ResolvedSample s;
  if (set.IsSet()) s.labels = set.value;
  s.ls = LabelsToString(s.labels.value_or(LabelMap{}));
  s.values = std::move(values);
  return s;
}

Status PrintResponseData(Command& cmd, std::string_view step, std::string_view form,
                         const o11y::Zone& zone, const lokiapi::QueryResponseData& data) {
  if (data.IsMatrixResult()) {
    const auto& series = data.matrix_result.result.value_or(lokiapi::Matrix::value_type{});
    if (series.empty()) {
      io::Println(cmd, "No results");
      return Ok();
    }
    std::vector<ResolvedSample> samples;
    size_t points = 0;
    for (const lokiapi::Series& s : series) {
      samples.push_back(Resolve(s.metric, s.values.value_or(std::vector<lokiapi::FPoint>{})));
      points += samples.back().values.size();
    }
    PrintSamples(cmd, samples, form, zone);
    if (!IsSilentForm(form)) {
      std::string summary = fmt::format("Total: {} series, {} points", samples.size(), points);
      if (!step.empty()) summary += fmt::format(" (step: {})", step);
      io::Println(cmd, summary);
    }
    return Ok();
  }
  if (data.IsVectorResult()) {
    const auto& vector = data.vector_result.result.value_or(lokiapi::Vector::value_type{});
    if (vector.empty()) {
      io::Println(cmd, "No results");
      return Ok();
    }
    std::vector<ResolvedSample> samples;
    for (const lokiapi::Sample& s : vector) samples.push_back(Resolve(s.metric, {s.value}));
    PrintSamples(cmd, samples, form, zone);
    if (!IsSilentForm(form)) io::Println(cmd, fmt::format("Total: {} samples", samples.size()));
    return Ok();
  }
  if (data.IsScalarResult()) {
    PrintSamples(cmd, {Resolve(lokiapi::OptLabelSet(), {data.scalar_result.result})}, form, zone);
    return Ok();
  }
  if (data.IsStreamsResult()) {
    return Fail(errors::NewInternalError(
        Error("got log stream result; use 'logging query' for log queries, 'logging metrics' "
              "expects an aggregation function")));
  }
  return Fail(errors::NewInternalError(Error("unsupported result type")));
}

Status FinishMetrics(Command& cmd, const Result<lokiapi::QueryResponseHeaders>& got,
                     std::string_view step, std::string_view form, const o11y::Zone& zone) {
  if (!got) {
    const logssdk::ErrorInfo info = logssdk::ExtractError(got.error());
    return Fail(ErrorInfoToError(cmd, info.message, info.trace_id));
  }
  if (got->response.status != "success") {
    return Fail(errors::NewInternalError(
        Error(fmt::format("unexpected status: {}", got->response.status))));
  }
  return PrintResponseData(cmd, step, form, zone, got->response.data);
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

Status Labels(Command& cmd, lokiapi::Invoker& client, CommonParams& params,
              std::string_view query) {
  if (Status s = params.Init(); !s) return s;
  auto base = BuildBaseQuery(cmd, client, query, params.SelectedBucket(), "");
  if (!base) return Fail(base.error());
  lokiapi::LabelsParams p;
  p.start = FormatNano(params.from_time);
  p.end = FormatNano(params.to_time);
  if (!query.empty()) p.query = std::string(query);
  if (!base->selector.empty()) p.base_query = base->selector;
  auto got = client.Labels(RunCallContext(cmd.GetContext()), p);
  if (!got) return Fail(LabelFailure(cmd, got.error()));
  const auto names = got->response.data.value_or(std::vector<std::string>{});
  if (!names.empty()) {
    PrintValuesFormatted(cmd, names, "labels", OutputForm(cmd));
  } else if (!base->bucket.empty()) {
    io::Println(cmd, fmt::format("No labels found in {} bucket", Quote(base->bucket)));
  } else {
    io::Println(cmd, "No labels found");
  }
  return Ok();
}

Status LabelValues(Command& cmd, lokiapi::Invoker& client, std::string_view label,
                   CommonParams& params, std::string_view query) {
  if (Status s = params.Init(); !s) return s;
  auto base = BuildBaseQuery(cmd, client, query, params.SelectedBucket(), "");
  if (!base) return Fail(base.error());
  lokiapi::LabelValuesParams p;
  p.start = FormatNano(params.from_time);
  p.end = FormatNano(params.to_time);
  p.name = std::string(label);
  if (!query.empty()) p.query = std::string(query);
  if (!base->selector.empty()) p.base_query = base->selector;
  auto got = client.LabelValues(RunCallContext(cmd.GetContext()), p);
  if (!got) return Fail(LabelFailure(cmd, got.error()));
  PrintValuesFormatted(cmd, got->response.data.value_or(std::vector<std::string>{}), label,
                       OutputForm(cmd));
  return Ok();
}

Status RunMetrics(Command& cmd, MetricsParams& params, std::string_view query) {
  auto client = BuildClient(cmd, params.project_id);
  if (!client) return Fail(client.error());
  return Metrics(cmd, **client, params, query);
}

Status Metrics(Command& cmd, lokiapi::Invoker& client, MetricsParams& params,
               std::string_view query) {
  if (Status s = params.Init(); !s) return s;
  auto base = BuildBaseQuery(cmd, client, query, params.SelectedBucket(), "");
  if (!base) return Fail(base.error());
  const std::string form = OutputForm(cmd);
  const auto ctx = RunCallContext(cmd.GetContext());
  if (params.instant) {
    lokiapi::QueryParams p;
    p.query = std::string(query);
    if (!base->selector.empty()) p.base_query = base->selector;
    p.time = FormatNano(params.to_time);
    return FinishMetrics(cmd, client.Query(ctx, p), "", form, params.location);
  }
  const std::string step =
      !params.step.empty() ? params.step : DefaultStepText(params.from_time, params.to_time);
  lokiapi::QueryRangeParams p;
  p.start = FormatNano(params.from_time);
  p.end = FormatNano(params.to_time);
  p.query = std::string(query);
  if (!base->selector.empty()) p.base_query = base->selector;
  p.step = lokiapi::PrometheusDuration{step};
  return FinishMetrics(cmd, client.QueryRange(ctx, p), step, form, params.location);
}

}  // namespace quorix::cli::logs
