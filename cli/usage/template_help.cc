#include "cli/usage/template_help.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/lines.h"
#include "cli/core/annotations.h"
#include "cli/core/deprecation.h"
#include "cli/core/template_funcs.h"
#include "cli/core/typed_path.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/usage/entry.h"
#include "cli/usage/flag_usage.h"
#include "cli/usage/help_template.h"

namespace quorix::cli::usage {
namespace {

constexpr std::string_view kHead =
    R"({{if ne .Long ""}}{{print .Long "\n\n"}}{{else if ne .Short ""}}{{print .Short "\n\n"}}{{end}}Usage:{{if gt (len (. | aliasesUsed)) 0}}
  {{. | usedPath}} - is alias for:{{end}}{{if .Runnable}}
  {{.UseLine}}{{end}}{{if .HasAvailableSubCommands}}
  {{.CommandPath}} [command]{{end}}{{if gt (len (. | aliasesUsed)) 0}}

Alias chain:{{range $alias := (. | aliasesUsed)}}
  {{ $alias.CommandPath }} - {{ $alias.Short }}{{end}}{{end}}{{if gt (len .Aliases) 0}}

Local Aliases:
  {{.NameAndAliases}}{{end}}{{if .HasExample}}

Examples:
{{.Example}}{{end}}{{if .HasAvailableSubCommands}}{{$cmds := .Commands}}{{if eq (len .Groups) 0}}

Available Commands:{{range $cmds}}{{if (or .IsAvailableCommand (eq .Name "help"))}}
  {{rpad .NameAndAliases (. | nameAndAliasesPadding) }} {{ (index .Annotations "deprecation_details") | deprecatedInfoForSubcommand }}{{ printMultilineWithPadding .Short ( sum (. | nameAndAliasesPadding) 3 ) (index .Annotations "deprecation_details") }}{{end}}{{end}}{{else}}{{range $group := .Groups}}

{{.Title}}{{range $cmds}}{{if (and (eq .GroupID $group.ID) (or .IsAvailableCommand (eq .Name "help")))}}
  {{rpad .NameAndAliases (. | nameAndAliasesPadding) }} {{.Short}}{{end}}{{end}}{{end}}{{if not .AllChildCommandsHaveGroup}}

Additional Commands:{{range $cmds}}{{if (and (eq .GroupID "") (or .IsAvailableCommand (eq .Name "help")))}}
  {{rpad .NameAndAliases (. | nameAndAliasesPadding) }} {{.Short}}{{end}}{{end}}{{end}}{{end}}{{end}}
{{if .HasAvailableLocalFlags}}
Flags:
{{.LocalFlags | excludeProtoFlags | printFlags}}{{end}})";

constexpr std::string_view kTail = R"({{if .HasAvailableInheritedFlags}}
Global Flags:
{{.InheritedFlags | printFlags }}{{end}})";

// Joined at compile time: a string built before main would take heap pages at every start.
constexpr auto kDefaultTemplateText = [] {
  std::array<char, kHead.size() + kTail.size()> text{};
  std::ranges::copy(kHead, text.begin());
  std::ranges::copy(kTail, text.begin() + kHead.size());
  return text;
}();

bool IsProto(const flags::Flag& f) {
  const std::vector<std::string>* v = f.Annotation(kGeneratedFromProto);
  return v != nullptr && !v->empty() && (*v)[0] == "true";
}

std::shared_ptr<flags::FlagSet> Filter(const flags::FlagSet& set, bool proto) {
  auto out = std::make_shared<flags::FlagSet>();
  // A hand-written command whose set is unsorted lists its flags in its table's order; a
  // generated command's, whose set holds the request's flags, are listed by name (its set
  // is unsorted for its own help template's block only).
  bool generated = false;
  for (const std::shared_ptr<flags::Flag>& f : set.Shared()) {
    generated = generated || IsProto(*f);
    if (IsProto(*f) == proto) out->AddFlagIfAbsent(f);
  }
  out->SetSortFlags(set.SortFlags() || generated);
  return out;
}

Result<TemplateValue> FlagSetArg(std::span<const TemplateValue> args, std::string_view fn) {
  if (args.size() != 1 || args[0].AsFlagSet() == nullptr) {
    return std::unexpected(Error(std::string(fn) + ": want one flag set"));
  }
  return args[0];
}

Result<const Command*> CommandArg(std::span<const TemplateValue> args, std::string_view fn) {
  if (args.size() != 1 || args[0].AsCommand() == nullptr) {
    return std::unexpected(Error(std::string(fn) + ": want one command"));
  }
  return args[0].AsCommand();
}

}  // namespace

constinit const std::string_view kDefaultHelpTemplate(kDefaultTemplateText.data(),
                                                      kDefaultTemplateText.size());
const std::string_view kDefaultHelpTemplateHead = kHead;
const std::string_view kDefaultHelpTemplateTail = kTail;

std::string PrintFlags(const flags::FlagSet& set) {
  FlagsUsageBlock block;
  for (flags::Flag* f : set.Ordered()) {
    if (!f->Hidden()) block.Lines.push_back(FlagUsageLineFromFlag(*f, {}));
  }
  return block.PrintWithIdent("");
}

std::shared_ptr<flags::FlagSet> ExcludeProtoFlags(const flags::FlagSet& set) {
  return Filter(set, false);
}

std::shared_ptr<flags::FlagSet> OnlyProtoFlags(const flags::FlagSet& set) {
  return Filter(set, true);
}

std::string DeprecatedInfoForSubcommand(std::string_view details) {
  if (details.empty()) return "";
  const std::optional<DeprecationDetails> d = ParseDeprecationDetails(details);
  if (!d) return "";
  std::string marker = "[deprecated";
  if (!d->effective_at.empty()) marker += ": supported until " + d->effective_at;
  marker += "]";
  std::string description = !d->description_cli.empty() ? d->description_cli : d->description;
  if (description.empty()) return marker + " ";
  description[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(description[0])));
  if (!description.ends_with('.')) description += '.';
  return marker + " " + description + " ";
}

std::string PrintMultilineWithPadding(std::string_view text, int64_t width,
                                      std::string_view details) {
  std::vector<std::string_view> pieces;
  if (!details.empty()) pieces.emplace_back();
  if (!text.empty()) {
    for (std::string_view line : SplitLines(text)) pieces.push_back(line);
  }
  const std::string sep = "\n" + std::string(static_cast<size_t>(std::max<int64_t>(width, 0)), ' ');
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += sep;
    out += pieces[i];
  }
  return out;
}

int64_t NameAndAliasesPadding(const Command& cmd) {
  size_t width = cmd.NameAndAliases().size();
  if (const Command* parent = cmd.Parent()) {
    for (const auto& sibling : parent->Commands()) {
      width = std::max(width, sibling->NameAndAliases().size());
    }
  }
  return static_cast<int64_t>(width);
}

std::string DeprecatedMessage(const Command* cmd) {
  for (const Command* c = cmd; c != nullptr; c = c->Parent()) {
    if (std::optional<std::string_view> d = c->Annotation(kDeprecated)) return std::string(*d);
  }
  return "";
}

Result<std::string> RenderExamples(bool indent, std::string_view example,
                                   std::string_view used_path) {
  if (example.empty()) return std::unexpected(Error("no example provided"));
  Result<HelpTemplate> t = HelpTemplate::Parse("examples", example, false);
  if (!t) return std::unexpected(t.error());
  const std::string cli_name(used_path.substr(0, used_path.find(' ')));
  CommandAnnotations data;
  data.Set("CLIName", Text(cli_name));
  Result<std::string> text = t->Execute(data);
  if (!text) return text;
  if (!indent) return text;
  std::string out;
  const std::vector<std::string_view> lines = SplitLines(*text).ToVector();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\n";
    if (!lines[i].empty() && lines[i] != "```") out += "    ";
    out += lines[i];
  }
  return out;
}

void RegisterHelpTemplateFuncs() {
  AddTemplateFuncs({
      {"printFlags",
       [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
         Result<TemplateValue> set = FlagSetArg(args, "printFlags");
         if (!set) return set;
         return TemplateValue(PrintFlags(*set->AsFlagSet()));
       }},
      {"excludeProtoFlags",
       [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
         Result<TemplateValue> set = FlagSetArg(args, "excludeProtoFlags");
         if (!set) return set;
         return TemplateValue(
             std::shared_ptr<const flags::FlagSet>(ExcludeProtoFlags(*set->AsFlagSet())));
       }},
      {"deprecatedInfoForSubcommand",
       [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
         return TemplateValue(DeprecatedInfoForSubcommand(args.empty() ? "" : args[0].AsString()));
       }},
      {"printMultilineWithPadding",
       [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
         if (args.size() != 3) {
           return std::unexpected(
               Error("printMultilineWithPadding: want a text, a width and details"));
         }
         return TemplateValue(
             PrintMultilineWithPadding(args[0].AsString(), args[1].AsInt(), args[2].AsString()));
       }},
      {"nameAndAliasesPadding",
       [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
         Result<const Command*> c = CommandArg(args, "nameAndAliasesPadding");
         if (!c) return std::unexpected(c.error());
         return TemplateValue(NameAndAliasesPadding(**c));
       }},
      {"aliasesUsed",
       [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
         Result<const Command*> c = CommandArg(args, "aliasesUsed");
         if (!c) return std::unexpected(c.error());
         TemplateValue::List list;
         for (const Command* a : AliasesPassed(**c)) list.emplace_back(a);
         return TemplateValue(std::move(list));
       }},
      {"usedPath",
       [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
         Result<const Command*> c = CommandArg(args, "usedPath");
         if (!c) return std::unexpected(c.error());
         return TemplateValue(TypedPath(**c));
       }},
      {"sum",
       [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
         int64_t total = 0;
         for (const TemplateValue& a : args) total += a.AsInt();
         return TemplateValue(total);
       }},
      {"printJSON",
       [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
         Result<Entry> e = UnmarshalEntry(args.empty() ? "" : args[0].AsString());
         if (!e) return TemplateValue(e.error().Message());
         MarshalOptions o;
         o.WithTags = true;
         o.WithComments = true;
         o.Ident = 2;
         return TemplateValue(o.Marshal(*e));
       }},
  });
}

}  // namespace quorix::cli::usage
