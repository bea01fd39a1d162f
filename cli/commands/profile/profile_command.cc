#include "cli/commands/profile/profile_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/quote.h"
#include "base/text.h"
#include "cli/app/config/config.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/profile/create_update.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/completion_helpers.h"
#include "cli/core/run_record.h"
#include "cli/globals/run_globals.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"

namespace quorix::cli::custom {
namespace {

Error InvalidArgument(std::string message) {
  return Error::Of(errors::InvalidArgumentError{}, std::move(message));
}

Result<std::shared_ptr<config::ConfigReader>> Load(const ProfileDeps& deps,
                                                   const config::ReaderFlags& flags) {
  auto cfg = config::LoadConfig(deps.ctx, flags, false, deps.logger);
  if (!cfg) return Fail(cfg.error());
  config::NoteConfigLoaded(**cfg, deps.logger, *deps.io.err);
  return cfg;
}

void Println(const ProfileDeps& deps, std::string_view text) {
  (void)io::WriterPrintln(*deps.io.out, text);
}

// A name from the file as a line shows it: a terminal shows its controls as text, a pipe,
// where scripts read the name, gets it as stored.
std::string ShownName(const ProfileDeps& deps, std::string_view name) {
  if (deps.globals.format->ToTerminal()) return EscapeControlsInLine(name);
  return std::string(name);
}

// A name as an entry of a list, one a line: as stored to a pipe but for its line breaks,
// written \n, so that no part of a name reads as an entry of its own.
std::string ListedName(const ProfileDeps& deps, std::string_view name) {
  if (deps.globals.format->ToTerminal()) return EscapeControlsInLine(name);
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

Result<std::shared_ptr<config::ConfigReader>> Load(const ProfileDeps& deps) {
  return Load(deps, ReaderFlagsOf(deps.globals));
}

ProfileDeps DepsOf(const CommandRun& cmd, const Deps& deps) {
  return {.ctx = RunCallContext(cmd.GetContext()),
          .io = CommandIO(cmd),
          .globals = deps.globals,
          .logger = deps.logger,
          .select_profile = [&cmd](std::string name) { SelectProfile(cmd, std::move(name)); }};
}

CompletionFunc CompleteProfiles() {
  return ProfilesArgsFunction([](Command& c) {
    const GlobalOptions& globals = GlobalsOf(c.GetContext());
    return config::ListProfiles(RunCallContext(c.GetContext()), ReaderFlagsOf(globals),
                                RunRecordOf(c.GetContext()).logger.Get());
  });
}

std::unique_ptr<Command> NewActiveCommand() {
  auto cmd = std::make_unique<Command>("active");
  cmd->SetShort("Print active profile name, set in the config.");
  cmd->SetLong(
      "Print active profile name, set in the config, regardless of CLI flags and environment "
      "variables. It can be set by 'profile activate' command.");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps(
      [](CommandRun& c, Args, const Deps& deps) { return RunProfileActive(DepsOf(c, deps)); },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

std::unique_ptr<Command> NewCurrentCommand() {
  auto cmd = std::make_unique<Command>("current");
  cmd->SetShort("Print current profile name.");
  cmd->SetLong(
      "Print current profile name, selected by CLI. It can be either the active profile from "
      "the config or the profile from --profile flag, or from the environment variable "
      "QUORIX_PROFILE.");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps(
      [](CommandRun& c, Args, const Deps& deps) { return RunProfileCurrent(DepsOf(c, deps)); },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

std::unique_ptr<Command> NewListCommand() {
  auto cmd = std::make_unique<Command>("list");
  cmd->SetShort("List profiles");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps(
      [](CommandRun& c, Args, const Deps& deps) { return RunProfileList(DepsOf(c, deps)); },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

// activate and delete: the argument names the profile, and --profile may only repeat it.
std::unique_ptr<Command> NewNamedCommand(Text use, Text short_help, ProfileChange change) {
  auto cmd = std::make_unique<Command>(std::move(use));
  cmd->SetShort(std::move(short_help));
  cmd->SetArgsValidator(ExactArgs(1));
  cmd->SetValidArgsFunction(CompleteProfiles());
  cmd->SetRun(RunWithDeps(
      [change](CommandRun& c, Args args, const Deps& deps) {
        return RunProfileChange({.name = args[0], .change = change}, DepsOf(c, deps));
      },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

}  // namespace

Status RunProfileActive(const ProfileDeps& deps) {
  auto cfg = Load(deps);
  if (!cfg) return Fail(cfg.error());
  const vosdk::config::Config& model = *(*cfg)->GetConfig();
  auto profile = model.GetDefaultProfile();
  if (!profile) return Fail(profile.error());
  // An entry without values still has its name as the default.
  std::string name = *profile != nullptr ? (*profile)->name : model.default_profile;
  if (name.empty() && model.profiles.size() == 1) name = model.profiles.begin()->first;
  Println(deps, ShownName(deps, name));
  return Ok();
}

Status RunProfileCurrent(const ProfileDeps& deps) {
  auto cfg = Load(deps);
  if (!cfg) return Fail(cfg.error());
  Println(deps, ShownName(deps, (*cfg)->CurrentProfileName()));
  return Ok();
}

Status RunProfileList(const ProfileDeps& deps) {
  auto cfg = Load(deps);
  if (!cfg) return Fail(cfg.error());
  const vosdk::config::Config& model = *(*cfg)->GetConfig();
  const std::string& flag = deps.globals.profile;
  if (!flag.empty()) {
    if (auto p = model.GetProfile(flag); !p) return Fail(p.error());
  }
  const std::string& def = model.default_profile;
  std::vector<std::string> lines;
  for (const auto& [name, profile] : model.profiles) {
    const std::string shown = ListedName(deps, name);
    if (name == def) {
      lines.push_back(shown + " [default]");
    } else if (!flag.empty() && name == flag) {
      lines.push_back(shown + " [active]");
    } else {
      lines.push_back(shown);
    }
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) Println(deps, line);
  return Ok();
}

Status RunProfileChange(const ProfileChangeOptions& options, const ProfileDeps& deps) {
  const std::string& name = options.name;
  const ProfileChange& change = options.change;
  const std::string& flag = deps.globals.profile;
  if (!flag.empty() && flag != name) {
    return Fail(InvalidArgument("can not use --profile flag in conjunction with 'profile " +
                                change.verb + "' command"));
  }
  // The reader then selects the named profile, so a name that names none fails the load.
  deps.select_profile(name);
  config::ReaderFlags flags = ReaderFlagsOf(deps.globals);
  flags.profile = name;
  auto cfg = Load(deps, flags);
  if (!cfg) return Fail(cfg.error());
  const vosdk::config::Config loaded = config::Snapshot(*(*cfg)->GetConfig());
  if (Status s = change.apply(*(*cfg)->GetConfig(), name); !s) return s;
  if (Status s = config::SaveChanges(**cfg, loaded); !s) return s;
  Println(deps, "profile " + Quote(name) + " " + change.done);
  return Ok();
}

ProfileChange ActivateChange() {
  return {.verb = "activate",
          .done = "activated",
          .apply = [](vosdk::config::Config& cfg, const std::string& name) {
            return config::SetDefaultProfile(cfg, name);
          }};
}

ProfileChange DeleteChange() {
  return {.verb = "delete",
          .done = "deleted",
          .apply = [](vosdk::config::Config& cfg, const std::string& name) {
            return config::DeleteProfile(cfg, name);
          }};
}

std::unique_ptr<Command> NewProfileCommand() {
  auto cmd = std::make_unique<Command>("profile");
  cmd->SetShort("Manage configuration profiles");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun([](CommandRun& c, Args) { return c.Help(); });
  cmd->AddCommand(NewActiveCommand());
  cmd->AddCommand(
      NewNamedCommand("activate <profile>", "Activate the specified profile", ActivateChange()));
  cmd->AddCommand(NewCurrentCommand());
  cmd->AddCommand(
      profile::GenerateCreateOrUpdateCommand("create [profile]", "Create a new profile", false));
  cmd->AddCommand(
      profile::GenerateCreateOrUpdateCommand("update [profile]", "Update a profile", true));
  cmd->AddCommand(NewListCommand());
  cmd->AddCommand(
      NewNamedCommand("delete <profile>", "Delete the specified profile", DeleteChange()));
  return cmd;
}

}  // namespace quorix::cli::custom
