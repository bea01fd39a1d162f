#include "main/entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/environment.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/errors/exit_code.h"
#include "cli/app/errors/report.h"
#include "cli/app/feedback/feedback.h"
#include "cli/app/selfupdate/offer.h"
#include "cli/app/warnings/process_warnings.h"
#include "cli/core/annotations.h"
#include "cli/core/execute.h"
#include "cli/core/flag_word.h"
#include "cli/core/line_run.h"
#include "cli/core/output_buffer.h"
#include "cli/core/output_failure.h"
#include "cli/core/process_args.h"
#include "cli/core/run_record.h"
#include "cli/core/template_funcs.h"
#include "cli/globals/global_options.h"
#include "cli/globals/run_globals.h"
#include "cli/operationwait/options.h"
#include "cli/output/output_format.h"
#include "cli/packages/root.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/runtime/aliasing/telemetry_path.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/runtime/grpc/headers/request_metadata.h"
#include "cli/runtime/unknowncommand/preflight.h"
#include "cli/usage/help.h"
#include "cli/usage/markdown_renderer.h"
#include "cli/usage/template_help.h"
#include "main/command_hooks.h"
#include "main/groups.h"
#include "main/root_command.h"
#include "main/stored/help_pages.h"
#include "main/stored/stored_help.h"
#include "main/stored/table_answer.h"
#include "main/stored/tree_table.h"
#include "main/tree_passes.h"
#include "vosdk/conn/grpc_log.h"
#include "vosdk/conn/lock_checks.h"
#include "vosdk/processenv/process_env.h"

#if defined(__SANITIZE_ADDRESS__)
// A sanitized build's programs report no leaks at exit: they keep their command tree to
// the end on purpose, and the tests that run them hand them an environment of their own.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace quorix::entry {
namespace {

using cli::Command;

// A fault of the built-in tree: the program cannot start.
[[noreturn]] void Abort(const Error& e) {
  std::fprintf(stderr, "%s\n", e.Message().c_str());
  std::fflush(stderr);
  std::exit(2);
}

// What the error report repeats of the command line, as far as it was parsed.
cli::errors::ReportFlags ReportFlagsOf(const cli::GlobalOptions& globals, cli::RunRecord run) {
  return {.profile = globals.profile,
          .config_path = globals.config_path,
          .env = ProcessEnvironment(),
          .run = std::move(run)};
}

// Whether `err` is a writer's failure of standard output, which the run's end reports.
bool StandardOutputFailed(const Error& err) {
  const cli::OutputBuffer* out = cli::OutputBufferOf(std::cout);
  return err.Is<cli::OutputWriteError>() && out != nullptr && out->Failure() != 0;
}

// What the run's warnings are read with: its dependencies, in the context the run ended with,
// and the flags it parsed.
cli::warnings::RunSources SourcesOf(const cli::GlobalOptions& globals,
                                    const cli::ExecuteResult& result) {
  cli::warnings::RunSources sources;
  sources.config_flag = globals.config_path;
  if (result.flags) sources.flags = &*result.flags;
  if (auto deps = cli::GetDepsFromContext(result.context)) {
    sources.logger = (*deps)->logger;
    sources.config = (*deps)->config;
  }
  return sources;
}

}  // namespace

namespace {

// What every run sets up once, whichever tree answers it.
void SetUpProcess(int argc, char** argv) {
  // The one place the program takes its environment: a run reads it from its RunIO, and
  // its children get it whole.
  SetProcessEnvironment(vosdk::processenv::Variables());
  cli::SetProcessArgs(argc, argv);
  vosdk::conn::TurnOffLockOrderChecks();
  // gRPC core's own lines are dropped until the first pre-run hands them to the run's
  // logger, so they show only under --debug and never ahead of the program's error.
  vosdk::conn::RouteGrpcLogs(log::Logger());
  // The protocol buffer library's, likewise: an answer that does not decode is told by the
  // program's error, the library's line is a debug record.
  vosdk::conn::RouteProtobufLogs(log::Logger());
  // The nine functions the help templates call, "sum" and "printJSON" among them, made
  // when a template first looks one up.
  cli::SetTemplateFuncSource(cli::usage::RegisterHelpTemplateFuncs);
  // The hand-written commands that the generated groups place among their own.
  RegisterPlacedCommands();
  cli::operationwait::SetBeforeWaitHook(
      [](const vosdk::conn::CallContext& ctx, const log::Logger& logger, std::ostream& writer) {
        cli::RunIO io = cli::ProcessIO(cli::RunRecordOf(ctx), ProcessEnvironment());
        io.err = &writer;
        cli::feedback::MaybePrint(ctx, logger, io);
      });
  cli::usage::SetMarkdownSource(cli::usage::HelpMarkdownPage);
}

// An alias keeps the help it was made with (AliasHelp): its target's help for the words
// after it, which the target's own help shows.
void InstallProgramHelp(Command& cmd) {
  if (!cmd.Annotation(cli::kAliasOf)) cli::usage::InstallHelp(cmd);
}

void RunPasses(Command& root) {
  startup::TreePassOptions passes;
  passes.hooks = [](Command&) { return NewDefaultHooks(); };
  passes.install_help = InstallProgramHelp;
  if (Status s = startup::RunTreePasses(root, passes); !s) Abort(s.error());
}

// The part of the live tree a run builds. The whole tree by default; a stand-alone
// command alone (the root, its global flags and that command: its subtree is the one the
// whole tree has, and the words after its name resolve only inside it); or, with `tops`,
// only the generated version groups below those top-level groups, with every
// hand-written group (they are cheap and join several groups).
struct TreeScope {
  const TreeGroup* alone = nullptr;
  std::vector<std::string_view> tops;
};

// The live tree of `scope`: the root, the generated groups, the hand-written commands and
// the passes.
std::unique_ptr<Command> AssembleTree(const TreeScope& scope, cli::StandardTerminals terminals,
                                      const TreeExtension& extend = {}) {
  std::unique_ptr<Command> root = NewRootCommand(ProcessEnvironment(), terminals);
  BindGlobalFlags(*root);
  if (scope.alone != nullptr) {
    if (Status s = AttachGroup(*scope.alone, *root); !s) Abort(s.error());
    RunPasses(*root);
    return root;
  }
  const std::span<const TreeGroup> groups = TreeGroups();
  // The commands each group that edits a package is handed as the package is built.
  std::vector<std::vector<cli::engine::BuiltCommand>> built(groups.size());
  std::vector<cli::generated::BuiltCommandsTo> receivers;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].edits.attach == nullptr) continue;
    receivers.push_back(
        {groups[i].edits.position,
         [&to = built[i]](const cli::engine::BuiltCommand& b) { to.push_back(b); }});
  }
  const auto keep = [&tops = scope.tops](std::string_view path) {
    if (tops.empty()) return true;
    const std::string_view top = path.substr(0, path.find(' '));
    return std::find(tops.begin(), tops.end(), top) != tops.end();
  };
  // Every group in the table's order, the stand-alone ones among them.
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].generated) {
      auto generated = cli::generated::BuildRegisteredRoot(keep, receivers);
      if (!generated) Abort(generated.error());
      root->AddCommands((*generated)->TakeCommands());
      continue;
    }
    if (Status s = AttachGroup(groups[i], *root, built[i]); !s) Abort(s.error());
  }
  if (extend) extend(*root);
  RunPasses(*root);
  return root;
}

// The top-level groups whose packages a command line under `name` needs, or none where it
// needs the whole tree: the commands that read all of it (the documentation, the
// assistant) and names the table does not hold.
std::vector<std::string_view> GroupsToBuild(const TreeTable& table, std::string_view name) {
  if (name == "docs" || name == "ambrel") return {};
  return TableGroupsFor(table, name);
}

const TreeGroup* StandAloneNamed(std::string_view name) {
  for (const TreeGroup& group : HandWrittenGroups()) {
    if (group.stand_alone && group.name == name) return &group;
  }
  return nullptr;
}

// The part of the live tree the command line needs; only with the table (its test checks
// that the whole tree holds each stand-alone command as it is built alone, and each
// group's commands as the tree of its packages has them). A help or completion line the
// table could not answer runs on the whole tree, and so does a line whose first word is a
// flag: which word then names the top-level command the global flags decide, and they are
// the tree's.
TreeScope ScopeFor(const TreeTable& table, const std::vector<std::string>& args) {
  if (table.empty() || args.empty() || cli::IsFlagWord(args[0]) || AsksForHelpOrCompletion(args))
    return {};
  if (const TreeGroup* command = StandAloneNamed(args[0])) return {.alone = command, .tops = {}};
  return {.tops = GroupsToBuild(table, args[0])};
}

// The root and the table's commands below it; the global flags are bound by the caller
// (a stored page needs none).
std::unique_ptr<Command> TableTree(const TreeTable& table, cli::StandardTerminals terminals) {
  std::unique_ptr<Command> root = NewRootCommand(ProcessEnvironment(), terminals);
  AttachTableTree(table, *root, InstallProgramHelp);
  return root;
}

// The end of every run: standard output written out and, where it runs over the
// program's OutputBuffer, a write of it that failed reported once, as "write output: <reason>",
// ending the run with its exit code (the internal error's, 5) unless the run failed already. A
// reader that closed its pipe is told nothing, as ever. The report is in the run's record.
int FinishOutput(int code, const cli::RunRecord& run) {
  std::cout.flush();
  const cli::OutputBuffer* out = cli::OutputBufferOf(std::cout);
  if (out == nullptr || out->Failure() == 0 || out->Closed()) return code;
  cli::errors::ReportFlags flags;
  flags.run = run;
  const int failed = cli::errors::ProcessError(
      nullptr, nullptr, cli::errors::NewInternalError(cli::OutputWriteFailure(std::cout)), flags);
  return code != 0 ? code : failed;
}

// Runs the line `line` that the tree of `root` walked: the run's call context, the
// command-line check, execution, the server warnings and the error report.
// The run's context, as the tree, is kept until the exit: freeing its line and what the run
// made would only cost time.
void KeepUntilExit(cli::Context run) { (void)new cli::Context(std::move(run)); }

int RunOn(Command& root, cli::ResolvedLine line) {
  // The run's call context: the response-header container first, then the trace identity.
  auto container = std::make_shared<cli::headers::Container>();
  vosdk::conn::CallContext run_ctx =
      cli::headers::ContextWithContainer(vosdk::conn::CallContext(), container);
  run_ctx = cli::headers::ContextWithTraceID(run_ctx, ProcessEnvironment());
  // The record the run starts with, for the writers the call reaches before its flags are
  // parsed; the run then decides its own.
  run_ctx = cli::WithRunRecord(run_ctx, cli::SharedRunRecordOf(root.TreeContext()));

  cli::io::PreflightResult pre = cli::io::PreflightUnknownCommand(line);
  if (!pre.status) {
    // The flags were not parsed: the report is in what their defaults decide.
    const cli::RunRecord defaults = DecideRunRecord(root);
    return FinishOutput(
        cli::errors::ProcessError(root.Owned(pre.command), container.get(),
                                  cli::errors::NewBadInputError(pre.status.error()),
                                  ReportFlagsOf(cli::GlobalsOf(root.TreeContext()), defaults)),
        defaults);
  }

  run_ctx = cli::headers::ContextWithCLICommand(run_ctx, cli::aliasing::TelemetryCommandPath(line));
  cli::ExecuteResult result =
      ExecuteLine(root, std::move(line), cli::WithRunCallContext(root.TreeContext(), run_ctx));
  KeepUntilExit(result.context);
  // What follows reads the run as it ended: its global flags and its record, in a showing of
  // the command it ran in the run's context (the warnings' and the offer's lines are styled
  // as the run decided). A line refused before its command ran has no run's context: the
  // tree's, as it was made, answers for it.
  Command& ran = result.command != nullptr ? *result.command : root;
  const bool ran_its_steps = cli::SharedRunRecordOf(result.context) != nullptr;
  const cli::Context& ended_in = ran_its_steps ? result.context : root.TreeContext();
  cli::LineRun ended(ran, ended_in);
  const cli::GlobalOptions& globals = cli::GlobalsOf(ended_in);
  const cli::RunRecord& run = cli::RunRecordOf(ended_in);

  const bool update_demanded =
      cli::warnings::ProcessWarnings(ran, *container, SourcesOf(globals, result));
  // The offer never decides the exit: the command's own outcome does, below.
  if (update_demanded) {
    cli::selfupdate::OfferUpdate(ended_in, true,
                                 ran_its_steps ? cli::RunCallContext(result.context) : run_ctx);
  }

  if (!result.status) {
    // A writer that met the failed standard output leaves its report to the run's end; a
    // reader that closed its pipe (SIGPIPE ignored) ended the run, which did not fail.
    if (StandardOutputFailed(result.status.error())) {
      if (cli::OutputBufferOf(std::cout)->Closed()) return FinishOutput(0, run);
      return FinishOutput(cli::errors::ExitCode(result.status.error()), run);
    }
    cli::errors::ReportFlags report = ReportFlagsOf(globals, run);
    // The hints name the profile the command chose, when it chose one.
    if (const std::string* chosen = cli::SelectedProfileOf(result.context))
      report.profile = *chosen;
    return FinishOutput(cli::errors::ProcessError(result.command, container.get(),
                                                  result.status.error(), std::move(report)),
                        run);
  }
  return FinishOutput(0, run);
}

// Runs `args` on the assembled live tree of `root`, whole before its run, to the run's end.
int RunLive(Command& root, const std::vector<std::string>& args) {
  root.AddDefaultCommands();
  return RunOn(root, ResolveRun(root, args));
}

// The process ends right after Run returns: destroying a tree (every command, its
// closures and annotations) would only cost time, about a tenth of a short command.
Command& KeepUntilExit(std::unique_ptr<Command> root) { return *root.release(); }

}  // namespace

int Run(int argc, char** argv, const TreeExtension& extend, cli::StandardTerminals terminals) {
  SetUpProcess(argc, argv);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunLive(KeepUntilExit(AssembleTree({}, terminals, extend)), args);
}

namespace {

// Help and completion answered from a tree made from the command table: a stored page
// before any flag set is made, else a run on that tree when its walk of the line reaches
// nothing only the live tree has (table_answer.h); the run's end included. Nothing when
// the line asks for something else, or is the live tree's to run.
std::optional<int> AnswerFromTable(const TreeTable& table, const std::vector<std::string>& args,
                                   cli::StandardTerminals terminals) {
  if (table.empty() || !AsksForHelpOrCompletion(args)) return std::nullopt;
  Command& root = KeepUntilExit(TableTree(table, terminals));
  if (WriteStoredHelpOfLine(root, args)) {
    return FinishOutput(0, cli::RunRecordOf(root.TreeContext()));
  }
  // The tree is whole before its first run: the global flags, help and completion.
  BindGlobalFlags(root);
  root.AddDefaultCommands();
  cli::ResolvedLine line = ResolveRun(root, args);
  if (!TableAnswers(line)) return std::nullopt;
  return RunOn(root, std::move(line));
}

void UseStoredPages(const HelpPages& pages) {
  if (pages.empty()) return;
  cli::usage::SetStoredHelpPages(
      pages.width, [&pages](std::string_view path, std::string_view used, std::ostream& out) {
        return WriteStoredHelpPage(pages, path, used, out);
      });
}

}  // namespace

int Run(int argc, char** argv, const TreeTable& table, const HelpPages& pages,
        cli::StandardTerminals terminals) {
  SetUpProcess(argc, argv);
  UseStoredPages(pages);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (std::optional<int> code = AnswerFromTable(table, args, terminals)) return *code;
  // Every other line, and one the table could not answer, on the live tree it needs; the
  // live root binds global flags of its own.
  return RunLive(KeepUntilExit(AssembleTree(ScopeFor(table, args), terminals)), args);
}

std::unique_ptr<Command> BuildProgramTree() {
  SetUpProcess(0, nullptr);
  return AssembleTree({}, cli::AskStandardTerminals());
}

std::unique_ptr<Command> BuildTableTree(const TreeTable& table) {
  SetUpProcess(0, nullptr);
  std::unique_ptr<Command> root = TableTree(table, cli::AskStandardTerminals());
  BindGlobalFlags(*root);
  return root;
}

std::unique_ptr<Command> BuildGroupTree(const TreeTable& table, std::string_view name) {
  SetUpProcess(0, nullptr);
  std::vector<std::string_view> groups = GroupsToBuild(table, name);
  if (groups.empty()) return nullptr;
  return AssembleTree({.tops = std::move(groups)}, cli::AskStandardTerminals());
}

std::vector<std::string_view> StandAloneCommands() {
  std::vector<std::string_view> names;
  for (const TreeGroup& group : HandWrittenGroups()) {
    if (group.stand_alone) names.push_back(group.name);
  }
  return names;
}

std::unique_ptr<Command> BuildStandAloneTree(std::string_view name) {
  SetUpProcess(0, nullptr);
  const TreeGroup* command = StandAloneNamed(name);
  return command != nullptr
             ? AssembleTree({.alone = command, .tops = {}}, cli::AskStandardTerminals())
             : nullptr;
}

}  // namespace quorix::entry
