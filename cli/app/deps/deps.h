// The dependencies of one command run: the parsed global flags, the configuration reader
// (and the face of it the SDK reads), the SDK, the run's logger and the writer for sign-in
// messages.
//
// The default pre-run builds them once per run from the flags the entry parsed and the
// run's record (its logger, made of --debug, and styling) and stores them in the command's context.
// A hand-written command receives them through RunWithDeps (run_with_deps.h) and takes what its Run
// needs from them; no command reads the context for them, and the shared parts below the groups
// take what they need (a client, an SDK, a logger) as arguments. The commands that run without the
// default hooks (config, profile, feedback, docs, …) get Deps holding only the global flags from
// the same adapter (DepsNeed::kGlobalsOnly), with the record's logger and styling. A run
// of the first kind:
//
//   cmd->SetRun(RunWithDeps([](CommandRun& c, Args, const Deps& deps) {
//     auto client = vosdk::services::Services(deps.sdk).Compute().V1().Disk();
//     return RunThing({.client = client, .styling = deps.styling, .io = CommandIO(c)});
//   }));
#ifndef QUORIX_CLI_APP_DEPS_DEPS_H_
#define QUORIX_CLI_APP_DEPS_DEPS_H_

#include <iosfwd>
#include <memory>
#include <string>

#include "base/environment.h"
#include "base/log.h"
#include "base/result.h"
#include "cli/app/config/config.h"
#include "cli/core/context.h"
#include "cli/core/styling.h"
#include "cli/globals/global_options.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/config/reader/config_interface.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/sdk.h"

namespace quorix::cli {

struct Deps {
  /// The run's global flags, as the entry parsed them.
  GlobalOptions globals;
  /// The variables the run was started with (its context's, run_environment.h).
  Environment env;
  /// The configuration reader the run loaded; it holds the file's model.
  std::shared_ptr<config::ConfigReader> config;
  /// By default `config`.
  std::shared_ptr<vosdk::config::reader::ConfigInterface> sdk_config;
  /// Null when the assistant asked to skip it.
  std::shared_ptr<vosdk::SDK> sdk;
  /// The run's logger, its record's (run_record.h): made once for the run, of --debug.
  log::Logger logger;
  /// Where sign-in messages go: the command's error stream.
  std::ostream* writer = nullptr;
  /// The run's styling (its record's), for the warning lines of its own.
  term::Styling styling;

  /// The current bearer token, after one authenticated call (which signs in when needed).
  Result<vosdk::auth::BearerToken> BearerToken(const vosdk::conn::CallContext& ctx) const;
};

/// `ctx` carrying `deps`.
Context WithDeps(const Context& ctx, std::shared_ptr<Deps> deps);
/// The dependencies `ctx` carries; an internal error "no deps in context" without. The
/// run hooks and the engine read them here; hand-written commands get them through
/// RunWithDeps.
Result<std::shared_ptr<Deps>> GetDepsFromContext(const Context& ctx);
/// Whether `ctx` carries dependencies.
bool HasDeps(const Context& ctx);

/// Builds the dependencies for the run of `globals`, keeping every member `base` already
/// has (its `globals` are replaced); the logger is the one `base` is handed (the run's),
/// none is made here. See the file comment of deps.cc for the steps.
Result<std::shared_ptr<Deps>> NewDepsWithBase(const vosdk::conn::CallContext& ctx, const Deps* base,
                                              const GlobalOptions& globals);

/// What the configuration takes of `globals`: --config, --profile and
/// --impersonate-service-account-id.
config::ReaderFlags ReaderFlagsOf(const GlobalOptions& globals);

/// The run's call context (trace parent, command header, response-header container, record),
/// carried in the command context; it stops the program when `ctx` carries none, a fault of
/// the program (every run the entry starts has one; a test gives its root one,
/// testing_deps::RunContext in cli/app/deps/testing/run_context.h).
vosdk::conn::CallContext RunCallContext(const Context& ctx);
/// `ctx` carrying the run's call context.
Context WithRunCallContext(const Context& ctx, vosdk::conn::CallContext call_ctx);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_APP_DEPS_DEPS_H_
