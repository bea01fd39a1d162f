#include "cli/globals/run_globals.h"

#include <utility>

namespace quorix::cli {
namespace {

const ContextKey<std::shared_ptr<GlobalOptions>> kGlobalsKey;

GlobalOptions* RecordOf(const Context& ctx) {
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
  static const GlobalOptions kDefaults;
  const GlobalOptions* globals = RecordOf(ctx);
  return globals != nullptr ? *globals : kDefaults;
}

void SelectProfile(const Context& ctx, std::string name) {
  if (GlobalOptions* globals = RecordOf(ctx)) globals->profile = std::move(name);
}

}  // namespace quorix::cli
