#include "cli/globals/run_globals.h"

#include <utility>

namespace quorix::cli {
namespace {

const ContextKey<GlobalOptions*> kGlobalsKey;

GlobalOptions* RecordOf(const Context& ctx) {
  GlobalOptions* const* globals = ctx.Value(kGlobalsKey);
  return globals != nullptr ? *globals : nullptr;
}

}  // namespace

Context WithGlobals(const Context& ctx, GlobalOptions* globals) {
  return ctx.WithValue(kGlobalsKey, globals);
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
