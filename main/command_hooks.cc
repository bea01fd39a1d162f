#include "main/command_hooks.h"

#include <memory>

#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/feedback/feedback.h"
#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/globals/global_options.h"
#include "cli/globals/run_globals.h"
#include "vosdk/config/reader/config_reader.h"
#include "vosdk/conn/grpc_log.h"

namespace quorix::entry {
namespace {

// Whether the selected profile signs in through a browser.
bool IsFederation(const vosdk::config::reader::ConfigInterface& reader) {
  const auto* full = dynamic_cast<const vosdk::config::reader::ConfigReader*>(&reader);
  return full != nullptr && full->GetAuthType() == vosdk::config::kAuthTypeFederation;
}

}  // namespace

Status CommandHooks::DefaultPreRunE(cli::CommandRun& cmd, cli::Args args) {
  // The schema is not registered here: a lookup by name registers it first, and work that
  // reflects over messages on other threads registers it before starting them (see
  // proto/descriptors.h). Most commands never need more than their own files.
  // What the pre-run makes is the run's: added to its context, never to the command's.
  if (!cli::HasDeps(cmd.GetContext())) {
    // The flags as the command line set them: the run's deps keep a copy.
    const cli::GlobalOptions& globals = cli::GlobalsOf(cmd.GetContext());
    // The run's logger (of --debug) and styling: its record's, decided as the flags were parsed.
    const cli::RunRecord& run = cli::RunRecordOf(cmd.GetContext());
    cli::Deps base;
    base.env = cli::EnvironmentOf(cmd.GetContext());
    base.logger = run.logger.Get();
    vosdk::conn::RouteGrpcLogs(base.logger);
    vosdk::conn::RouteProtobufLogs(base.logger);
    base.writer = &cmd.ErrOrStderr();
    base.styling = run.styling;
    auto deps = cli::NewDepsWithBase(cli::RunCallContext(cmd.GetContext()), &base, globals);
    if (!deps) return Fail(deps.error());
    cmd.Extend(cli::WithDeps(cmd.GetContext(), *deps));
    if (!globals.no_check_update) {
      if (Status s = update_checker_.PreRunE(cmd, args); !s) {
        (*deps)->logger.Error("check update pre run failed", {{"error", s.error()}});
      }
    }
  }
  auto deps = cli::GetDepsFromContext(cmd.GetContext());
  if (!deps) return Fail(deps.error());
  if (cmd.HasParent() && cmd.Runnable() && cmd.Annotation(cli::kGeneratedFromProto) == "true" &&
      IsFederation(*(*deps)->sdk_config)) {
    cmd.Extend(
        cli::feedback::PrepareContext(cmd.GetContext(), (*deps)->logger, cli::CommandIO(cmd)));
  }
  return Ok();
}

void CommandHooks::DefaultPostRun(cli::CommandRun& cmd, cli::Args args) {
  auto deps = cli::GetDepsFromContext(cmd.GetContext());
  if (!deps) return;
  if (!(*deps)->globals.no_check_update) {
    if (Status s = update_checker_.PostRunE(cmd, args); !s) {
      (*deps)->logger.Error("check update post run failed", {{"error", s.error()}});
    }
  }
  cli::feedback::MaybePrint(cmd.GetContext(), (*deps)->logger, cli::CommandIO(cmd));
}

startup::DefaultHooks NewDefaultHooks() {
  auto hooks = std::make_shared<CommandHooks>();
  return {
      .pre_run = [hooks](cli::CommandRun& c, cli::Args a) { return hooks->DefaultPreRunE(c, a); },
      .post_run =
          [hooks](cli::CommandRun& c, cli::Args a) {
            hooks->DefaultPostRun(c, a);
            return Ok();
          }};
}

}  // namespace quorix::entry
