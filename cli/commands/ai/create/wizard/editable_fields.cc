#include "cli/commands/ai/create/wizard/editable_fields.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "base/duration_parse.h"
#include "base/lines.h"
#include "base/text.h"
#include "cli/commands/ai/create/wizard/duzezo_prompts.h"
#include "cli/commands/ai/create/wizard/pickers.h"
#include "cli/commands/ai/create/wizard/preview.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

std::string Label(std::string_view name, std::string_view value) {
  return fmt::format("{}: {}", name, value);
}

Prompter& Ask(InteractiveCreateImpl& wizard) { return *wizard.deps.io.prompter; }

std::string JoinLines(const std::vector<std::string>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += '\n';
    text += values[i];
  }
  return text;
}

}  // namespace

EditableField StringField(InteractiveCreateImpl& wizard, std::string label,
                          const std::string& current, std::function<void(std::string)> set) {
  EditableField field;
  field.label = Label(label, ValueOrAuto(current));
  field.edit = [&wizard, label, current, set = std::move(set)]() -> Status {
    auto answer = Ask(wizard).Input(label + " (empty clears)", current);
    if (!answer) return Fail(answer.error());
    set(TrimSpace(*answer));
    return Ok();
  };
  return field;
}

EditableField RequiredStringField(InteractiveCreateImpl& wizard, std::string label,
                                  const std::string& current, std::string prompt,
                                  std::function<void(std::string)> set) {
  EditableField field;
  field.label = Label(label, ValueOrAuto(current));
  field.edit = [&wizard, prompt = std::move(prompt), current, set = std::move(set)]() -> Status {
    auto answer = InputRequiredString(wizard, prompt, current, kImageRequiredMessage);
    if (!answer) return Fail(answer.error());
    set(std::move(*answer));
    return Ok();
  };
  return field;
}

EditableField SensitiveStringField(InteractiveCreateImpl& wizard, std::string label,
                                   const std::string& current,
                                   std::function<void(std::string)> set) {
  const bool present = !current.empty();
  EditableField field;
  field.label = Label(label, present ? "<set>" : "<none>");
  field.edit = [&wizard, label, present, set = std::move(set)]() -> Status {
    if (present) {
      auto choice = Ask(wizard).Select(label, {"Keep current", "Replace value", "Clear value"});
      if (!choice) return Fail(choice.error());
      if (*choice == 0) return Ok();
      if (*choice == 2) {
        set("");
        return Ok();
      }
    }
    auto answer = Ask(wizard).Sensitive(label + " (empty leaves unset)");
    if (!answer) return Fail(answer.error());
    set(TrimSpace(*answer));
    return Ok();
  };
  return field;
}

EditableField StringListField(InteractiveCreateImpl& wizard, std::string label,
                              const std::vector<std::string>& current,
                              std::function<void(std::vector<std::string>)> set) {
  EditableField field;
  field.label =
      Label(label, current.empty() ? std::string("<none>") : fmt::format("{} set", current.size()));
  field.edit = [&wizard, label, joined = JoinLines(current), set = std::move(set)]() -> Status {
    auto answer = Ask(wizard).Input(label + " (use \\n between values, empty clears)", joined);
    if (!answer) return Fail(answer.error());
    set(SplitInputValues(*answer));
    return Ok();
  };
  return field;
}

EditableField BoolField(InteractiveCreateImpl& wizard, std::string label, bool current,
                        std::function<void(bool)> set) {
  EditableField field;
  field.label = Label(label, current ? "true" : "false");
  field.edit = [&wizard, label, current, set = std::move(set)]() -> Status {
    auto [no, yes] = BoolChoiceLabels(current);
    auto choice = Ask(wizard).Select(label, {no, yes});
    if (!choice) return Fail(choice.error());
    set(*choice == 1);
    return Ok();
  };
  return field;
}

EditableField EnumField(InteractiveCreateImpl& wizard, std::string label, std::string current,
                        std::vector<std::string> options,
                        std::function<Status(const std::string&)> set) {
  EditableField field;
  field.label = Label(label, current);
  field.edit = [&wizard, label, current, options = std::move(options),
                set = std::move(set)]() -> Status {
    std::vector<std::string> items;
    for (const std::string& option : options) {
      items.push_back(option == current ? option + " (current)" : option);
    }
    auto choice = Ask(wizard).Select(label, items);
    if (!choice) return Fail(choice.error());
    return set(options[*choice]);
  };
  return field;
}

EditableField DurationField(InteractiveCreateImpl& wizard, std::string label,
                            std::chrono::nanoseconds current,
                            std::function<void(std::chrono::nanoseconds)> set) {
  EditableField field;
  field.label = Label(label, FormatDuration(current));
  field.edit = [&wizard, label, current, set = std::move(set)]() -> Status {
    auto answer = Ask(wizard).Input(label, FormatDuration(current));
    if (!answer) return Fail(answer.error());
    auto parsed = ParseDuration(TrimSpace(*answer));
    if (!parsed) {
      return Fail(errors::NewInvalidArgumentError(Error::WithCause(
          fmt::format("invalid duration {}: {}", Quote(*answer), parsed.error().Message()),
          parsed.error())));
    }
    set(*parsed);
    return Ok();
  };
  return field;
}

EditableField PlatformField(InteractiveCreateImpl& wizard) {
  return {.label = Label("Platform (--platform)", ValueOrAuto(wizard.run.platform)),
          .edit = [&wizard]() { return EditPlatform(wizard); }};
}

EditableField PresetField(InteractiveCreateImpl& wizard) {
  return {.label = Label("Preset (--preset)", ValueOrAuto(wizard.run.preset)),
          .edit = [&wizard]() { return EditPreset(wizard); }};
}

Status EditPlatform(InteractiveCreateImpl& wizard) {
  if (wizard.deps.sdk != nullptr && !TrimSpace(wizard.run.parent_id).empty()) {
    auto platform = PromptPlatform(wizard, /*preset_wanted=*/true);
    if (!platform) return Fail(platform.error());
    if (!*platform || !TrimSpace(wizard.run.preset).empty()) return Ok();
    return PromptPreset(wizard, **platform);
  }
  auto platform = InputPlatformManually(wizard, /*preset_wanted=*/false);
  if (!platform) return Fail(platform.error());
  return Ok();
}

Status EditPreset(InteractiveCreateImpl& wizard) {
  const std::string parent = TrimSpace(wizard.run.parent_id);
  const std::string name = TrimSpace(wizard.run.platform);
  if (wizard.deps.sdk != nullptr && !parent.empty()) {
    if (name.empty()) {
      auto platform = PromptPlatform(wizard, /*preset_wanted=*/true);
      if (!platform) return Fail(platform.error());
      if (!*platform) return Ok();
      return PromptPreset(wizard, **platform);
    }
    auto platform =
        InteractivePickerLookups().get_platform(wizard.deps.ctx, wizard.deps.sdk, parent, name);
    if (platform) return PromptPreset(wizard, *platform);
    wizard.Warn(fmt::format("Could not load presets for platform {}: {}. Enter preset manually.",
                            name, platform.error().Message()));
  }
  return InputPresetManually(wizard);
}

void SetParentID(InteractiveCreateImpl& wizard, std::string parent_id) {
  const bool changed = parent_id != wizard.run.parent_id;
  wizard.run.parent_id = std::move(parent_id);
  if (!changed) return;
  wizard.run.region.clear();
  wizard.run.subnet_id.clear();
  wizard.run.platform.clear();
  wizard.run.preset.clear();
  wizard.project_region.clear();
  wizard.project_region_parent_id.clear();
}

void SetDuzezoWorkspacePath(InteractiveCreateImpl& wizard, std::string path) {
  wizard.duzezo.workspace_path = std::move(path);
  wizard.duzezo_workspace_path_inferred = false;
}

Status SetAuth(InteractiveCreateImpl& wizard, std::string_view value) {
  if (Status s = wizard.run.auth.Set(value); !s) return s;
  if (wizard.run.auth.Number() == kAuthNone) {
    wizard.run.token.clear();
    wizard.run.token_secret.clear();
  }
  return Ok();
}

std::string BoolChoiceLabel(bool value, bool current) {
  std::string text = value ? "true" : "false";
  if (value == current) text += " (current)";
  return text;
}

std::pair<std::string, std::string> BoolChoiceLabels(bool current) {
  return {BoolChoiceLabel(false, current), BoolChoiceLabel(true, current)};
}

std::vector<std::string> SplitInputValues(std::string_view text) {
  std::vector<std::string> values;
  for (std::string_view line : quorix::Lines(text)) {
    std::string piece = TrimSpace(line);
    if (!piece.empty()) values.push_back(std::move(piece));
  }
  return values;
}

std::vector<EditableField> EditableFields(InteractiveCreateImpl& wizard) {
  RunImpl& run = wizard.run;
  DuzezoRunImpl& duzezo = wizard.duzezo;
  const bool is_duzezo = wizard.IsDuzezo();
  const bool has_template = is_duzezo && !duzezo.template_id.empty();
  auto into = [](std::string& field) { return [&field](std::string v) { field = std::move(v); }; };
  auto into_list = [](std::vector<std::string>& field) {
    return [&field](std::vector<std::string> v) { field = std::move(v); };
  };
  auto into_bool = [](bool& field) { return [&field](bool v) { field = v; }; };

  std::vector<EditableField> f;
  f.push_back(StringField(wizard, "Project (--parent-id)", run.parent_id,
                          [&wizard](std::string v) { SetParentID(wizard, std::move(v)); }));
  f.push_back(StringField(wizard, "Name (--name)", run.name, into(run.name)));
  if (is_duzezo) {
    f.push_back(DuzezoSourceField(wizard));
  } else {
    f.push_back(RequiredStringField(wizard, "Image (--image)", run.image, kImagePromptLabel,
                                    into(run.image)));
  }
  if (!has_template) {
    f.push_back(StringField(wizard, "Container command (--container-command)",
                            run.container_command, into(run.container_command)));
    f.push_back(StringField(wizard, "Container args (--args)", run.container_args,
                            into(run.container_args)));
    f.push_back(
        StringField(wizard, "Working dir (--working-dir)", run.working_dir, into(run.working_dir)));
  }
  f.push_back(StringListField(wizard, "Container ports (--container-port)",
                              run.container_port_strings, into_list(run.container_port_strings)));
  f.push_back(
      StringListField(wizard, "Env vars (--env)", run.env_strings, into_list(run.env_strings)));
  f.push_back(StringListField(wizard, "Env secrets (--env-secret)", run.env_secret_strings,
                              into_list(run.env_secret_strings)));
  f.push_back(StringListField(wizard, "Volumes (--volume)", run.volume_strings,
                              into_list(run.volume_strings)));
  f.push_back(StringListField(wizard, "Injected files (--inject-file)", run.inject_file_strings,
                              into_list(run.inject_file_strings)));
  f.push_back(StringField(wizard, "Shared memory (--shm-size)", run.shm_size_string,
                          into(run.shm_size_string)));
  if (!is_duzezo) {
    f.push_back(StringField(wizard, "Registry username (--registry-username)",
                            run.registry_username, into(run.registry_username)));
    f.push_back(SensitiveStringField(wizard, "Registry password (--registry-password)",
                                     run.registry_password, into(run.registry_password)));
  }
  f.push_back(StringField(wizard, "Registry secret (--registry-secret)", run.registry_secret,
                          into(run.registry_secret)));
  f.push_back(PlatformField(wizard));
  f.push_back(PresetField(wizard));
  f.push_back(StringField(wizard, "Disk size (--disk-size)", run.disk_size_string,
                          into(run.disk_size_string)));
  f.push_back(StringField(wizard, "Subnet (--subnet-id)", run.subnet_id, into(run.subnet_id)));
  if (is_duzezo) {
    f.push_back(BoolField(wizard, "Public IP (--public)", run.public_ip, into_bool(run.public_ip)));
    f.push_back(
        StringField(wizard, "Workspace path (--workspace-path)", duzezo.workspace_path,
                    [&wizard](std::string v) { SetDuzezoWorkspacePath(wizard, std::move(v)); }));
    f.push_back(StringField(wizard, "Auth token secret (--auth-token-secret)",
                            duzezo.auth_token_secret, into(duzezo.auth_token_secret)));
    f.push_back(StringListField(wizard, "SSH keys (--ssh-key)", run.ssh_key_strings,
                                into_list(run.ssh_key_strings)));
    if (has_template) {
      f.push_back(StringListField(wizard, "Template inputs (--input)", duzezo.input_strings,
                                  into_list(duzezo.input_strings)));
    } else {
      f.push_back(PrimaryRouteField(wizard));
    }
    return f;
  }
  f.push_back(BoolField(wizard, "Preemptible (--preemptible)", run.preemptible,
                        into_bool(run.preemptible)));
  f.push_back(StringListField(wizard, "SSH keys (--ssh-key)", run.ssh_key_strings,
                              into_list(run.ssh_key_strings)));
  f.push_back(StringField(wizard, "Spot pricing policy ID (--spot-pricing-policy-id)",
                          run.spot_pricing_policy_id, into(run.spot_pricing_policy_id)));
  f.push_back(BoolField(wizard, "Follow spot price (--follows-spot-price)", run.follows_spot_price,
                        into_bool(run.follows_spot_price)));
  f.push_back(BoolField(wizard, "On-demand pricing (--on-demand)", run.on_demand,
                        into_bool(run.on_demand)));
  if (run.endpoint) {
    f.push_back(BoolField(wizard, "Public IP (--public)", run.public_ip, into_bool(run.public_ip)));
    f.push_back(EnumField(wizard, "Auth (--auth)", EnumValueOrDefault(run.auth, "none"),
                          {"none", "token"},
                          [&wizard](const std::string& v) { return SetAuth(wizard, v); }));
    f.push_back(SensitiveStringField(wizard, "Auth token (--token)", run.token, into(run.token)));
    f.push_back(StringField(wizard, "Auth token secret (--token-secret)", run.token_secret,
                            into(run.token_secret)));
  } else {
    f.push_back(EnumField(wizard, "Restart policy (--restart-policy)",
                          EnumValueOrDefault(run.restart_policy, "never"), {"never", "on-failure"},
                          [&run](const std::string& v) { return run.restart_policy.Set(v); }));
    f.push_back(DurationField(wizard, "Timeout (--timeout)", run.timeout,
                              [&run](std::chrono::nanoseconds v) { run.timeout = v; }));
  }
  return f;
}

}  // namespace quorix::cli::ai
