// The template bindings and filters of the warning printer.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/app/badrequest/format_error.h"
#include "cli/app/warnings/process_warnings.h"
#include "cli/core/process_args.h"

namespace quorix::cli::warnings {
namespace {

using liquid::Value;

// A profile as templates see it: every setting but the private key.
Value ProfileValue(const vosdk::config::Profile* p) {
  if (p == nullptr) return Value();
  return Value(Value::Map{
      {"Name", Value(p->name)},
      {"Endpoint", Value(p->endpoint)},
      {"TokenFile", Value(p->token_file)},
      {"TokenEndpoint", Value(p->token_endpoint)},
      {"AuthType", Value(p->auth_type)},
      {"FederationEndpoint", Value(p->federation_endpoint)},
      {"FederationID", Value(p->federation_id)},
      {"ServiceAccountID", Value(p->service_account_id)},
      {"PublicKeyID", Value(p->public_key_id)},
      {"PrivateKeyFilePath", Value(p->private_key_file_path)},
      {"ServiceAccountCredentialsFilePath", Value(p->service_account_credentials_file_path)},
      {"FederatedSubjectCredentialsFilePath", Value(p->federated_subject_credentials_file_path)},
      {"ParentID", Value(p->parent_id)},
      {"TenantID", Value(p->tenant_id)},
      {"ImpersonateServiceAccountID", Value(p->impersonate_service_account_id)},
  });
}

Value CommandValue(Command& cmd) {
  Value::Array aliases;
  for (const std::string& a : cmd.Aliases()) aliases.push_back(Value(a));
  Value::Map annotations;
  for (const auto& entry : cmd.Annotations()) {
    annotations[std::string(entry.key)] = Value(std::string_view(entry.value));
  }
  return Value(Value::Map{
      {"Name", Value(cmd.Name())},
      {"CommandPath", Value(cmd.CommandPath())},
      {"Use", Value(cmd.Use())},
      {"Short", Value(cmd.Short())},
      {"Long", Value(cmd.Long())},
      {"Example", Value(cmd.Example())},
      {"Aliases", Value(std::move(aliases))},
      {"Deprecated", Value(cmd.Deprecated())},
      {"Hidden", Value(cmd.Hidden())},
      {"Runnable", Value(cmd.Runnable())},
      {"Annotations", Value(std::move(annotations))},
  });
}

std::string ConfigPath(const RunSources& sources) {
  if (!sources.config) return sources.config_flag;
  return config::ConfigPath(*sources.config);
}

// The inherited flags the run's line gave, read in the run's own set.
std::string ChangedGlobalFlags(const Command& cmd, const flags::FlagSet* run) {
  if (run == nullptr) return "";
  std::vector<const flags::Flag*> set;
  const flags::FlagSet inherited = cmd.InheritedFlags();
  for (const auto& f : run->Shared()) {
    if (f->Changed() && inherited.Lookup(f->Name()) == f.get()) set.push_back(f.get());
  }
  std::stable_sort(set.begin(), set.end(), [](const flags::Flag* a, const flags::Flag* b) {
    return a->Name() < b->Name();
  });
  std::string out;
  for (const flags::Flag* f : set) {
    if (!out.empty()) out += ' ';
    out += "--";
    out += f->Name();
    out += '=';
    out += f->value().String();
  }
  return out;
}

}  // namespace

Value::Map BuildBindings(Command& cmd, const RunSources& sources) {
  Value::Map config{{"Path", Value(ConfigPath(sources))}};
  Value::Map cli;
  if (sources.config) {
    Value::Map profiles;
    for (const auto& [name, profile] : sources.config->GetConfig()->profiles) {
      profiles[name] = ProfileValue(profile.get());
    }
    config["Profiles"] = Value(std::move(profiles));
    auto current = config::GetCurrentProfile(*sources.config);
    if (current && *current) cli["Profile"] = ProfileValue(current->get());
  }
  cli["Config"] = Value(std::move(config));
  cli["Command"] = CommandValue(cmd);
  cli["Executable"] = Value(ProcessArgs().empty() ? std::string() : ProcessArgs().front());
  cli["ChangedGlobalFlags"] = Value(ChangedGlobalFlags(cmd, sources.flags));
  cli["Public"] = Value(true);
  return Value::Map{{"CLI", Value(std::move(cli))}};
}

void RegisterFilters(liquid::Engine& engine, Command& cmd) {
  Command* command = &cmd;
  engine.RegisterFilter(
      "flag_name", [command](const Value& in, std::span<const Value>) -> Result<Value> {
        auto found = badrequest::FlagNameAndJSONPathByFieldPath(*command, in.ToText());
        if (!found) return Fail(found.error());
        return Value(found->flag_name);
      });
  engine.RegisterFilter(
      "flag_with_value", [command](const Value& in, std::span<const Value> args) -> Result<Value> {
        if (args.empty()) return Fail(Error("flag_with_value: a value is required"));
        auto found = badrequest::FlagNameAndJSONPathByFieldPath(*command, in.ToText());
        if (!found) return Fail(found.error());
        std::string value = args[0].ToText();
        if (found->json_path.empty()) return Value(found->flag_name + "=" + value);
        auto json = badrequest::JSONStringByPath(found->json_path, value);
        if (!json) return Fail(json.error());
        return Value(found->flag_name + "='" + *json + "'");
      });
}

}  // namespace quorix::cli::warnings
