#include "cli/core/run_environment.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quorix::cli {
namespace {

const ContextKey<Environment> kEnvironmentKey;

}  // namespace

Context WithEnvironment(const Context& ctx, Environment env) {
  return ctx.WithValue(kEnvironmentKey, std::move(env));
}

const Environment& EnvironmentOf(const Context& ctx) {
  if (const Environment* env = ctx.Value(kEnvironmentKey)) return *env;
  std::fprintf(stderr, "quorix: the run's environment is read from a context that carries none\n");
  std::abort();
}

}  // namespace quorix::cli
