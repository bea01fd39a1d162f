#include "cli/commands/logging/logging_commands.h"

#include <nlohmann/json.hpp>

#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/common/logs/client.h"
#include "cli/commands/common/logs/metrics.h"
#include "cli/commands/common/logs/params.h"
#include "cli/commands/common/logs/print.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::custom::logging {
namespace {

struct PositionalArgument {
  std::string name;
  std::string usage;
};

std::string QueryUsage() {
  return "Filter log entries using LogQL syntax. \nFor more information see " +
         std::string(logs::kQueryLanguageDocs);
}

CommandAnnotations AnnotationsOf(const std::vector<PositionalArgument>& args) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PositionalArgument& a : args) list.push_back({{"name", a.name}, {"usage", a.usage}});
  CommandAnnotations annotations;
  annotations.Set(kPositionalArgs, Text(list.dump()));
  return annotations;
}

// The example text: every %[1]s of the format stands for a Markdown code fence.
std::string Example(std::string_view format) {
  std::string out;
  for (size_t i = 0; i < format.size();) {
    if (format.substr(i).starts_with("%[1]s")) {
      out += "```";
      i += 5;
    } else {
      out += format[i++];
    }
  }
  return out;
}

constexpr std::string_view kQueryExample = R"EX(
**Read error logs from a bucket**
%[1]s
$ {{ .CLIName }} logging query '{level="error"}' --bucket my-bucket
%[1]s

**Search for exact log messages in a bucket for the last 15 minutes**
%[1]s
$ {{ .CLIName }} logging query '{} |= "OOMKilled"' --bucket my-bucket --since 15m
%[1]s

**Stream errors with a specific service_name label value in real time**
%[1]s
$ {{ .CLIName }} logging query '{service_name="inference-gateway", level="error"}' --bucket my-bucket --follow
%[1]s

**Show a maximum of one thousand logs starting from the oldest for the specified time period in a table with pod and node columns**
%[1]s
$ {{ .CLIName }} logging query \
    --bucket my-bucket \
    --limit 1000 \
    --forward \
    --since 2d \
    --until 1d \
    --format "table(timestamp,level,message,labels.k8s_pod_name,labels.k8s_node_name)"
%[1]s
)EX";

constexpr std::string_view kMetricsExample = R"EX(
**Error rate**
%[1]s
$ {{ .CLIName }} logging metrics 'rate({level="error"}[15m])' --bucket my-bucket
%[1]s

**Top 5 pods by log volume over the last hour**
%[1]s
$ {{ .CLIName }} logging metrics 'topk(5, rate({}[5m])) by (k8s_pod_name)' --bucket my-bucket --since 1h
%[1]s

**Count log lines per level**
%[1]s
$ {{ .CLIName }} logging metrics 'sum by (level)(count_over_time({}[5m]))' --bucket my-bucket --step 5m
%[1]s

**Instant query: log count by level**
%[1]s
$ {{ .CLIName }} logging metrics 'sum by (level)(count_over_time({}[1h]))' --bucket my-bucket --instant
%[1]s

**Log count per pod as a table**
%[1]s
$ {{ .CLIName }} logging metrics 'sum by (k8s_pod_name)(count_over_time({}[5m]))' --bucket my-bucket --step 5m --format table
%[1]s
)EX";

// The builder's flags join the command's own when its flags are first needed; a name the
// command already has keeps its first definition.
void AttachFlags(Command& cmd, std::shared_ptr<flags::FlagSet> set) {
  cmd.AddFlagsBuilder([set = std::move(set)](Command& c) { c.Flags().AddFlagSet(*set); });
}

std::string ArgOr(Args args, size_t i) { return args.size() > i ? args[i] : std::string(); }

}  // namespace

CommandAnnotations CommandAnnotationsFor(bool with_label) {
  std::vector<PositionalArgument> args;
  if (with_label) args.push_back({"label", "Label name to list values for."});
  args.push_back({"query", QueryUsage()});
  return AnnotationsOf(args);
}

CommandAnnotations MetricsAnnotations() {
  return AnnotationsOf({{"query",
                         "LogQL metric query using aggregation functions (rate, count_over_time, "
                         "sum, topk, etc.).\nFor more information see " +
                             std::string(logs::kQueryLanguageDocs)}});
}

std::unique_ptr<Command> QueryCommand() {
  auto [params, flag_set] = logs::NewParams();
  auto cmd = std::make_unique<Command>("query [query]");
  cmd->SetShort(
      "Fetch log entries from your project. Supports filtering by time range and custom LogQL "
      "queries. Use --follow to stream live logs.");
  cmd->SetArgsValidator(MaximumNArgs(1));
  cmd->SetAnnotations(CommandAnnotationsFor(false));
  cmd->SetAnnotation(kApiCalls, "quorix.iam.v1.TokenExchangeService");
  cmd->SetExample(Text(Example(kQueryExample)));
  cmd->SetRun(RunWithDeps([params = params](CommandRun& c, Args args, const Deps& deps) -> Status {
    // The client first: a missing project is reported before a bad window.
    auto client = logs::BuildClient(deps, params->project_id);
    if (!client) return Fail(client.error());
    return logs::RunQuery({.params = *params,
                           .query = ArgOr(args, 0),
                           .output = logs::OutputOptionsOf(c, *deps.globals.format),
                           .retries = static_cast<int>(deps.globals.retries)},
                          logs::ReadDepsOf(c, *client));
  }));
  AttachFlags(*cmd, flag_set);
  params->RegisterCompletions(*cmd);
  return cmd;
}

std::unique_ptr<Command> MetricsCommand() {
  auto [params, flag_set] = logs::NewMetricsParams({logs::WithSince("24h")});
  auto cmd = std::make_unique<Command>("metrics <query>");
  cmd->SetShort(
      "Execute a LogQL metric query and display results as time series, vectors, or scalars.");
  cmd->SetArgsValidator(ExactArgs(1));
  cmd->SetAnnotations(MetricsAnnotations());
  cmd->SetAnnotation(kApiCalls, "quorix.iam.v1.TokenExchangeService");
  cmd->SetExample(Text(Example(kMetricsExample)));
  cmd->SetRun(RunWithDeps([params = params](CommandRun& c, Args args, const Deps& deps) -> Status {
    auto client = logs::BuildClient(deps, params->project_id);
    if (!client) return Fail(client.error());
    return logs::RunMetrics({.params = *params,
                             .query = args[0],
                             .output = logs::OutputOptionsOf(c, *deps.globals.format)},
                            logs::ReadDepsOf(c, *client));
  }));
  AttachFlags(*cmd, flag_set);
  params->RegisterCompletions(*cmd);
  return cmd;
}

std::unique_ptr<Command> LabelsCommand() {
  auto [params, flag_set] = logs::NewLabelsParams();
  auto cmd = std::make_unique<Command>("labels [query]");
  cmd->SetShort(
      "List log labels available for filtering. Use 'label-values' command to see the possible "
      "values for a specific label.");
  cmd->SetArgsValidator(MaximumNArgs(1));
  cmd->SetAnnotations(CommandAnnotationsFor(false));
  cmd->SetAnnotation(kApiCalls, "quorix.iam.v1.TokenExchangeService");
  cmd->SetRun(RunWithDeps([params = params](CommandRun& c, Args args, const Deps& deps) -> Status {
    auto client = logs::BuildClient(deps, params->project_id);
    if (!client) return Fail(client.error());
    return logs::RunLabels({.params = *params,
                            .query = ArgOr(args, 0),
                            .output = logs::OutputOptionsOf(c, *deps.globals.format)},
                           logs::ReadDepsOf(c, *client));
  }));
  AttachFlags(*cmd, flag_set);
  params->RegisterCompletions(*cmd);
  return cmd;
}

std::unique_ptr<Command> LabelValuesCommand() {
  auto [params, flag_set] = logs::NewLabelsParams();
  auto cmd = std::make_unique<Command>("label-values <label> [query]");
  cmd->SetShort(
      "List all possible values for a specific log label. Useful for discovering filter values "
      "before building a query expression for logs.");
  cmd->SetArgsValidator(RangeArgs(1, 2));
  cmd->SetAnnotations(CommandAnnotationsFor(true));
  cmd->SetAnnotation(kApiCalls, "quorix.iam.v1.TokenExchangeService");
  cmd->SetRun(RunWithDeps([params = params](CommandRun& c, Args args, const Deps& deps) -> Status {
    auto client = logs::BuildClient(deps, params->project_id);
    if (!client) return Fail(client.error());
    return logs::RunLabelValues({.params = *params,
                                 .label = args[0],
                                 .query = ArgOr(args, 1),
                                 .output = logs::OutputOptionsOf(c, *deps.globals.format)},
                                logs::ReadDepsOf(c, *client));
  }));
  AttachFlags(*cmd, flag_set);
  params->RegisterCompletions(*cmd);
  return cmd;
}

void AddCustomCommands(Command& logging) {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(QueryCommand());
  commands.push_back(MetricsCommand());
  commands.push_back(LabelsCommand());
  commands.push_back(LabelValuesCommand());
  logging.AddCommands(std::move(commands));
}

Status AddToRoot(Command& root) {
  for (const auto& child : root.Commands()) {
    if (child->Name() == "logging") {
      AddCustomCommands(*child);
      return Ok();
    }
  }
  return Fail(errors::NewInternalError(Error("no logging group to add the logging commands to")));
}

}  // namespace quorix::cli::custom::logging
