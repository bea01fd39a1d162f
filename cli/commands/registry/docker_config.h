// The Docker client's configuration file (`config.json`) as the credential helper sees it:
// the `credHelpers` object (registry host to helper name) and every other top-level key
// as the JSON text it was read with, so that a rewrite keeps what this program does not
// know. Written with two-space indentation, the top-level keys sorted, and no line end
// after the closing brace.
//
//   auto config = ParseDockerConfig(content, path);   // content: none for a missing file
//   AddRegistryHelpers(*config);
//   std::string text = RenderDockerConfig(*config);
#ifndef QUORIX_CLI_COMMANDS_REGISTRY_DOCKER_CONFIG_H_
#define QUORIX_CLI_COMMANDS_REGISTRY_DOCKER_CONFIG_H_

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::registry {

/// The helper name Docker turns into the program `docker-credential-quorix`.
inline constexpr std::string_view kHelperName = "quorix";

/// The platform's container-registry hosts, the global one first, then one per region.
std::span<const std::string_view> RegistryHosts();

/// What is kept of the file. Both maps exist (empty when the file has none).
struct DockerConfig {
  /// The decoded `credHelpers`.
  std::map<std::string, std::string> cred_helpers;
  /// Every top-level key with its value's JSON text, `credHelpers` included.
  std::map<std::string, std::string> raw;
};

/// The kind of an error for a file that is not JSON: "config is malformed <path> - <why>".
struct MalformedConfig : ErrorKind {};

/// The file `config.json` in `dir`; an empty `dir` takes `docker_config_env` (the
/// DOCKER_CONFIG variable), and when that is empty too `<home>/.docker`. An empty home is
/// an error.
Result<std::string> DockerConfigPath(std::string_view dir, std::string_view docker_config_env,
                                     std::string_view home);

/// The configuration in `content` (none: the file does not exist, an empty configuration).
/// Errors: a text that is not JSON (MalformedConfig, naming `path`); a top-level value or a
/// `credHelpers` value of another shape. `null` at either level is empty.
Result<DockerConfig> ParseDockerConfig(const std::optional<std::string>& content,
                                       std::string_view path);

/// Makes every host of RegistryHosts() use this program's helper; other hosts' entries
/// stay.
void AddRegistryHelpers(DockerConfig& config);

/// The file's text: `raw` with `credHelpers` replaced by the encoded `cred_helpers` (left
/// out when that is empty).
std::string RenderDockerConfig(const DockerConfig& config);

}  // namespace quorix::cli::registry

#endif  // QUORIX_CLI_COMMANDS_REGISTRY_DOCKER_CONFIG_H_
