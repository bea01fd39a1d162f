#include "main/entry.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands/ai/ai_commands.h"
#include "cli/commands/ambrel/ambrel_command.h"
#include "cli/commands/compute/instancelogs/instance_logs.h"
#include "cli/commands/config/config_command.h"
#include "cli/commands/de8v/de8v_commands.h"
#include "cli/commands/docs/docs_command.h"
#include "cli/commands/feedback/feedback_command.h"
#include "cli/commands/iam/iam_commands.h"
#include "cli/commands/logging/logging_commands.h"
#include "cli/commands/profile/profile_command.h"
#include "cli/commands/registry/registry_commands.h"
#include "cli/commands/tunnel/tunnel_commands.h"
#include "cli/commands/update/update_command.h"
#include "cli/commands/version/version_command.h"
#include "cli/engine/attached_commands.h"
#include "cli/feedback/feedback.h"
#include "cli/operationwait/options.h"
#include "cli/packages/root.h"
#include "cli/runtime/aliasing/completion_args.h"
#include "cli/runtime/aliasing/telemetry_path.h"
#include "cli/runtime/deps/command_io.h"
#include "cli/runtime/deps/deps.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/errors/report.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/runtime/grpc/headers/request_metadata.h"
#include "cli/runtime/selfupdate/offer.h"
#include "cli/runtime/unknowncommand/preflight.h"
#include "cli/runtime/warnings/process_warnings.h"
#include "cli/usage/help.h"
#include "cli/usage/markdown_renderer.h"
#include "cli/usage/template_help.h"
#include "main/command_hooks.h"
#include "main/root_command.h"
#include "main/tree_passes.h"
#include "vosdk/conn/grpc_log.h"

namespace quorix::entry {
namespace {

using cli::Command;

// A fault of the built-in tree: the program cannot start.
[[noreturn]] void Abort(const Error& e) {
  std::fprintf(stderr, "%s\n", e.Message().c_str());
  std::fflush(stderr);
  std::exit(2);
}

cli::Command* ChildNamed(Command& parent, std::string_view name) {
  for (const auto& child : parent.Commands()) {
    if (child->Name() == name) return child.get();
  }
  return nullptr;
}

Command& ChildOrNew(Command& parent, std::string_view name) {
  if (Command* child = ChildNamed(parent, name)) return *child;
  return parent.AddCommand(std::make_unique<Command>(std::string(name)));
}

cli::warnings::RunSources SourcesOf(Command* cmd) {
  cli::warnings::RunSources sources;
  if (cmd == nullptr) return sources;
  if (auto deps = cli::GetDepsFromContext(cmd->GetContext())) {
    sources.logger = (*deps)->logger;
    sources.config = (*deps)->config;
  }
  return sources;
}

}  // namespace

int Run(int argc, char** argv, const TreeExtension& extend) {
  cli::SetProcessArgs(argc, argv);
  // gRPC core's own lines are dropped until the first pre-run hands them to the run's
  // logger, so they show only under --debug and never ahead of the program's error.
  vosdk::conn::RouteGrpcLogs(log::Logger());
  // The nine functions the help templates call, "sum" and "printJSON" among them.
  cli::usage::RegisterHelpTemplateFuncs();

  std::unique_ptr<Command> root = NewRootCommand();
  // The process ends right after Run returns: destroying the tree (every command, its
  // closures and annotations) would only cost time, about a tenth of a short command.
  struct KeptUntilExit {
    std::unique_ptr<Command>& root;
    ~KeptUntilExit() { static_cast<void>(root.release()); }
  } kept_until_exit{root};
  // The hand-written commands that the generated groups place among their own.
  cli::engine::RegisterAttachedCommand(cli::custom::compute::kInstanceLogsCommand,
                                       &cli::custom::compute::NewInstanceLogsCommand);
  {
    auto generated = cli::generated::TakeGeneratedRoot();
    if (!generated) Abort(generated.error());
    root->AddCommands((*generated)->TakeCommands());
  }
  BindGlobalFlags(*root);
  {
    std::vector<std::unique_ptr<Command>> handwritten;
    handwritten.push_back(cli::custom::NewConfigCommand());
    handwritten.push_back(cli::docs::NewDocsCommand());
    handwritten.push_back(cli::custom::NewFeedbackCommand());
    handwritten.push_back(cli::custom::NewProfileCommand());
    handwritten.push_back(cli::custom::NewUpdateCommand());
    handwritten.push_back(cli::custom::NewVersionCommand());
    handwritten.push_back(cli::ambrel::NewAmbrelCommand());
    root->AddCommands(std::move(handwritten));
  }
  // The AI commands join the generated AI groups, in place of their generated `get`.
  cli::ai::AddCustomCommands();
  if (Status s = cli::custom::logging::AddToRoot(*root); !s) Abort(s.error());
  // The IAM credential commands: `generate` joins the generated auth-public-key group of
  // the IAM v1 package. A build without that package still offers it under a group of its
  // own (and the `v1` group it hangs under).
  {
    Command& iam = ChildOrNew(*root, "iam");
    ChildOrNew(ChildOrNew(iam, "v1"), "auth-public-key");
    if (Status s = cli::iam::AddCustomCommands(*root); !s) Abort(s.error());
  }
  // The managed Kubernetes credential commands join the generated cluster groups.
  {
    Command& de8v = ChildOrNew(*root, "de8v");
    ChildOrNew(ChildOrNew(de8v, "v1"), "cluster");
    ChildOrNew(ChildOrNew(de8v, "v1"), "node-group");
    if (Status s = cli::de8v::AddCustomCommands(*root); !s) Abort(s.error());
  }
  // The Docker credential helper commands join the registry service group.
  ChildOrNew(*root, "registry");
  if (Status s = cli::registry::AddCustomCommands(*root); !s) Abort(s.error());
  // The tunnel methods, connect and ssh-config directly under `tunnel`; a build without
  // the tunnel package still offers the two under a group of their own.
  {
    ChildOrNew(ChildOrNew(*root, "tunnel"), "v1");
    if (Status s = cli::tunnel::OverrideCommands(*root); !s) Abort(s.error());
  }
  if (extend) extend(*root);

  cli::operationwait::SetBeforeWaitHook(
      [](const vosdk::conn::CallContext& ctx, const log::Logger& logger, std::ostream& writer) {
        cli::RunIO io = cli::ProcessIO();
        io.err = &writer;
        cli::feedback::MaybePrint(ctx, logger, io);
      });

  startup::TreePassOptions passes;
  passes.hooks = [](Command&) { return NewDefaultHooks(); };
  cli::usage::SetMarkdownSource(cli::usage::HelpMarkdownPage);
  passes.install_help = [](Command& cmd) { cli::usage::InstallHelp(cmd); };
  if (Status s = startup::RunTreePasses(*root, passes); !s) Abort(s.error());

  // The run's call context: the response-header container first, then the trace identity.
  auto container = std::make_shared<cli::headers::Container>();
  vosdk::conn::CallContext run_ctx =
      cli::headers::ContextWithContainer(vosdk::conn::CallContext(), container);
  run_ctx = cli::headers::ContextWithTraceID(run_ctx);

  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (auto rewritten = cli::aliasing::RewriteCompletionArgs(*root, args)) root->SetArgs(*rewritten);

  if (cli::io::PreflightResult pre = cli::io::PreflightUnknownCommand(*root, args); !pre.status) {
    return cli::errors::ProcessError(pre.command, container.get(),
                                     cli::errors::NewBadInputError(pre.status.error()));
  }

  run_ctx = cli::headers::ContextWithCLICommand(
      run_ctx, cli::aliasing::TelemetryCommandPathFromArgs(root.get(), args));
  cli::ExecuteResult result =
      root->ExecuteContextC(cli::WithRunCallContext(cli::Context(), run_ctx));

  const bool update_demanded = cli::warnings::ProcessWarnings(
      result.command != nullptr ? *result.command : *root, *container, SourcesOf(result.command));
  // The offer never decides the exit: the command's own outcome does, below.
  if (update_demanded) cli::selfupdate::OfferUpdate(result.command, true, run_ctx);

  if (!result.status)
    return cli::errors::ProcessError(result.command, container.get(), result.status.error());
  return 0;
}

}  // namespace quorix::entry
