#include "main/root_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <utility>

#include "base/text.h"
#include "cli/app/config/config.h"
#include "cli/app/deps/call_schema.h"
#include "cli/app/deps/deps.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"
#include "cli/core/completion_helpers.h"
#include "cli/core/deprecation.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/core/styling.h"
#include "cli/flags/builtin_values.h"
#include "cli/globals/global_options.h"
#include "cli/globals/run_globals.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/command_styling.h"

namespace quorix::entry {
namespace {

using cli::Args;
using cli::Command;
using cli::CommandRun;

// The usage texts that every start reads, as named arrays: a string literal lands where
// the link's merging of strings puts it (these, as literals, on four pages apart), and
// named data is placed with the rest of what start-up reads (main/startup_order.txt). The
// durations' defaults are written out, not formatted at every start; a test holds each text
// to its flag's default.
constexpr char kTimeoutUsage[] = "Set the timeout for the main request, default is 1m0s.";
constexpr char kAuthTimeoutUsage[] =
    "Set the timeout for the request including authentication process, default is 15m0s.";
constexpr char kPerRetryTimeoutUsage[] = "Set the timeout for each retry attempt, default is 20s.";
constexpr char kUnreachableTimeoutUsage[] =
    "Set how long an operation wait retries while the service cannot be reached, default is "
    "10m0s.";
constexpr char kRetriesUsage[] =
    "Set the number of retry attempts, 1 is disable retries, default is {}.";
constexpr char kFormatUsage[] = "Output format. Supported values: {}.";

// What the global flags are bound to, for one tree: the values a line's parse writes,
// --help among them (the framework shows help when it is set; nothing reads it here). A run
// reads none of them: once its flags are parsed it takes its own copy (RunDecisions).
struct GlobalFlagValues {
  cli::GlobalOptions options;
  cli::io::OutputFormat format;
  bool help = false;
  bool debug = false;
  bool color_switch = false;
};

// What one run's flags decided, in its own record: the options as its line set them and the
// run's record of them. The run's context holds it; the tree's values go on to the next parse.
struct RunDecisions {
  cli::GlobalOptions options;
  cli::io::OutputFormat format;
  cli::RunRecord run;
};

// The record `root`'s tree decides with --debug, --color and --no-progress at these values:
// the environment's answers as the root was made, no variable read again.
cli::RunRecord Decided(const Command& root, bool debug, bool color_switch, bool no_progress) {
  const cli::Context& ctx = root.TreeContext();
  cli::term::Styling styling = cli::RunRecordOf(ctx).styling;
  styling.color_switch = color_switch;
  styling.stdout_terminal = cli::io::IsTerminalIn(ctx, root.OutOrStdout());
  styling.stderr_terminal = cli::io::IsTerminalIn(ctx, root.ErrOrStderr());
  return {.no_progress = no_progress,
          .logger = cli::RunLogger([debug] { return cli::io::CreateDefaultLogger(debug); }),
          .styling = styling,
          .in = &root.InOrStdin(),
          .out = &root.OutOrStdout(),
          .err = &root.ErrOrStderr()};
}

// The run's context with what its flags decided, as `values` hold them now: its options and
// its record, the latter in the call context too, for the writers the calls reach.
cli::Context DecideRun(const Command& root, const GlobalFlagValues& values,
                       const cli::Context& run) {
  auto decided = std::make_shared<RunDecisions>(RunDecisions{
      .options = values.options,
      .format = values.format,
      .run = Decided(root, values.debug, values.color_switch, values.options.no_progress)});
  decided->options.format = &decided->format;
  const std::shared_ptr<const cli::RunRecord> record(decided, &decided->run);
  // The record first: the options are asked for far more often, and found a step sooner.
  cli::Context ctx = cli::WithRunRecord(run, record);
  ctx = cli::WithRunCallContext(ctx, cli::WithRunRecord(cli::RunCallContext(run), record));
  return cli::WithGlobals(ctx, std::shared_ptr<cli::GlobalOptions>(decided, &decided->options));
}

// The candidates of --format: the output formats, no file names.
cli::Completions FormatCompletions(Command&, Args, std::string_view) {
  cli::Completions c;
  for (std::string_view name : cli::io::OutputFormat::PossibleValuesSet())
    c.items.emplace_back(name);
  c.directive = cli::kShellCompDirectiveNoFileComp;
  return c;
}

}  // namespace

std::unique_ptr<Command> NewRootCommand(Environment env, cli::StandardTerminals terminals) {
  auto root = std::make_unique<Command>("quorix");
  // The run's record before its flags are parsed (help may be written then): the one read
  // of the styling's variables, the switch at its default.
  auto run = std::make_shared<cli::RunRecord>(cli::StartingRunRecord(env, terminals));
  // The terminals first: the environment, asked far more often, is found a step sooner.
  root->SetContext(cli::WithRunRecord(
      cli::WithEnvironment(cli::WithStandardTerminals(root->TreeContext(), terminals),
                           std::move(env)),
      std::move(run)));
  root->SetShort("Manage Quorix resources.");
  root->SetArgsValidator(cli::NoArgs);
  root->SetRun([](CommandRun& cmd, Args) { return cmd.Help(); });
  root->SetSilenceErrors(true);
  root->SetSilenceUsage(true);
  cli::CompletionOptions completion;
  completion.disable_descriptions = true;
  completion.hidden_default_cmd = true;
  root->SetCompletionOptions(completion);
  root->SetFlagErrorFunc(
      [](Command&, Error e) { return Error::Of(cli::errors::BadInputError{}, std::move(e)); });
  // A deprecated group's warning is a warning line like every other of the run.
  cli::SetWarningPrinter(
      [](const cli::CommandRun& run, std::string_view line) { cli::io::PrintWarnCMD(run, line); });
  return root;
}

cli::GlobalOptions& BindGlobalFlags(Command& root) {
  auto values = std::make_shared<GlobalFlagValues>();
  cli::GlobalOptions& g = values->options;
  cli::flags::FlagSet& f = root.PersistentFlags();
  f.BoolVar(&values->help, {"help", 'h'}, false, "Show this message.");
  f.BoolVar(&values->debug, "debug", false, "Enable debug logs.");
  f.BoolVar(&g.no_check_update, "no-check-update", false, "Suppress check for updates.");
  f.BoolVar(&g.no_progress, "no-progress", false, "Suppress progress indicators and spinners.");
  f.BoolVar(&g.insecure, "insecure", false, "Disable transport security.");
  f.BoolVar(&g.no_browser, "no-browser", false, "Do not open browser automatically on auth.");
  f.StringVar(&g.impersonate_service_account_id, {"impersonate-service-account-id", 'I'}, "",
              "Impersonate into the service account and use its token for a command");
  f.DurationVar(&g.timeout, "timeout", std::chrono::seconds(60), kTimeoutUsage);
  f.DurationVar(&g.auth_timeout, "auth-timeout", std::chrono::minutes(15), kAuthTimeoutUsage);
  f.DurationVar(&g.per_retry_timeout, "per-retry-timeout", std::chrono::seconds(20),
                kPerRetryTimeoutUsage);
  f.DurationVar(&g.operation_unreachable_timeout, "operation-unreachable-timeout",
                std::chrono::minutes(10), kUnreachableTimeoutUsage);
  f.Uint32Var(&g.retries, "retries", 3, fmt::format(kRetriesUsage, 3));
  f.StringVar(&g.config_path, {"config", 'c'}, "", "Provide path to config file.");
  f.StringVar(&g.profile, {"profile", 'p'}, "", "Set a profile for interacting with the cloud.");
  f.StringVar(&g.input_file, {"file", 'f'}, "",
              "Input file. For 'update' commands automatically set --full=true.");
  // The switch's default is the record's, as the root was made.
  f.BoolVar(&values->color_switch, "color",
            cli::RunRecordOf(root.TreeContext()).styling.color_switch, "Enable colored output.");
  // Each run decides its own of the values as its line left them. And what of the schema a
  // hand-written command's calls need, registered once its first thread is to start.
  root.SetFlagsParsed([values](const Command& cmd, const cli::Context& run) {
    if (auto calls = cmd.Annotation(cli::kApiCalls)) cli::DeferAnnotatedCalls(*calls);
    return DecideRun(cmd.Root(), *values, run);
  });
  g.format = &values->format;
  values->format.SetToTerminal(cli::io::IsTerminalIn(root.TreeContext(), std::cout));
  f.VarRef(values->format, "format",
           fmt::format(kFormatUsage, cli::io::OutputFormat::PossibleValues()));

  // The values reach what runs before a run decides its own (the walk's completions) through
  // the root's context, which keeps them as long as the tree lives.
  root.SetContext(
      cli::WithGlobals(root.TreeContext(), std::shared_ptr<cli::GlobalOptions>(values, &g)));

  cli::RegisterFileAutocompletion(root, "config");
  cli::RegisterFileAutocompletion(root, "file");
  auto register_completion = [&root](std::string_view name, cli::CompletionFunc fn) {
    if (Status s = root.RegisterFlagCompletionFunc(name, std::move(fn)); !s) {
      std::fprintf(stderr, "register flag completion for %s flag: %s\n", Quote(name).c_str(),
                   s.error().Message().c_str());
      std::exit(2);
    }
  };
  // A completion's candidates are its output: the run's debug lines stay out of them.
  register_completion("profile", cli::ProfilesArgsFunction([&g](Command&) {
                        return cli::config::ListProfiles(vosdk::conn::CallContext(),
                                                         cli::ReaderFlagsOf(g), log::Logger());
                      }));
  register_completion("format", FormatCompletions);
  return g;
}

cli::RunRecord DecideRunRecord(const Command& root) {
  return Decided(root, false, cli::RunRecordOf(root.TreeContext()).styling.color_switch, false);
}

}  // namespace quorix::entry
