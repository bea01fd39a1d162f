#include "main/entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/environment.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/errors/report.h"
#include "cli/app/feedback/feedback.h"
#include "cli/app/selfupdate/offer.h"
#include "cli/app/warnings/process_warnings.h"
#include "cli/core/annotations.h"
#include "cli/core/completion.h"
#include "cli/core/template_funcs.h"
#include "cli/globals/global_options.h"
#include "cli/operationwait/options.h"
#include "cli/output/output_format.h"
#include "cli/packages/root.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/runtime/aliasing/completion_args.h"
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
#include "main/help_pages.h"
#include "main/root_command.h"
#include "main/tree_passes.h"
#include "main/tree_table.h"
#include "vosdk/conn/grpc_log.h"
#include "vosdk/conn/lock_checks.h"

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
cli::errors::ReportFlags ReportFlagsOf(const cli::GlobalOptions& globals) {
  return {.profile = globals.profile, .config_path = globals.config_path, .env = ProcessEnvironment()};
}

cli::warnings::RunSources SourcesOf(Command* cmd) {
  cli::warnings::RunSources sources;
  sources.config_flag = cli::Globals().config_path;
  if (cmd == nullptr) return sources;
  if (auto deps = cli::GetDepsFromContext(cmd->GetContext())) {
    sources.logger = (*deps)->logger;
    sources.config = (*deps)->config;
  }
  return sources;
}

}  // namespace

namespace {

// What every run sets up once, whichever tree answers it.
void SetUpProcess(int argc, char** argv) {
  // The one place the program takes its environment: a run reads it from its RunIO.
  SetProcessEnvironment(Environment(&std::getenv));
  cli::SetProcessArgs(argc, argv);
  vosdk::conn::TurnOffLockOrderChecks();
  // gRPC core's own lines are dropped until the first pre-run hands them to the run's
  // logger, so they show only under --debug and never ahead of the program's error.
  vosdk::conn::RouteGrpcLogs(log::Logger());
  // The nine functions the help templates call, "sum" and "printJSON" among them, made
  // when a template first looks one up.
  cli::SetTemplateFuncSource(cli::usage::RegisterHelpTemplateFuncs);
  // The hand-written commands that the generated groups place among their own.
  RegisterPlacedCommands();
  cli::operationwait::SetBeforeWaitHook(
      [](const vosdk::conn::CallContext& ctx, const log::Logger& logger, std::ostream& writer) {
        cli::RunIO io = cli::ProcessIO(ProcessEnvironment());
        io.err = &writer;
        cli::feedback::MaybePrint(ctx, logger, io);
      });
  cli::usage::SetMarkdownSource(cli::usage::HelpMarkdownPage);
}

void InstallProgramHelp(Command& cmd) { cli::usage::InstallHelp(cmd); }

void RunPasses(Command& root) {
  startup::TreePassOptions passes;
  passes.hooks = [](Command&) { return NewDefaultHooks(); };
  passes.install_help = InstallProgramHelp;
  if (Status s = startup::RunTreePasses(root, passes); !s) Abort(s.error());
}

// The live tree: the root, the generated groups, the hand-written commands and the passes.
// With `only`, just the generated version groups below those top-level groups are built.
std::unique_ptr<Command> AssembleTree(const TreeExtension& extend,
                                      const std::vector<std::string_view>* only = nullptr) {
  std::unique_ptr<Command> root = NewRootCommand(ProcessEnvironment());
  BindGlobalFlags(*root);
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
  const auto keep = [only](std::string_view path) {
    if (only == nullptr) return true;
    const std::string_view top = path.substr(0, path.find(' '));
    return std::find(only->begin(), only->end(), top) != only->end();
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

// The root, its global flags and one stand-alone command, finished by the same passes:
// the command's subtree is the one the whole tree has, and the command line's words
// after its name resolve only inside it.
std::unique_ptr<Command> StandAloneTree(const TreeGroup& command) {
  std::unique_ptr<Command> root = NewRootCommand(ProcessEnvironment());
  BindGlobalFlags(*root);
  if (Status s = AttachGroup(command, *root); !s) Abort(s.error());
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

// The root and the table's commands below it; the global flags are bound by the caller
// (a stored page needs none).
std::unique_ptr<Command> TableTree(const TreeTable& table) {
  std::unique_ptr<Command> root = NewRootCommand(ProcessEnvironment());
  AttachTableTree(table, *root, InstallProgramHelp);
  return root;
}

// Whether the command line asks only for help or completion, which the table answers.
bool AsksForHelpOrCompletion(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  if (args[0] == cli::kShellCompRequestCmd || args[0] == cli::kShellCompNoDescRequestCmd ||
      args[0] == "help")
    return true;
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// A command line of command words and one "--help" or "-h" at the end, or "help" and
// command words, whose command's help is a stored page: the page, written before any flag
// set is made (a large command's flags cost more than the rest of such a run). The run
// would come to the same page: the words are the command's path (the check and the search
// find the same children by name or alias), every command's "--help" and "-h" are the
// root's help flag (a test holds that for the whole tree), and an alias on the way hands
// the words after it to its original, as its run does, with itself in the context the
// page's path is named from. The help command shows an alias's page otherwise, and a
// deprecated command warns first: both are left to the run. Says whether it wrote the page.
bool WroteStoredHelp(Command& root, const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const bool help_command = args.front() == "help";
  if (!help_command && args.back() != "--help" && args.back() != "-h") return false;
  const std::span<const std::string> words =
      help_command ? std::span(args).subspan(1) : std::span(args).first(args.size() - 1);
  Command* cmd = &root;
  cli::Context ctx = root.GetContext();
  bool through_alias = false;
  for (const std::string& word : words) {
    if (word.empty() || word.starts_with("-")) return false;
    cmd = cmd->ChildNamed(word);
    if (cmd == nullptr || !cmd->Deprecated().empty()) return false;
    if (!cmd->Annotation(cli::kAliasOf)) continue;
    if (help_command) return false;
    ctx = cli::aliasing::WithAlias(ctx, cmd);
    through_alias = true;
    cmd = cli::aliasing::ResolveOriginal(*cmd);
    if (cmd == nullptr || cmd->Annotation(cli::kAliasOf) || !cmd->Deprecated().empty())
      return false;
  }
  if (cmd->DisableFlagParsing()) return false;
  if (!through_alias) return cli::usage::WriteStoredHelp(*cmd);
  const cli::Context own = cmd->GetContext();
  cmd->SetContext(ctx);
  if (cli::usage::WriteStoredHelp(*cmd)) return true;
  cmd->SetContext(own);
  return false;
}

// Runs the command line on the tree of `root`: the run's call context, the completion
// rewrite, the command-line check, execution, the server warnings and the error report.
// A table tree gives nothing when it asked for the live tree before anything was printed.
std::optional<int> RunOn(Command& root, const std::vector<std::string>& args, bool table) {
  // The run's call context: the response-header container first, then the trace identity.
  auto container = std::make_shared<cli::headers::Container>();
  vosdk::conn::CallContext run_ctx =
      cli::headers::ContextWithContainer(vosdk::conn::CallContext(), container);
  run_ctx = cli::headers::ContextWithTraceID(run_ctx, ProcessEnvironment());

  if (auto rewritten = cli::aliasing::RewriteCompletionArgs(root, args)) root.SetArgs(*rewritten);

  cli::io::PreflightResult pre = cli::io::PreflightUnknownCommand(root, args);
  if (table && TableFallbackRequested()) return std::nullopt;
  if (!pre.status) {
    return cli::errors::ProcessError(pre.command, container.get(),
                                     cli::errors::NewBadInputError(pre.status.error()),
                                     ReportFlagsOf(cli::Globals()));
  }

  run_ctx = cli::headers::ContextWithCLICommand(
      run_ctx, cli::aliasing::TelemetryCommandPathFromArgs(&root, args));
  cli::ExecuteResult result =
      root.ExecuteContextC(cli::WithRunCallContext(root.GetContext(), run_ctx));
  if (table && TableFallbackRequested()) return std::nullopt;

  const bool update_demanded = cli::warnings::ProcessWarnings(
      result.command != nullptr ? *result.command : root, *container, SourcesOf(result.command));
  // The offer never decides the exit: the command's own outcome does, below.
  if (update_demanded) cli::selfupdate::OfferUpdate(result.command, true, run_ctx);

  if (!result.status) {
    return cli::errors::ProcessError(result.command, container.get(), result.status.error(),
                                     ReportFlagsOf(cli::Globals()));
  }
  return 0;
}

// The process ends right after Run returns: destroying a tree (every command, its
// closures and annotations) would only cost time, about a tenth of a short command.
Command& KeepUntilExit(std::unique_ptr<Command> root) { return *root.release(); }

}  // namespace

int Run(int argc, char** argv, const TreeExtension& extend) {
  SetUpProcess(argc, argv);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return *RunOn(KeepUntilExit(AssembleTree(extend)), args, false);
}

int Run(int argc, char** argv, const TreeTable& table, const HelpPages& pages) {
  SetUpProcess(argc, argv);
  if (!pages.empty()) {
    cli::usage::SetStoredHelpPages(
        pages.width, [&pages](std::string_view path, std::string_view used, std::ostream& out) {
          return WriteStoredHelpPage(pages, path, used, out);
        });
  }
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!table.empty() && AsksForHelpOrCompletion(args)) {
    ResetTableFallback();
    // A completion the table cannot compute is answered by the live tree, unprinted here.
    cli::SetCompletionGate([]() -> Status {
      if (!TableFallbackRequested()) return Ok();
      return Fail(Error::Of(TableFallback{}, "the command table cannot complete this"));
    });
    Command& root = KeepUntilExit(TableTree(table));
    std::optional<int> code = 0;
    if (!WroteStoredHelp(root, args)) {
      BindGlobalFlags(root);
      code = RunOn(root, args, true);
    }
    cli::SetCompletionGate({});
    if (code) return *code;
    // The live root binds the global flags anew; --format keeps its value object, whose
    // text the table's parse may have set, and which the live root takes as its default.
    FormatValue() = cli::io::OutputFormat();
  } else if (!table.empty() && !args.empty()) {
    // Only with the table: its test checks that the whole tree holds each of these
    // commands as it is built alone.
    if (const TreeGroup* command = StandAloneNamed(args[0]))
      return *RunOn(KeepUntilExit(StandAloneTree(*command)), args, false);
    // A command of a generated group: the other groups' packages are not built (the
    // hand-written commands all are, as they are cheap and join several groups).
    const std::vector<std::string_view> groups = GroupsToBuild(table, args[0]);
    if (!groups.empty()) return *RunOn(KeepUntilExit(AssembleTree({}, &groups)), args, false);
  }
  return *RunOn(KeepUntilExit(AssembleTree({})), args, false);
}

std::unique_ptr<Command> BuildProgramTree() {
  SetUpProcess(0, nullptr);
  return AssembleTree({});
}

std::unique_ptr<Command> BuildTableTree(const TreeTable& table) {
  SetUpProcess(0, nullptr);
  std::unique_ptr<Command> root = TableTree(table);
  BindGlobalFlags(*root);
  return root;
}

std::unique_ptr<Command> BuildGroupTree(const TreeTable& table, std::string_view name) {
  SetUpProcess(0, nullptr);
  const std::vector<std::string_view> groups = GroupsToBuild(table, name);
  if (groups.empty()) return nullptr;
  return AssembleTree({}, &groups);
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
  return command != nullptr ? StandAloneTree(*command) : nullptr;
}

}  // namespace quorix::entry
