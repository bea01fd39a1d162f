// The recovery hints of the static creates. A failure of Init gets the hints of the first
// rule whose words its text holds (in lower case); any later failure gets one block.
#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "cli/commands/ai/create/create_command.h"

namespace quorix::cli::ai {
namespace {

std::string Block(const std::vector<std::string>& hints) {
  std::string block = "Hints:";
  for (const std::string& hint : hints) block += "\n  - " + hint;
  return block;
}

bool HasAny(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view w) { return text.find(w) != text.npos; });
}

Error Decorated(const Error& error, const std::string& hint) {
  return Error::WithCause(error.Message() + "\n\n" + hint, error);
}

}  // namespace

std::string StaticCreateInitHint(const Error& error, std::string_view program,
                                 std::string_view kind) {
  const std::string text = AsciiLowered(error.Message());
  const std::string help = fmt::format("{} ai {} create --help", program, kind);
  const std::string wizard = fmt::format("{} ai create", program);
  const std::string reference =
      fmt::format("Run `{}` for the full static command reference.", help);

  if (HasAny(text, {"default parent id"})) {
    return Block(
        {"Pass --parent-id <project-id> for this run.",
         fmt::format("Set a default parent with `{} config set parent-id <project-id>`.", program),
         fmt::format("Check the active profile with `{0} profile list` or create one "
                     "with `{0} profile create`.",
                     program)});
  }
  if (HasAny(text, {"invalid parent id"})) {
    return Block({"Pass a valid project ID in --parent-id.",
                  fmt::format("Check the active profile with `{} profile list`.", program)});
  }
  if (HasAny(text, {"image must be specified"})) {
    return Block({"Pass --image in registry/path:tag or registry/path@digest format.",
                  fmt::format("For guided image, project, subnet, platform, and preset selection, "
                              "use `{}`.",
                              wizard)});
  }
  if (HasAny(text, {"platform", "preset"})) {
    return Block({"Pass a platform and preset available in the selected project.",
                  fmt::format("For guided platform and preset selection, use `{}`.", wizard)});
  }
  if (HasAny(text, {"invalid keepcask env format"})) {
    return Block(
        {"Use --env-secret KEY=SECRET_SELECTOR. Repeat the flag for multiple "
         "secret-backed variables.",
         "SECRET_SELECTOR can be a secret name, secret ID, version ID, or "
         "SECRET_ID@VERSION_ID."});
  }
  if (HasAny(text, {"keepcask", "secret reference", "secret selector"})) {
    return Block(
        {"Check that the secret selector belongs to the selected project and is visible "
         "to the current profile.",
         "Use secret name, secret ID, version ID, or SECRET_ID@VERSION_ID format."});
  }
  if (HasAny(text, {"token", "auth method"})) {
    return Block({"For endpoints without auth, omit --token and --token-secret or set --auth none.",
                  "For token auth, set --auth token and use either --token or --token-secret, "
                  "not both."});
  }
  if (HasAny(text, {"registry credentials"})) {
    return Block({"Use either inline registry credentials or --registry-secret, not both.",
                  "Prefer --registry-secret for reusable or shared credentials."});
  }
  if (HasAny(text, {"invalid env format"})) {
    return Block(
        {"Use --env KEY=VALUE. Repeat the flag for multiple environment variables.", reference});
  }
  if (HasAny(text, {"invalid volume"})) {
    return Block(
        {"Use --volume SOURCE:CONTAINER_PATH[:MODE] or "
         "s3://BUCKET:/container_path[:MODE[:PROFILE]].",
         reference});
  }
  if (HasAny(text, {"invalid disk size", "invalid shm size", "disk size cannot be empty"})) {
    return Block({"Use Kubernetes quantity format such as 100Gi, 250Gi, or 1Ti.", reference});
  }
  return Block({reference, fmt::format("For guided input in a TTY, use `{}`.", wizard)});
}

std::string StaticCreateRuntimeHint(std::string_view program, std::string_view kind) {
  return Block({fmt::format("Check the active profile with `{} profile list` and select the "
                            "project with --parent-id.",
                            program),
                fmt::format("Configure authentication with `{0} profile create` or `{0} profile "
                            "update`.",
                            program),
                fmt::format("If a resource ID was returned or printed, inspect `{0} ai {1} get "
                            "<id>` and `{0} ai {1} logs <id> --follow`.",
                            program, kind),
                fmt::format("For guided recovery in a TTY, use `{} ai create`.", program)});
}

Error DecorateStaticCreateInitError(const Error& error, std::string_view program,
                                    std::string_view kind) {
  return Decorated(error, StaticCreateInitHint(error, program, kind));
}

Error DecorateStaticCreateRuntimeError(const Error& error, std::string_view program,
                                       std::string_view kind) {
  return Decorated(error, StaticCreateRuntimeHint(program, kind));
}

}  // namespace quorix::cli::ai
