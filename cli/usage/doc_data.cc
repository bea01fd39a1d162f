#include "cli/usage/doc_data.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "cli/core/annotations.h"
#include "cli/core/typed_path.h"
#include "cli/usage/template_help.h"

namespace quorix::cli::usage {
namespace {

bool HasVisibleFlag(const flags::FlagSet& set) {
  for (const std::shared_ptr<flags::Flag>& f : set.Shared()) {
    if (!f->Hidden()) return true;
  }
  return false;
}

// Weights of the global order; names not listed weigh 0.
int GlobalFlagWeight(std::string_view name) {
  static const std::unordered_map<std::string_view, int> kWeights = {
      {"help", 10},
      {"profile", 9},
      {"format", 8},
      {"file", 7},
      {"config", 6},
      {"debug", 6},
      {"impersonate-service-account-id", 5},
      {"force-routing-code", 5},
      {"color", 4},
      {"no-browser", 4},
      {"insecure", 3},
      {"skip-tls-verification", 3},
      {"auth-timeout", 2},
      {"timeout", 2},
      {"per-retry-timeout", 2},
      {"operation-unreachable-timeout", 2},
      {"retries", 2},
  };
  const auto it = kWeights.find(name);
  return it == kWeights.end() ? 0 : it->second;
}

std::string StringKey(const nlohmann::json& object, const char* key, bool& ok) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return "";
  if (!it->is_string()) {
    ok = false;
    return "";
  }
  return it->get<std::string>();
}

// The annotation's arguments, or nothing when any part of it does not decode.
std::vector<PositionalArgument> DecodePositionalArgs(std::string_view text) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !(doc.is_array() || doc.is_null())) return {};
  std::vector<PositionalArgument> out;
  if (doc.is_null()) return out;
  for (const nlohmann::json& item : doc) {
    if (!item.is_object()) return {};
    bool ok = true;
    PositionalArgument arg{.Name = StringKey(item, "name", ok),
                           .Usage = StringKey(item, "usage", ok)};
    if (!ok) return {};
    out.push_back(std::move(arg));
  }
  return out;
}

}  // namespace

std::vector<FlagUsageLine> FlagsFromFlagSet(const flags::FlagSet& set,
                                            const std::vector<FlagAlias>& aliases) {
  std::vector<FlagUsageLine> lines;
  for (const std::shared_ptr<flags::Flag>& f : set.Shared()) {
    if (!f->Hidden()) lines.push_back(FlagUsageLineFromFlag(*f, aliases));
  }
  // A set marked unsorted lists its flags as they were defined, on every help page.
  if (!set.SortFlags()) return lines;
  std::stable_sort(lines.begin(), lines.end(),
                   [](const FlagUsageLine& a, const FlagUsageLine& b) { return a.Name < b.Name; });
  return lines;
}

std::vector<FlagUsageLine> SortedGlobalFlags(const flags::FlagSet& set,
                                             const std::vector<FlagAlias>& aliases) {
  std::vector<FlagUsageLine> lines = FlagsFromFlagSet(set, aliases);
  std::stable_sort(lines.begin(), lines.end(), [](const FlagUsageLine& a, const FlagUsageLine& b) {
    const int wa = GlobalFlagWeight(a.Name);
    const int wb = GlobalFlagWeight(b.Name);
    if (wa != wb) return wa > wb;
    return a.Name < b.Name;
  });
  return lines;
}

bool IsAdditionalHelpTopicCommand(Command& cmd) {
  if (cmd.Runnable() || !cmd.Deprecated().empty() || cmd.Hidden()) return false;
  for (const auto& child : cmd.Commands()) {
    if (!IsAdditionalHelpTopicCommand(*child)) return false;
  }
  return true;
}

bool ShouldDocumentCommand(Command& cmd) {
  if (!cmd.IsAvailableCommand() && cmd.Deprecated().empty()) return false;
  if (IsAdditionalHelpTopicCommand(cmd)) return false;
  return cmd.Name() != "v1";
}

std::vector<PositionalArgument> GetPositionalArguments(Command& cmd) {
  std::vector<PositionalArgument> args;
  const flags::Flag* id = cmd.Flags().Lookup("id");
  const std::optional<std::string_view> annotation = cmd.Annotation(kPositionalArgs);
  // Help names only what the command line takes: the flag alone is no positional.
  if (id != nullptr && cmd.TakesAWord()) {
    const std::string usage = id->Usage().empty()
                                  ? "ID of the resource to " + std::string(cmd.Name())
                                  : std::string(id->Usage());
    args.push_back({.Name = "id", .Usage = FormatUsage(usage)});
  }
  if (annotation && !annotation->empty()) {
    for (PositionalArgument& arg : DecodePositionalArgs(*annotation)) {
      args.push_back({.Name = std::move(arg.Name), .Usage = FormatUsage(arg.Usage)});
    }
  }
  return args;
}

DocData BuildDocData(Command& cmd) {
  DocData data;
  data.CommandName = std::string(cmd.Name());
  data.UsedPath = TypedPath(cmd);
  data.Short = std::string(cmd.Short());
  data.Long = std::string(cmd.Long());
  data.Deprecated = DeprecatedMessage(&cmd);

  const std::string root_name(cmd.Root().Name());
  for (const Command* alias : AliasesPassed(cmd)) {
    AliasInfo info{.AliasPath = alias->CommandPath(), .OriginalRoot = "", .OriginalPath = ""};
    const std::optional<std::string_view> target = alias->Annotation(kAliasOf);
    if (target && !target->empty()) {
      info.OriginalRoot = root_name;
      info.OriginalPath = std::string(*target);
    }
    data.Aliases.push_back(std::move(info));
  }

  const flags::FlagSet& local = cmd.LocalFlags();
  const bool visible_local = HasVisibleFlag(local);
  if (cmd.HasParent() && (visible_local || !cmd.ValidArgs().empty())) {
    // The page lists the flags apart: its synopsis is the use line as written.
    data.Synopsis = SynopsisInfo{.UseLine = cmd.UseLineWithoutFlags()};
  }

  for (const auto& child : cmd.Commands()) {
    if (!ShouldDocumentCommand(*child)) continue;
    const std::optional<std::string_view> details = child->Annotation(kDeprecationDetails);
    data.Commands.push_back({
        .Name = std::string(child->Name()),
        .CommandPath = child->CommandPath(),
        .NameAndAliases = child->NameAndAliases(),
        .Short = std::string(child->Short()),
        .DeprecationInfo = details ? DeprecatedInfoForSubcommand(*details) : "",
        .HasSubCommands = child->HasSubCommands(),
    });
  }

  data.PositionalArgs = GetPositionalArguments(cmd);

  std::vector<FlagAlias> aliases;
  if (const std::optional<std::string_view> a = cmd.Annotation(kFlagAliases)) {
    aliases = ParseFlagAliases(*a);
  }
  if (visible_local) {
    data.LocalProtoFlags = FlagsFromFlagSet(*OnlyProtoFlags(local), aliases);
    data.LocalNonProtoFlags = FlagsFromFlagSet(*ExcludeProtoFlags(local), aliases);
  }
  const flags::FlagSet& inherited = cmd.InheritedFlags();
  if (HasVisibleFlag(inherited)) data.GlobalFlags = SortedGlobalFlags(inherited, aliases);

  data.Example = cmd.Example();
  data.JSONSchema = cmd.Annotation(kInputJsonSchema).value_or("");
  if (!cmd.DisableAutoGenTag()) {
    data.AutoGenerated = true;
    data.AutoGeneratedAt = std::chrono::system_clock::now();
  }
  return data;
}

Result<std::string> GenerateDoc(Command& cmd, DocRenderer& renderer) {
  return renderer.Render(BuildDocData(cmd));
}

}  // namespace quorix::cli::usage
