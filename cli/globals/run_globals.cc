#include "cli/globals/run_globals.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cli/core/command_run.h"

namespace quorix::cli {
namespace {

const ContextKey<std::shared_ptr<GlobalOptions>> kGlobalsKey;
const ContextKey<std::string> kSelectedProfileKey;

const GlobalOptions* RecordOf(const Context& ctx) {
  const std::shared_ptr<GlobalOptions>* globals = ctx.Value(kGlobalsKey);
  return globals != nullptr ? globals->get() : nullptr;
}

}  // namespace

Context WithGlobals(const Context& ctx, GlobalOptions* globals) {
  // Held, not owned: the caller keeps the record.
  return WithGlobals(ctx, std::shared_ptr<GlobalOptions>(std::shared_ptr<void>(), globals));
}

Context WithGlobals(const Context& ctx, std::shared_ptr<GlobalOptions> globals) {
  return ctx.WithValue(kGlobalsKey, std::move(globals));
}

const GlobalOptions& GlobalsOf(const Context& ctx) {
  if (const GlobalOptions* globals = RecordOf(ctx)) return *globals;
  std::fprintf(stderr, "quorix: the global flags are read from a context that carries none\n");
  std::abort();
}

void SelectProfile(const CommandRun& run, std::string name) {
  run.Extend(run.GetContext().WithValueReplaced(kSelectedProfileKey, std::move(name)));
}

const std::string* SelectedProfileOf(const Context& ctx) { return ctx.Value(kSelectedProfileKey); }

}  // namespace quorix::cli
