#include "cli/commands/docs/renderers.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "base/lines.h"
#include "cli/commands/docs/html_layout.h"
#include "cli/usage/entry.h"
#include "cli/usage/flag_usage.h"
#include "cli/usage/markdown_renderer.h"
#include "cli/usage/template_help.h"

namespace quorix::cli::docs {
namespace {

using usage::DocData;
using usage::Entry;
using usage::FlagUsageLine;

std::string Tag(std::string_view tag, std::string_view children) {
  return Element(tag, {}, children);
}

std::string Block(std::string_view title, std::string_view children) {
  return FormatElement(Tag("div", Tag("h2", title) + std::string(children))) + "\n\n";
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string EntryTree(const Entry& entry) {
  std::string head = "\n";
  if (!entry.Name.empty()) head += Tag("strong", entry.Name) + PrepareText(" -> ");
  head += "(" + (entry.Type == "enum" ? std::string("string") : entry.Type) + ")";
  for (const std::string& tag : entry.Tags) head += Tag("em", tag);
  head += "\n";
  std::string out = P(4, head);
  if (!entry.Comments.empty()) {
    std::string joined;
    for (size_t i = 0; i < entry.Comments.size(); ++i) {
      if (i > 0) joined += "\n";
      joined += entry.Comments[i];
    }
    out += P(6, Paragraph(joined));
  }
  if (!entry.Oneofs.empty()) {
    std::vector<std::string> names = entry.Oneofs;
    std::sort(names.begin(), names.end());
    std::string text = "Mutually exclusive with:";
    for (size_t i = 0; i < names.size(); ++i) {
      text += " " + Tag("em", names[i]) + (i + 1 < names.size() ? "," : ".");
    }
    out += P(6, text);
  }
  for (const auto& [key, child] : entry.Children) out += P(2, EntryTree(child));
  if (!entry.EnumValues.empty()) {
    std::string items;
    for (const Entry& value : entry.EnumValues) {
      items += Tag("li", Tag("code", PrepareText(LowerCase(value.Name))));
    }
    out += P(6, "A value must be one of:" + Element("ul", {{"style", PaddingLeft(8)}}, items));
  }
  return out;
}

std::string JSONStructure(std::string_view json) {
  Result<Entry> entry = usage::UnmarshalEntry(json);
  if (!entry) return "";
  usage::MarshalOptions m;
  m.UseRealValues = true;
  m.Ident = 2;
  return EntryTree(*entry) + P(4, "JSON Schema:") +
         P(4, "\n```json\n" + m.Marshal(*entry) + "\n```\n");
}

std::string FlagBlock(const FlagUsageLine& flag) {
  std::string names = flag.Short.empty() ? "--" + flag.Name : "-" + flag.Short + ", --" + flag.Name;
  for (const std::string& alias : flag.Aliases) names += ", --" + alias;
  std::string first = "\n`" + names + "`" + " (" + PrepareText(flag.Type) + ")";
  for (const std::string& tag : flag.Tags) first += Tag("em", " " + tag);
  first += "\n";
  std::string children = Tag("p", first);
  if (!flag.Usage.empty()) children += P(4, Paragraph(flag.Usage));
  if (!flag.EnumValues.empty()) {
    std::string items;
    for (const std::string& v : flag.EnumValues) items += Tag("li", Tag("code", PrepareText(v)));
    children += P(4, "A value must be one of:" + Element("ul", {{"style", PaddingLeft(8)}}, items));
  }
  if (!flag.MutuallyExclusive.empty()) {
    std::string text = "Mutually exclusive with:";
    for (size_t i = 0; i < flag.MutuallyExclusive.size(); ++i) {
      text += " `--" + flag.MutuallyExclusive[i] + "`" +
              (i + 1 < flag.MutuallyExclusive.size() ? "," : ".");
    }
    children += P(4, text);
  }
  if (!flag.JSONSchema.empty()) children += JSONStructure(flag.JSONSchema);
  return Element("div", {{"style", PaddingLeft(4)}}, children);
}

// Every line of `body` (the text after the last line break included) indented by two.
std::string IndentBody(std::string_view body) {
  std::string out;
  for (std::string_view line : SplitLines(body)) {
    out += "  ";
    out += line;
    out += "\n";
  }
  return out;
}

}  // namespace

std::string GenerateJSONSyntaxes(std::string_view schema_json, std::string_view used_path,
                                 SchemaSyntax syntax) {
  struct Variant {
    std::string_view title;
    usage::MarshalOptions options;
    bool wrapped;
  };
  usage::MarshalOptions full;
  full.WithTags = true;
  full.WithComments = true;
  full.Ident = 2;
  usage::MarshalOptions copy_paste;
  copy_paste.UseRealValues = true;
  copy_paste.Ident = 2;
  const Variant variants[] = {{"Full", full, false}, {"CopyPaste Friendly", copy_paste, true}};

  Result<Entry> entry = usage::UnmarshalEntry(schema_json);
  const bool mintlify = syntax == SchemaSyntax::kMintlify;
  std::string out = mintlify ? "<Expandable title=\"Input argument JSON Schema\">\n\n<Tabs>\n"
                             : "{% cut \"Input argument JSON Schema\" %}\n\n{% list tabs %}\n";
  for (const Variant& v : variants) {
    const std::string body = entry ? v.options.Marshal(*entry) : entry.error().Message();
    out += mintlify ? "\n<Tab title=\"" + std::string(v.title) + "\">\n\n"
                    : "\n- " + std::string(v.title) + "\n\n";
    out += "  ```json\n";
    if (v.wrapped) out += "  " + std::string(used_path) + " '\n";
    out += IndentBody(body);
    if (v.wrapped) out += "  '\n";
    out += "  ```\n";
    if (mintlify) out += "\n</Tab>\n";
  }
  out += mintlify ? "\n</Tabs>\n\n\n</Expandable>\n\n" : "\n{% endlist %}\n\n{% endcut %}\n\n";
  return out;
}

std::string FormatReferenceDate(std::chrono::system_clock::time_point at) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm tm{};
  localtime_r(&t, &tm);
  return std::to_string(tm.tm_mday) + "-" + kMonths[tm.tm_mon] + "-" +
         std::to_string(tm.tm_year + 1900);
}

Result<std::string> MintlifyRenderer::Render(const DocData& d) {
  std::string out = "---\ntitle: " + d.UsedPath + "\nsidebarTitle: " + d.CommandName + "\n---\n\n";
  if (d.AutoGenerated) {
    out +=
        "import ReferenceGenerationDate from "
        "\"/snippets/autogenerated/cli/reference-generation-date.mdx\";\n\n";
  }

  std::string name = P(4, Tag("code", d.UsedPath));
  const std::string& description = d.Long.empty() ? d.Short : d.Long;
  if (!description.empty()) name += P(7, Paragraph(description));
  out += Block("Name", name);

  if (!d.Deprecated.empty()) out += Block("Deprecated", P(4, Paragraph(d.Deprecated)));

  if (!d.Aliases.empty()) {
    std::string children;
    for (const usage::AliasInfo& a : d.Aliases) {
      std::string text = Tag("strong", a.AliasPath);
      if (!a.OriginalPath.empty()) {
        text += " is an alias of " + Tag("strong", a.OriginalRoot + " " + a.OriginalPath);
      }
      children += P(4, text);
    }
    out += Block("Alias", children);
  }

  if (d.Synopsis) {
    std::string synopsis = d.Synopsis->UseLine;
    usage::PrintOptions o;
    o.Idents.Flag = "  ";
    o.WithTags = true;
    for (const auto* group : {&d.LocalProtoFlags, &d.LocalNonProtoFlags}) {
      for (const FlagUsageLine& line : *group) synopsis += "\n" + line.PrintWithIdent(o);
    }
    out += Block("Synopsis", P(4, "\n```\n" + synopsis + "\n```\n"));
  }

  if (Result<std::string> examples = usage::RenderExamples(false, d.Example, d.UsedPath)) {
    out += Block("Examples", P(4, "\n" + *examples + "\n"));
  }

  if (!d.Commands.empty()) {
    std::string children;
    for (const usage::CommandInfo& c : d.Commands) {
      children += P(4, Element("a", {{"href", c.Name}}, c.CommandPath));
      if (!c.DeprecationInfo.empty()) children += P(8, Paragraph(c.DeprecationInfo));
      if (!c.Short.empty()) children += P(8, Paragraph(c.Short));
    }
    out += Block("Commands", children);
  }

  if (!d.PositionalArgs.empty()) {
    std::string children;
    for (const usage::PositionalArgument& a : d.PositionalArgs) {
      children += P(4, Tag("code", a.Name));
      if (!a.Usage.empty()) children += P(8, Paragraph(a.Usage));
    }
    out += Block("Positional Arguments", children);
  }

  if (!d.LocalProtoFlags.empty() || !d.LocalNonProtoFlags.empty()) {
    std::string children;
    for (const auto* group : {&d.LocalProtoFlags, &d.LocalNonProtoFlags}) {
      for (const FlagUsageLine& line : *group) children += FlagBlock(line);
    }
    out += Block("Options", children);
  }

  if (!d.GlobalFlags.empty()) {
    std::string children;
    for (const FlagUsageLine& line : d.GlobalFlags) children += FlagBlock(line);
    out += Block("Global Options", children);
  }

  if (!d.JSONSchema.empty()) {
    out += GenerateJSONSyntaxes(d.JSONSchema, d.UsedPath, SchemaSyntax::kMintlify);
  }
  if (d.AutoGenerated) out += "<ReferenceGenerationDate />\n";
  return FixStyle(out);
}

Result<std::string> LegacyRenderer::Render(const DocData& d) {
  static const usage::TextFunctions kText{
      .Bold = [](std::string_view s) { return "**" + std::string(s) + "**"; },
      .Italic = [](std::string_view s) { return "*" + std::string(s) + "*"; },
      .FlagName = [](std::string_view s) { return "`" + std::string(s) + "`"; },
      .Header = [](std::string_view s) { return "## " + std::string(s); },
  };
  const usage::MarkdownRenderer renderer{.FormatCommand = [](const usage::CommandInfo& c) {
    const std::string target = c.HasSubCommands ? c.Name + "/index.md" : c.Name + ".md";
    return "- [" + c.CommandPath + "](" + target + ")";
  }};
  std::string out = renderer.Render(kText, false, d);
  if (!d.JSONSchema.empty()) {
    out += "\n" + GenerateJSONSyntaxes(d.JSONSchema, d.UsedPath, SchemaSyntax::kLegacy);
  }
  if (d.AutoGenerated)
    out += "\n**Auto generated on " + FormatReferenceDate(d.AutoGeneratedAt) + "**";
  return out;
}

}  // namespace quorix::cli::docs
