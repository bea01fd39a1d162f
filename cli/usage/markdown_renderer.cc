#include "cli/usage/markdown_renderer.h"

#include <cctype>

#include "base/lines.h"
#include "cli/usage/flag_usage.h"
#include "cli/usage/help.h"
#include "cli/usage/help_markdown.h"
#include "cli/usage/template_help.h"

namespace quorix::cli::usage {
namespace {

constexpr std::string_view kSchemaSentence =
    "You can also provide a positional argument as a text in a json or yaml format which will "
    "be converted to the corresponding request structure.";

// "\n" and six spaces before each non-empty line of the normalised text.
void DescriptionLines(std::string& out, std::string_view text) {
  const std::string normalised = FormatUsage(text);
  for (std::string_view piece : SplitLines(normalised)) {
    out += piece.empty() ? "\n" : "\n      ";
    out += piece;
  }
}

std::string OptionBlock(const std::vector<FlagUsageLine>& lines, const TextFunctions& text) {
  PrintOptions o;
  o.Idents.Flag = "    ";
  o.Idents.Usage = "      ";
  o.Idents.WithShort = false;
  o.WithTypeDefValue = false;
  o.WithType = true;
  o.WithTags = true;
  o.WithUsage = true;
  o.WithMutuallyExclusive = true;
  o.WithStructure = true;
  o.NewLineUsage = true;
  o.TextWrap = HelpWidth();
  o.JSONOptions.UseRealValues = true;
  o.JSONOptions.Ident = 2;
  o.Text = &text;
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\n\n";
    out += lines[i].PrintWithIdent(o);
  }
  return out;
}

std::string EscapeAngles(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == '<') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string MarkdownRenderer::Render(const TextFunctions& text, bool with_input_schema,
                                     const DocData& data) const {
  const auto h = [&](std::string_view title) { return Apply(text.Header, title); };
  const auto bold = [&](std::string_view s) { return Apply(text.Bold, s); };
  std::string out;

  out += h("Name") + "\n    " + bold(data.UsedPath);
  if (!data.Long.empty() || !data.Short.empty()) {
    DescriptionLines(out, data.Long.empty() ? data.Short : data.Long);
  }
  out += "\n\n";

  if (!data.Deprecated.empty()) out += h("Deprecated") + "\n    " + data.Deprecated + "\n\n";

  if (!data.Aliases.empty()) {
    out += h("Alias");
    for (const AliasInfo& a : data.Aliases) {
      out += "\n    " + bold(a.AliasPath);
      if (!a.OriginalPath.empty()) {
        out += " is an alias of " + bold(a.OriginalRoot) + " " + bold(a.OriginalPath);
      }
    }
    out += "\n\n";
  }

  if (data.Synopsis) {
    out += h("Synopsis") + "\n    " + bold(EscapeAngles(data.Synopsis->UseLine));
    // Tags alone, in italics; names plain.
    const TextFunctions synopsis_text{
        .Bold = {}, .Italic = text.Italic, .FlagName = {}, .Header = {}};
    PrintOptions o;
    o.Idents.Flag = "      ";
    o.WithTags = true;
    o.Text = &synopsis_text;
    for (const auto* group : {&data.LocalProtoFlags, &data.LocalNonProtoFlags}) {
      for (const FlagUsageLine& line : *group) out += "\n" + line.PrintWithIdent(o);
    }
    out += "\n\n";
  }

  if (Result<std::string> examples = RenderExamples(true, data.Example, data.UsedPath)) {
    out += h("Examples") + "\n" + *examples + "\n\n";
  }

  if (!data.Commands.empty()) {
    out += h("Commands");
    for (const CommandInfo& c : data.Commands) {
      out += "\n\n";
      if (FormatCommand) out += FormatCommand(c);
      if (!c.DeprecationInfo.empty()) out += " " + c.DeprecationInfo;
      if (!c.Short.empty()) DescriptionLines(out, c.Short);
    }
    out += "\n\n";
  }

  if (!data.PositionalArgs.empty()) {
    out += h("Positional Arguments");
    for (const PositionalArgument& a : data.PositionalArgs) {
      out += "\n    " + bold(a.Name);
      if (!a.Usage.empty()) DescriptionLines(out, a.Usage);
      out += "\n";
    }
    out += "\n\n";
  }

  if (!data.LocalProtoFlags.empty() || !data.LocalNonProtoFlags.empty()) {
    out += h("Options");
    if (!data.LocalProtoFlags.empty()) out += "\n" + OptionBlock(data.LocalProtoFlags, text);
    if (!data.LocalNonProtoFlags.empty()) {
      if (!data.LocalProtoFlags.empty()) out += "\n";
      out += "\n" + OptionBlock(data.LocalNonProtoFlags, text);
    }
    out += "\n\n";
  }

  if (!data.GlobalFlags.empty()) {
    out += h("Global Options") + "\n" + OptionBlock(data.GlobalFlags, text) + "\n\n";
  }

  if (with_input_schema && !data.JSONSchema.empty()) {
    out +=
        h("Input Schema") + "\n" + std::string(kSchemaSentence) + "\n\n" + data.UsedPath + " '\n";
    if (Result<Entry> entry = UnmarshalEntry(data.JSONSchema)) {
      MarshalOptions m;
      m.UseRealValues = true;
      m.Ident = 2;
      out += m.Marshal(*entry);
    } else {
      out += entry.error().Message();
    }
    out += "\n'";
  }
  return PrepareMarkdownText(out);
}

const TextFunctions& HelpTextFunctions() {
  static const TextFunctions kText{
      .Bold = [](std::string_view s) { return "**" + std::string(s) + "**"; },
      .Italic = [](std::string_view s) { return "*" + std::string(s) + "*"; },
      .FlagName = [](std::string_view s) { return "**" + std::string(s) + "**"; },
      .Header =
          [](std::string_view s) {
            std::string out = "## ";
            for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return out;
          },
  };
  return kText;
}

namespace {

std::string HelpPage(const DocData& data) {
  const MarkdownRenderer renderer{.FormatCommand = [](const CommandInfo& c) {
    return "    " + Apply(HelpTextFunctions().Bold, c.NameAndAliases);
  }};
  return renderer.Render(HelpTextFunctions(), true, data);
}

}  // namespace

std::string HelpMarkdownPage(Command& cmd) { return HelpPage(BuildDocData(cmd)); }

Result<std::string> HelpRenderer::Render(const DocData& data) {
  const std::string page = HelpPage(data);
  Result<std::string> rendered = RenderHelpMarkdown(page, WordWrapColumn());
  return rendered ? *rendered : page;
}

}  // namespace quorix::cli::usage
