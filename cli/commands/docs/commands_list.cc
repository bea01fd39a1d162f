#include "cli/commands/docs/commands_list.h"

#include <algorithm>
#include <set>
#include <vector>

#include "base/text.h"
#include "cli/commands/docs/yaml_writer.h"
#include "cli/core/annotations.h"
#include "cli/core/output_failure.h"
#include "cli/flags/normalization_switch.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/runtime/errors/errors.h"
#include "cli/usage/template_help.h"

namespace quorix::cli::docs {
namespace {

using nlohmann::ordered_json;

struct ListedFlag {
  std::string name;
  bool deprecated = false;
  std::string details;
};

std::vector<ListedFlag> CollectFlagSet(const flags::FlagSet& set, const CommandsListOptions& o) {
  std::vector<ListedFlag> out;
  set.VisitAll([&](const flags::Flag& f) {
    if (f.Hidden() && !o.with_hidden) return;
    ListedFlag l{.name = std::string(f.Name()), .deprecated = false, .details = {}};
    if (o.with_deprecated) {
      const std::vector<std::string>* d = f.Annotation(kDeprecationDetails);
      if (d != nullptr && !d->empty() && !d->front().empty()) {
        l.deprecated = true;
        l.details = d->front();
      }
    }
    out.push_back(std::move(l));
  });
  std::sort(out.begin(), out.end(),
            [](const ListedFlag& a, const ListedFlag& b) { return a.name < b.name; });
  return out;
}

ordered_json FlagsJSON(const std::vector<ListedFlag>& flags) {
  ordered_json out = ordered_json::array();
  for (const ListedFlag& f : flags) {
    if (!f.deprecated) {
      out.push_back(f.name);
      continue;
    }
    ordered_json obj = ordered_json::object();
    obj["deprecated"] = true;
    obj["deprecation_details"] = f.details;
    obj["name"] = f.name;
    out.push_back(std::move(obj));
  }
  return out;
}

Command& TargetOf(Command& cmd) {
  // The tree passes remove aliases whose original went; one that still does not resolve
  // is listed with what it has itself.
  Command* target = aliasing::ResolveOriginal(cmd);
  return target != nullptr ? *target : cmd;
}

Result<ordered_json> Collect(Command& cmd, std::set<Command*>& visiting,
                             const CommandsListOptions& o) {
  if (!o.with_inner && cmd.Name() == "inner") return ordered_json();
  Result<std::map<std::string, std::string>> aliases = CollectAliases(cmd);
  if (!aliases) {
    return Fail(
        Error::Wrap("collecting aliases for command " + std::string(cmd.Name()), aliases.error()));
  }
  Command& target = TargetOf(cmd);
  ordered_json r = ordered_json::object();
  r["name"] = std::string(cmd.Name());
  if (!target.Short().empty()) r["short"] = std::string(target.Short());
  if (auto schema = target.Annotation(kInputJsonSchema); schema && !schema->empty()) {
    r["input_json_schema"] = std::string(*schema);
  }
  ordered_json subcommands = ordered_json::array();
  if (!visiting.contains(&target)) {
    visiting.insert(&target);
    for (const auto& child : target.Commands()) {
      // The list is of the program's own commands, not the framework's help and completion.
      if (child->IsDefaultCommand()) continue;
      Result<ordered_json> c = Collect(*child, visiting, o);
      if (!c) {
        visiting.erase(&target);
        return Fail(
            Error::WithCause(std::string(child->Name()) + " " + c.error().Message(), c.error()));
      }
      if (!c->is_null()) subcommands.push_back(std::move(*c));
    }
    visiting.erase(&target);
  }
  if (!subcommands.empty()) r["subcommands"] = std::move(subcommands);
  if (o.with_deprecated) {
    if (!usage::DeprecatedMessage(&cmd).empty()) r["deprecated"] = true;
    if (auto d = cmd.Annotation(kDeprecationDetails); d && !d->empty()) {
      r["deprecation_details"] = std::string(*d);
    }
  }
  ordered_json local = FlagsJSON(CollectFlagSet(target.LocalNonPersistentFlags(), o));
  if (!local.empty()) r["flags"] = std::move(local);
  if (!aliases->empty()) {
    ordered_json a = ordered_json::object();
    for (const auto& [alias, flag] : *aliases) a[alias] = flag;
    r["aliases"] = std::move(a);
  }
  if (auto of = cmd.Annotation(kAliasOf); of && !of->empty()) r["alias_of"] = std::string(*of);
  ordered_json persistent = FlagsJSON(CollectFlagSet(target.PersistentFlags(), o));
  if (!persistent.empty()) r["persistent_flags"] = std::move(persistent);
  return r;
}

Status Write(std::ostream& out, std::string_view text) {
  out << text;
  out.flush();
  if (!out) return Fail(errors::NewInternalError(OutputWriteFailure(out)));
  return Ok();
}

void PrintFlagGroup(std::string& out, const flags::FlagSet& set, std::string_view title,
                    const CommandsListOptions& o) {
  const std::vector<ListedFlag> flags = CollectFlagSet(set, o);
  if (flags.empty()) return;
  out += "  " + std::string(title) + "\n";
  for (const ListedFlag& f : flags) {
    out += "  --" + f.name + (f.deprecated ? " (deprecated)" : "") + "\n";
  }
  out += "\n";
}

Status PrintCommand(Command& cmd, std::set<Command*>& visiting, const std::string& prefix,
                    std::ostream& w, const CommandsListOptions& o) {
  if (!o.with_inner && cmd.Name() == "inner") return Ok();
  const std::string line = prefix + " " + std::string(cmd.Name());
  std::string out = line;
  if (o.with_deprecated && cmd.Annotation(kDeprecated).has_value()) out += " (deprecated)";
  out += "\n";
  if (auto of = cmd.Annotation(kAliasOf); of && !of->empty()) {
    out += "  Alias of:\n  - " + std::string(*of) + "\n\n";
  }
  Command& target = TargetOf(cmd);
  Result<std::map<std::string, std::string>> aliases = CollectAliases(cmd);
  if (!aliases) {
    return Fail(
        Error::Wrap("collecting aliases for command " + std::string(cmd.Name()), aliases.error()));
  }
  PrintFlagGroup(out, target.LocalFlags(), "Flags:", o);
  PrintFlagGroup(out, target.InheritedFlags(), "Global Flags:", o);
  if (!aliases->empty()) {
    out += "  Aliases:\n";
    for (const auto& [alias, flag] : *aliases) out += "  --" + alias + " -> --" + flag + "\n";
    out += "\n";
  }
  if (Status s = Write(w, out); !s) return s;
  if (visiting.contains(&target)) return Ok();
  visiting.insert(&target);
  for (const auto& child : target.Commands()) {
    if (child->IsDefaultCommand()) continue;
    if (Status s = PrintCommand(*child, visiting, line, w, o); !s) {
      visiting.erase(&target);
      return Fail(
          Error::WithCause(std::string(child->Name()) + " " + s.error().Message(), s.error()));
    }
  }
  visiting.erase(&target);
  return Ok();
}

}  // namespace

Result<std::map<std::string, std::string>> CollectAliases(Command& cmd) {
  std::map<std::string, std::string> out;
  // A generated command's flags builder may add aliases derived from the flag names.
  cmd.Flags();
  const std::optional<std::string_view> text = cmd.Annotation(kFlagAliases);
  if (!text || *text == "null") return out;
  nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) {
    return Fail("unmarshalling flag aliases: " +
                std::string(parsed.is_discarded() ? "invalid JSON" : "not a JSON array"));
  }
  const flags::FlagSet inherited = cmd.InheritedFlags();
  const flags::FlagSet local = cmd.LocalFlags();
  for (const nlohmann::json& item : parsed) {
    if (!item.is_object()) return Fail("unmarshalling flag aliases: an entry is not an object");
    const std::string alias = item.value("alias", "");
    const std::string flag = item.value("flag", "");
    if (local.Lookup(flag) == nullptr && inherited.Lookup(flag) == nullptr) {
      return Fail("flag " + Quote(flag) + " not found for alias " + Quote(alias));
    }
    if (local.Lookup(alias) != nullptr) {
      return Fail("alias " + Quote(alias) + " is shadowing an existing local flag");
    }
    if (inherited.Lookup(alias) != nullptr) {
      return Fail("alias " + Quote(alias) + " is shadowing an existing inherited flag");
    }
    out[alias] = flag;
  }
  return out;
}

Result<ordered_json> CollectCommand(Command& cmd, const CommandsListOptions& options) {
  std::set<Command*> visiting;
  return Collect(cmd, visiting, options);
}

Status PrintCommandsList(Command& cmd, std::ostream& out, const CommandsListOptions& options,
                         std::string_view format) {
  struct Restore {
    ~Restore() { flags::SkipFlagNormalization() = false; }
  } restore;
  flags::SkipFlagNormalization() = true;
  Command& root = cmd.Root();
  if (format == "yaml" || format == "json") {
    Result<ordered_json> record = CollectCommand(root, options);
    if (!record) return Fail(Error::Wrap("collecting commands", record.error()));
    return Write(out, format == "yaml" ? ToBlockYAML(*record) : ToHTMLSafeJSON(*record, -1) + "\n");
  }
  if (format == "text") {
    std::set<Command*> visiting;
    if (Status s = PrintCommand(root, visiting, "", out, options); !s) {
      return Fail(Error::Wrap("printing commands", s.error()));
    }
    return Ok();
  }
  return Fail(std::string(format) + " format is not supported");
}

}  // namespace quorix::cli::docs
