#include "cli/commands/registry/docker_config.h"

#include <array>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "cli/commands/registry/json_layout.h"

namespace quorix::cli::registry {
namespace {

constexpr std::string_view kCredHelpers = "credHelpers";

// The global host, then the regional ones: the region between the first label and the
// platform's domain.
constexpr std::array<std::string_view, 11> kRegistryHosts = {
    "cr.quorix.cloud",           "cr.eu-north1.quorix.cloud",
    "cr.eu-north2.quorix.cloud", "cr.eu-south1.quorix.cloud",
    "cr.eu-west1.quorix.cloud",  "cr.eu-west2.quorix.cloud",
    "cr.me-west1.quorix.cloud",  "cr.uk-south1.quorix.cloud",
    "cr.uk-south2.quorix.cloud", "cr.us-central1.quorix.cloud",
    "cr.us-north1.quorix.cloud",
};

// nlohmann's messages start with "[json.exception.<kind>.<id>] ".
std::string ReaderMessage(const nlohmann::json::exception& e) {
  std::string_view text = e.what();
  if (text.starts_with("[json.exception.")) {
    const size_t end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  // It quotes the bytes it last read as they stand.
  return EscapeUnprintable(text);
}

std::string KindOf(const nlohmann::json& value) { return value.type_name(); }

}  // namespace

std::span<const std::string_view> RegistryHosts() { return kRegistryHosts; }

Result<std::string> DockerConfigPath(std::string_view dir, std::string_view docker_config_env,
                                     std::string_view home) {
  std::string base(dir);
  if (base.empty()) base = std::string(docker_config_env);
  if (base.empty()) {
    if (home.empty()) return Fail(Error("$HOME is not defined"));
    base = std::string(home) + "/.docker";
  }
  if (!base.ends_with('/')) base += '/';
  return base + "config.json";
}

Result<DockerConfig> ParseDockerConfig(const std::optional<std::string>& content,
                                       std::string_view path) {
  DockerConfig config;
  if (!content) return config;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(*content);
  } catch (const nlohmann::json::parse_error& e) {
    return Fail(Error::Of(MalformedConfig{},
                          "config is malformed " + std::string(path) + " - " + ReaderMessage(e)));
  }
  if (doc.is_null()) return config;
  if (!doc.is_object()) {
    return Fail(Error("json: cannot unmarshal " + KindOf(doc) + " into the configuration " +
                      std::string(path) + ": want an object"));
  }
  for (auto& [raw_key, value] : ObjectMembers(*content)) {
    // The key as the reader decodes it (escapes resolved); a later duplicate wins.
    const std::string key = nlohmann::json::parse("\"" + raw_key + "\"").get<std::string>();
    config.raw[key] = std::move(value);
  }
  const nlohmann::json helpers = doc.value(std::string(kCredHelpers), nlohmann::json());
  if (helpers.is_null()) return config;
  if (!helpers.is_object()) {
    return Fail(Error("json: cannot unmarshal " + KindOf(helpers) +
                      " into credHelpers: want an object of strings"));
  }
  for (const auto& [host, helper] : helpers.items()) {
    if (!helper.is_string()) {
      return Fail(Error("json: cannot unmarshal " + KindOf(helper) + " into credHelpers[" +
                        Quote(host) + "]: want a string"));
    }
    config.cred_helpers[host] = helper.get<std::string>();
  }
  return config;
}

void AddRegistryHelpers(DockerConfig& config) {
  for (std::string_view host : kRegistryHosts)
    config.cred_helpers[std::string(host)] = std::string(kHelperName);
}

std::string RenderDockerConfig(const DockerConfig& config) {
  std::map<std::string, std::string> raw = config.raw;
  if (config.cred_helpers.empty()) {
    raw.erase(std::string(kCredHelpers));
  } else {
    nlohmann::json helpers = nlohmann::json::object();
    for (const auto& [host, helper] : config.cred_helpers) helpers[host] = helper;
    raw[std::string(kCredHelpers)] = helpers.dump();
  }
  if (raw.empty()) return "{}";
  std::string text = "{";
  bool first = true;
  for (const auto& [key, value] : raw) {
    text += first ? "\n  " : ",\n  ";
    first = false;
    text += IndentJSON(
        nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 1);
    text += ": ";
    text += IndentJSON(value, 1);
  }
  text += "\n}";
  return text;
}

}  // namespace quorix::cli::registry
