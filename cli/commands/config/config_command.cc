#include "cli/commands/config/config_command.h"

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <utility>

#include "base/quote.h"
#include "base/text.h"
#include "base/yaml/mapping_writer.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/common/keyexposure/key_exposure.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"
#include "cli/globals/run_globals.h"
#include "cli/terminal/console.h"

namespace quorix::cli::custom {
namespace {

using config::Profile;

// The profile record's keys in the file's order.
constexpr std::string_view kRecordKeys[] = {
    "endpoint",
    "token-file",
    "token-endpoint",
    "auth-type",
    "federation-endpoint",
    "federation-id",
    "service-account-id",
    "public-key-id",
    "private-key",
    "private-key-file-path",
    "service-account-credentials-file-path",
    "federated-subject-credentials-file-path",
    "parent-id",
    "tenant-id",
    "impersonate-service-account-id",
};

// The key whose value is a secret: hidden in the listing, and never shown by an error
// about the command line.
constexpr std::string_view kSecretKey = "private-key";

// Names the value of `set` that follows a secret key, the first positional argument.
std::string SecretValuePlace(std::span<const std::string> before) {
  if (before.size() != 1 || before[0] != kSecretKey) return "";
  return "the value of " + Quote(kSecretKey);
}

// The stored value of a key ("endpoint" without its default).
std::string StoredValue(const Profile& profile, std::string_view key) {
  if (key == "endpoint") return profile.endpoint;
  auto value = config::GetProfileField(profile, key);
  return value ? *value : std::string();
}

// The loaded configuration, the file as loaded, and the active profile. The profile may be
// an entry the file names without values: it is then created, so that `set` can fill it.
struct Active {
  std::shared_ptr<config::ConfigReader> config;
  vosdk::config::Config loaded;
  std::shared_ptr<Profile> profile;
};

Result<Active> LoadActive(const ConfigDeps& deps) {
  auto cfg = config::LoadConfig(deps.ctx, ReaderFlagsOf(deps.globals), false, deps.logger);
  if (!cfg) return Fail(cfg.error());
  config::NoteConfigLoaded(**cfg, deps.logger, *deps.io.err);
  vosdk::config::Config loaded = config::Snapshot(*(*cfg)->GetConfig());
  auto profile = config::GetCurrentProfile(**cfg);
  if (!profile) return Fail(profile.error());
  std::shared_ptr<Profile> p = *profile;
  if (p == nullptr) {
    const std::string name = (*cfg)->CurrentProfileName();
    p = std::make_shared<Profile>();
    p->name = name;
    (*cfg)->GetConfig()->profiles[name] = p;
  }
  return Active{*cfg, std::move(loaded), std::move(p)};
}

Completions CompleteKeys(Command&, Args args, std::string_view) {
  if (!args.empty()) return {{}, kShellCompDirectiveNoFileComp};
  Completions out;
  for (std::string_view key : config::GetProfileFieldsList()) out.items.emplace_back(key);
  out.directive = kShellCompDirectiveNoFileComp;
  return out;
}

// The described keys as the help renderer reads them.
void AnnotatePositionalArgs(Command& cmd) {
  static const std::string described = [] {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    config::GetProfileFieldsSeq([&](const config::ProfileFieldDescription& d) {
      array.push_back({{"name", d.key}, {"usage", d.description}});
      return true;
    });
    try {
      return array.dump();
    } catch (const nlohmann::json::exception&) {
      return std::string();
    }
  }();
  if (!described.empty()) cmd.SetAnnotation(kPositionalArgs, Text(described));
}

ConfigDeps DepsOf(const CommandRun& cmd, const Deps& deps) {
  return {.ctx = RunCallContext(cmd.GetContext()),
          .io = CommandIO(cmd),
          .globals = deps.globals,
          .logger = deps.logger,
          .styling = deps.styling};
}

std::unique_ptr<Command> NewListCommand() {
  auto cmd = std::make_unique<Command>("list");
  cmd->SetShort("List configuration values");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps(
      [](CommandRun& c, Args, const Deps& deps) { return RunConfigList(DepsOf(c, deps)); },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

std::unique_ptr<Command> NewGetCommand() {
  auto cmd = std::make_unique<Command>("get <property>");
  cmd->SetShort("Get value for the specified configuration property");
  cmd->SetArgsValidator(ExactArgs(1));
  cmd->SetValidArgsFunction(CompleteKeys);
  AnnotatePositionalArgs(*cmd);
  cmd->SetRun(RunWithDeps(
      [](CommandRun& c, Args args, const Deps& deps) {
        return RunConfigGet({.key = args[0], .value = ""}, DepsOf(c, deps));
      },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

std::unique_ptr<Command> NewSetCommand() {
  auto cmd = std::make_unique<Command>("set <property> <value>");
  cmd->SetShort("Set value for the specified configuration property");
  cmd->SetArgsValidator(ExactArgs(2));
  cmd->SetValidArgsFunction(CompleteKeys);
  cmd->SetSecretPositional(SecretValuePlace);
  AnnotatePositionalArgs(*cmd);
  cmd->SetRun(RunWithDeps(
      [](CommandRun& c, Args args, const Deps& deps) {
        return RunConfigSet({.key = args[0], .value = args[1]}, DepsOf(c, deps));
      },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

std::unique_ptr<Command> NewUnsetCommand() {
  auto cmd = std::make_unique<Command>("unset <property>");
  cmd->SetShort("Unset value for the specified configuration property");
  cmd->SetArgsValidator(ExactArgs(1));
  cmd->SetValidArgsFunction(CompleteKeys);
  AnnotatePositionalArgs(*cmd);
  cmd->SetRun(RunWithDeps(
      [](CommandRun& c, Args args, const Deps& deps) {
        return RunConfigSet({.key = args[0], .value = ""}, DepsOf(c, deps));
      },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

}  // namespace

Status RunConfigList(const ConfigDeps& deps) {
  auto active = LoadActive(deps);
  if (!active) return Fail(active.error());
  (void)io::WriterPrintln(*deps.io.out, ProfileListing(*active->profile));
  return Ok();
}

Status RunConfigGet(const ConfigFieldOptions& options, const ConfigDeps& deps) {
  auto active = LoadActive(deps);
  if (!active) return Fail(active.error());
  auto value = config::GetProfileField(*active->profile, options.key);
  if (!value) return Fail(value.error());
  // The value is the file's text, which a pipe gets as stored, for the scripts that read
  // it. A terminal shows its controls as text, as `config list` shows them; its line
  // breaks (a private key's) stay.
  const bool escape = deps.globals.format->ToTerminal();
  (void)io::WriterPrintln(*deps.io.out, escape ? EscapeControls(*value) : *value);
  return Ok();
}

Status RunConfigSet(const ConfigFieldOptions& options, const ConfigDeps& deps) {
  auto active = LoadActive(deps);
  if (!active) return Fail(active.error());
  if (Status s = config::SetProfileField(*active->profile, options.key, options.value); !s) {
    return s;
  }
  if (Status s = config::SaveChanges(*active->config, active->loaded); !s) return s;
  if (!active->profile->private_key.empty()) {
    WarnIfKeyFileExposed(*deps.io.err, deps.styling, config::ConfigPath(*active->config));
  }
  return Ok();
}

std::string ProfileListing(const Profile& profile) {
  quorix::yaml::MappingWriter w;
  bool any = false;
  for (std::string_view key : kRecordKeys) {
    std::string value = StoredValue(profile, key);
    if (value.empty()) continue;
    // The listing may be shared on a screen or in a log; the key is shown only by `get`.
    if (key == kSecretKey) value = "**HIDDEN**";
    w.String(key, value);
    any = true;
  }
  return any ? w.Text() : std::string("{}\n");
}

std::unique_ptr<Command> NewConfigCommand() {
  auto cmd = std::make_unique<Command>("config");
  cmd->SetShort("Manage CLI configuration");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun([](CommandRun& c, Args) { return c.Help(); });
  // Listed in the order they are added.
  cmd->AddCommand(NewListCommand());
  cmd->AddCommand(NewGetCommand());
  cmd->AddCommand(NewSetCommand());
  cmd->AddCommand(NewUnsetCommand());
  return cmd;
}

}  // namespace quorix::cli::custom
