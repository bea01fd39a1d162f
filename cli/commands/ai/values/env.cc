#include "cli/commands/ai/values/env.h"

#include <fmt/format.h>

#include <set>

#include "base/text.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

namespace {

Error EnvError(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

}  // namespace

Result<std::vector<Env>> ResolveEnvVars(const vosdk::conn::CallContext& ctx,
                                        const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                        std::string_view parent_id,
                                        std::span<const std::string> plain,
                                        std::span<const std::string> secrets) {
  std::vector<Env> envs;
  envs.reserve(plain.size() + secrets.size());
  std::set<std::string, std::less<>> plain_names;
  for (const std::string& entry : plain) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) {
      return Fail(EnvError(fmt::format("invalid env format: {}, expected key=value", entry)));
    }
    Env& env = envs.emplace_back();
    env.name = entry.substr(0, eq);
    env.value = entry.substr(eq + 1);
    plain_names.insert(env.name);
  }
  std::set<std::string, std::less<>> secret_names;
  for (const std::string& entry : secrets) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == entry.size()) {
      return Fail(EnvError(
          fmt::format("invalid KeepCask env format: {}, expected KEY=SECRET_SELECTOR", entry)));
    }
    std::string name = entry.substr(0, eq);
    const std::string_view selector = std::string_view(entry).substr(eq + 1);
    if (plain_names.contains(name)) {
      return Fail(EnvError(fmt::format(
          "environment variable {} cannot use both value and KeepCask secret", Quote(name))));
    }
    if (secret_names.contains(name)) {
      return Fail(EnvError(fmt::format(
          "environment variable {} cannot use multiple KeepCask secret sources", Quote(name))));
    }
    Result<KeepCaskSecretRef> ref =
        ResolveKeepCaskSecretSelectorOrName(ctx, sdk, parent_id, selector);
    if (!ref) {
      Error cause = std::move(ref).error();
      return Fail(errors::NewInvalidArgumentError(
          Error::WithCause(fmt::format("failed to resolve KeepCask env reference {}: {}",
                                       Quote(selector), cause.Message()),
                           cause)));
    }
    secret_names.insert(name);
    Env& env = envs.emplace_back();
    env.name = std::move(name);
    env.keepcask_secret = std::move(*ref);
  }
  return envs;
}

}  // namespace quorix::cli::ai
