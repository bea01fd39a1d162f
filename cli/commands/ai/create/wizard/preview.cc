#include "cli/commands/ai/create/wizard/preview.h"

#include <fmt/format.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/quote.h"
#include "base/text.h"
#include "cli/commands/ai/common/command_name.h"
#include "cli/commands/ai/common/shell_quote.h"

namespace quorix::cli::ai {
namespace {

// A list shown one entry a line under its label, or " <none>".
std::string Entries(const std::vector<std::string>& values) {
  if (values.empty()) return " <none>";
  std::string text;
  for (const std::string& v : values) text += "\n    - " + v;
  return text;
}

std::string EnvReference(std::string_view name) { return fmt::format("\"${{{}}}\"", name); }

// KEY=VALUE with the value replaced; an entry without "=" is all name.
std::string MaskedEnv(const std::string& entry) {
  const size_t eq = entry.find('=');
  if (eq == std::string::npos || eq + 1 == entry.size()) return entry;
  return entry.substr(0, eq + 1) + kMaskedValue;
}

bool HasEnvValues(const RunImpl& run) {
  for (const std::string& entry : run.env_strings) {
    const size_t eq = entry.find('=');
    if (eq != std::string::npos && eq + 1 < entry.size()) return true;
  }
  return false;
}

class Words {
 public:
  void Add(std::string value) { words_.push_back({std::move(value), false}); }
  void Raw(std::string value) { words_.push_back({std::move(value), true}); }
  void Flag(std::string_view name, const std::string& value) {
    if (value.empty()) return;
    Add("--" + std::string(name));
    Add(value);
  }
  void Each(std::string_view name, const std::vector<std::string>& values) {
    for (const std::string& v : values) {
      Add("--" + std::string(name));
      Add(v);
    }
  }
  void Switch(std::string_view name, bool on) {
    if (on) Add("--" + std::string(name));
  }
  const std::vector<ShellArg>& words() const { return words_; }

 private:
  std::vector<ShellArg> words_;
};

}  // namespace

std::string ValueOrAuto(const std::string& value) { return value.empty() ? "<auto>" : value; }

std::string ShellJoin(const std::vector<ShellArg>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += words[i].raw ? words[i].value : ShellQuote(words[i].value);
  }
  return out;
}

std::string EnumValueOrDefault(const flags::EnumFlag& flag, std::string_view fallback) {
  if (flag.Number() == 0) return std::string(fallback);
  return flag.String();
}

std::string ResolvedWorkloadCommand(std::string_view program, const RunImpl& run,
                                    const DuzezoRunImpl* duzezo, EnvValues env_values) {
  Words w;
  w.Add(std::string(program));
  w.Add("ai");
  w.Add(duzezo != nullptr ? "duzezo" : (run.endpoint ? "endpoint" : "job"));
  w.Add("create");
  w.Flag("parent-id", run.parent_id);
  w.Flag("name", run.name);
  w.Flag("image", run.image);
  w.Flag("container-command", run.container_command);
  w.Flag("args", run.container_args);
  w.Flag("working-dir", run.working_dir);
  w.Each("container-port", run.container_port_strings);
  for (const std::string& entry : run.env_strings) {
    w.Add("--env");
    w.Add(env_values == EnvValues::kMasked ? MaskedEnv(entry) : entry);
  }
  w.Each("env-secret", run.env_secret_strings);
  w.Each("volume", run.volume_strings);
  w.Each("inject-file", run.inject_file_strings);
  w.Flag("shm-size", run.shm_size_string);
  w.Each("ssh-key", run.ssh_key_strings);
  w.Flag("registry-username", run.registry_username);
  if (!run.registry_password.empty()) {
    w.Add("--registry-password");
    w.Raw(EnvReference(kRegistryPasswordEnv));
  }
  w.Flag("registry-secret", run.registry_secret);
  w.Flag("platform", run.platform);
  w.Flag("preset", run.preset);
  w.Flag("disk-size", run.disk_size_string);
  w.Flag("subnet-id", run.subnet_id);
  w.Switch("preemptible", run.preemptible);
  w.Switch("on-demand", run.on_demand);
  w.Switch("follows-spot-price", run.follows_spot_price);
  w.Flag("spot-pricing-policy-id", run.spot_pricing_policy_id);
  if (duzezo != nullptr) {
    w.Flag("template", duzezo->template_id);
    if (!duzezo->input_strings.empty()) w.Flag("input", kMaskedValue);
    w.Flag("workspace-path", duzezo->workspace_path);
    if (duzezo->primary_route_port != 0) {
      w.Flag("primary-route-port", std::to_string(duzezo->primary_route_port));
    }
    if (!duzezo->auth_token_secret.empty()) w.Flag("auth-token-secret", kMaskedValue);
    w.Switch("public", run.public_ip);
  } else if (run.endpoint) {
    w.Switch("public", run.public_ip);
    if (run.auth.Number() != 0) w.Flag("auth", run.auth.String());
    if (!run.token.empty()) {
      w.Add("--token");
      w.Raw(EnvReference(kAuthTokenEnv));
    }
    w.Flag("token-secret", run.token_secret);
  } else {
    if (run.restart_policy.Number() != 0) w.Flag("restart-policy", run.restart_policy.String());
    if (run.timeout.count() != 0) w.Flag("timeout", FormatDuration(run.timeout));
  }
  return ShellJoin(w.words());
}

std::string ResolvedCommand(const InteractiveCreateImpl& wizard, EnvValues env_values) {
  return ResolvedWorkloadCommand(CommandName(), wizard.run,
                                 wizard.IsDuzezo() ? &wizard.duzezo : nullptr, env_values);
}

void WriteResolvedCommandEnvExports(std::string& text, const RunImpl& run,
                                    std::string_view indent) {
  auto line = [&](std::string_view name) {
    text += fmt::format("{}export {}=...\n", indent, name);
  };
  if (!run.registry_password.empty()) line(kRegistryPasswordEnv);
  if (run.endpoint && !run.token.empty()) line(kAuthTokenEnv);
}

std::string PreviewText(const InteractiveCreateImpl& wizard, EnvValues env_values) {
  const RunImpl& run = wizard.run;
  const DuzezoRunImpl& duzezo = wizard.duzezo;
  std::string t = "\nVereziredu ZI workload preview:\n\n";
  auto line = [&t](std::string text) {
    t += text;
    t += '\n';
  };
  line("  Type:       " + wizard.kind);
  line("  Project:    " + ValueOrAuto(run.parent_id));
  line("  Subnet:     " + ValueOrAuto(run.subnet_id));
  line("  Name:       " + ValueOrAuto(run.name));
  line("  Image:      " + ValueOrAuto(run.image));
  line("  Platform:   " + ValueOrAuto(run.platform));
  line("  Preset:     " + ValueOrAuto(run.preset));
  line("  Disk size:  " + ValueOrAuto(run.disk_size_string));
  if (wizard.IsDuzezo()) {
    line("  Template:   " + ValueOrAuto(duzezo.template_id));
    line("  Inputs:    ***");
    line("  Workspace:  " + ValueOrAuto(duzezo.workspace_path));
    if (duzezo.primary_route_port != 0) {
      line(fmt::format("  Route port: {}", duzezo.primary_route_port));
    }
    line(fmt::format("  Public IP:  {}", run.public_ip));
    line("  Auth secret: ***");
  } else if (run.endpoint) {
    line(fmt::format("  Public IP:  {}", run.public_ip));
    line("  Auth:       " + EnumValueOrDefault(run.auth, "none"));
  } else {
    line("  Timeout:    " + FormatDuration(run.timeout));
    line("  Restart:    " + EnumValueOrDefault(run.restart_policy, "never"));
  }
  if (!run.spot_pricing_policy_id.empty()) line("  Pricing policy: " + run.spot_pricing_policy_id);
  line("  Env:        " + (run.env_strings.empty()
                               ? std::string("<none>")
                               : fmt::format("{} inline", run.env_strings.size())));
  line("  Env secrets:" + Entries(run.env_secret_strings));
  std::string registry = "<none>";
  if (!run.registry_secret.empty()) {
    registry = "KeepCask selector " + run.registry_secret;
  } else if (!run.registry_username.empty() || !run.registry_password.empty()) {
    registry = "inline credentials";
  }
  line("  Registry:   " + registry);
  std::string token = "<not applicable>";
  if (run.endpoint && !wizard.IsDuzezo()) {
    if (!run.token_secret.empty()) {
      token = "KeepCask selector " + run.token_secret;
    } else if (!run.token.empty()) {
      token = "inline token";
    } else if (run.auth.Number() == kAuthToken) {
      token = "will be generated on create";
    } else {
      token = "<none>";
    }
  }
  line("  Token:      " + token);
  line("  Volumes:   " + Entries(run.volume_strings));
  line("  Files:     " + Entries(run.inject_file_strings));
  t += "\nResolved command:\n\n";
  WriteResolvedCommandEnvExports(t, run, "  ");
  t += "  " + ResolvedCommand(wizard, env_values) + "\n";
  return t;
}

EnvValues CommandEnvValues(const InteractiveCreateImpl& wizard) {
  return wizard.interactive ? EnvValues::kClear : EnvValues::kMasked;
}

void PrintPreview(const InteractiveCreateImpl& wizard) {
  const EnvValues env_values = CommandEnvValues(wizard);
  if (wizard.deps.io.out != nullptr) {
    // On a terminal the values (a platform's, an image's, the user's) show their controls
    // escaped; elsewhere the text is written as it is.
    const std::string text = PreviewText(wizard, env_values);
    *wizard.deps.io.out << (wizard.interactive ? EscapeControls(text) : text) << '\n';
  }
  if (env_values == EnvValues::kMasked && HasEnvValues(wizard.run)) {
    wizard.Warn(
        "The values of --env are shown as *** because the output is not a terminal; put them "
        "back before running the command.");
  }
}

}  // namespace quorix::cli::ai
