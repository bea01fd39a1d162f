#include "cli/core/run_environment.h"

#include <utility>

namespace quorix::cli {
namespace {

const ContextKey<Environment> kEnvironmentKey;

}  // namespace

Context WithEnvironment(const Context& ctx, Environment env) {
  return ctx.WithValue(kEnvironmentKey, std::move(env));
}

const Environment& EnvironmentOf(const Context& ctx) {
  static const Environment kNone;
  const Environment* env = ctx.Value(kEnvironmentKey);
  return env != nullptr ? *env : kNone;
}

}  // namespace quorix::cli
