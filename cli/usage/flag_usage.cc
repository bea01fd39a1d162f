#include "cli/usage/flag_usage.h"

#include <algorithm>
#include <cctype>

#include "base/display_width.h"
#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/flags/enum_flag.h"

namespace quorix::cli::usage {
namespace {

std::string_view FirstValue(const flags::Flag& flag, std::string_view key) {
  const std::vector<std::string>* values = flag.Annotation(key);
  return values == nullptr || values->empty() ? std::string_view() : (*values)[0];
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsAsciiSpace(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsAsciiSpace(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Lengths compared against a wrap width that may be negative.
bool Longer(size_t length, int wrap) { return static_cast<long long>(length) > wrap; }

size_t HeadingLength(const FlagsUsageBlock& b) {
  if (b.Name.empty()) return 0;
  size_t n = b.Name.size() + 1;  // the ":"
  if (b.IsOneOf) n += 7;         // " one of"
  for (const Tag& t : b.Tags) n += 1 + t.size();
  return n;
}

std::string Heading(const FlagsUsageBlock& b, std::string_view indent, size_t padding) {
  std::string out(indent);
  out += b.Name;
  if (b.IsOneOf) out += " one of";
  for (const Tag& t : b.Tags) out += " " + t;
  out += ":";
  if (!b.Description.empty()) {
    const size_t heading = out.size();
    const std::vector<std::string_view> lines = Split(b.Description, '\n');
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += "\n" + std::string(heading, ' ');
      out += std::string(padding, ' ') + " " + std::string(lines[i]);
    }
  }
  return out;
}

size_t FlagsColumn(const FlagsUsageBlock& b) {
  size_t width = HeadingLength(b);
  for (const FlagUsageLine& l : b.Lines) width = std::max(width, l.LenToUsage());
  return width;
}

size_t UsageColumn(const FlagsUsageBlock& b) {
  const size_t h = HeadingLength(b);
  if (!b.Blocks.empty()) {
    if (const size_t c = UsageColumn(b.Blocks.front()); c > h) return c + 2;
  }
  if (!b.OneOfGroups.empty()) {
    if (const size_t c = UsageColumn(b.OneOfGroups.front()); c > h) return c + 2;
  }
  const size_t f = FlagsColumn(b);
  if (f > h) return f < 2 ? f : f - 2;
  return h;
}

}  // namespace

std::pair<std::string, std::string> PrintType(std::string_view t) {
  if (t == "bool") return {"", "bool"};
  if (t == "duration") return {"<value>", "duration: 2h30m10s"};
  if (t == "timestamp") return {"<value>", "timestamp: 1970-01-31T02:30:59Z"};
  if (t == "stringToString") return {"<[key1=value1[,key2=value2...]]>", "string->string"};
  if (t.size() >= 5 && (t.ends_with("Slice") || t.ends_with("Array"))) {
    const std::string base = AsciiLowered(t.substr(0, t.size() - 5));
    return {"<value1[,value2...]>", base + " array"};
  }
  return {"<value>", std::string(t)};
}

std::string FormatUsage(std::string_view text) {
  // The period ends the last line of text, not a line of its own after a final line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  if (text.empty()) return {};
  std::string out(text);
  if (out.back() != '.') out += '.';
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

std::pair<std::vector<std::string>, bool> AliasesForFlag(const flags::Flag& flag,
                                                         const std::vector<FlagAlias>& aliases) {
  std::vector<std::string> names;
  bool hidden = false;
  for (const FlagAlias& a : aliases) {
    if (a.Hidden || a.Flag != flag.Name()) continue;
    names.push_back(a.Alias);
    hidden = a.HideOriginal;
  }
  std::sort(names.begin(), names.end());
  return {std::move(names), hidden};
}

FlagUsageLine FlagUsageLineFromFlag(const flags::Flag& flag,
                                    const std::vector<FlagAlias>& aliases) {
  FlagUsageLine line;
  if (!flag.Deprecated().empty() || !FirstValue(flag, kDeprecationDetails).empty()) {
    line.Tags.push_back("[deprecated]");
  }
  if (FirstValue(flag, kRequiredFlagAnnotation) == "true" ||
      FirstValue(flag, kRequiredFlag) == "true") {
    line.Tags.push_back("[required]");
  }
  const std::string_view type = flag.value().Type();
  if (type == "enum") {
    std::tie(line.TypeDefaultValue, line.Type) = PrintType("string");
    if (const auto* e = dynamic_cast<const flags::EnumFlag*>(&flag.value())) {
      line.EnumValues = e->PossibleValuesSet();
    }
  } else {
    std::tie(line.TypeDefaultValue, line.Type) = PrintType(type);
  }
  if (const std::string_view schema = FirstValue(flag, kJsonSchema); !schema.empty()) {
    line.JSONSchema = schema;
    std::tie(line.TypeDefaultValue, line.Type) =
        PrintType(type == "stringArray" ? "json array" : "json");
  }
  if (const std::vector<std::string>* ex = flag.Annotation(kMutuallyExclusiveFlag)) {
    line.MutuallyExclusive = *ex;
  }
  auto [names, hides] = AliasesForFlag(flag, aliases);
  if (hides && !names.empty()) {
    line.Name = names.front();
    line.Aliases.assign(names.begin() + 1, names.end());
  } else {
    line.Name = std::string(flag.Name());
    line.Aliases = std::move(names);
  }
  if (flag.Shorthand() != 0) line.Short = std::string(1, flag.Shorthand());
  line.Usage = FormatUsage(flag.Usage());
  return line;
}

std::string GenUsage(std::string_view text, size_t offset, size_t padding, int wrap) {
  if (text.empty()) return {};
  std::string out;
  const std::vector<std::string_view> lines = Split(text, '\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t lead = std::min(line.find_first_not_of(' '), line.size());
    const std::string prefix =
        std::string(i == 0 ? padding : padding + offset, ' ') + std::string(lead, ' ');
    const std::string_view body = line.substr(lead);
    const std::string cont = i == 0 && lead == 0 ? std::string(padding + offset, ' ') : prefix;
    if (wrap != 0 && Longer(DisplayWidth(body) + prefix.size() + 1, wrap)) {
      const std::vector<std::string_view> words = Words(body);
      if (words.empty()) {
        out += prefix + "\n";
        continue;
      }
      std::string current = prefix + " " + std::string(words[0]);
      size_t current_width = prefix.size() + 1 + DisplayWidth(words[0]);
      for (size_t w = 1; w < words.size(); ++w) {
        const size_t word_width = DisplayWidth(words[w]);
        if (Longer(current_width + word_width + 1, wrap)) {
          out += current + "\n";
          current = cont + " " + std::string(words[w]);
          current_width = cont.size() + 1 + word_width;
        } else {
          current += " " + std::string(words[w]);
          current_width += 1 + word_width;
        }
      }
      out += current + "\n";
    } else {
      out += body.empty() ? prefix : prefix + " " + std::string(body);
      out += "\n";
    }
  }
  while (out.ends_with('\n')) out.pop_back();
  return out;
}

MarshalOptions TemplateSkeletonOptions() {
  MarshalOptions o;
  o.WithTags = true;
  o.WithComments = true;
  o.Ident = 2;
  return o;
}

std::string SchemaSection(const Result<Entry>& entry, const MarshalOptions& options) {
  return "(schema)\n\n" + (entry ? options.Marshal(*entry) : entry.error().Message());
}

std::string FlagUsageLine::PrintWithIdent(const PrintOptions& o) const {
  const TextFunctions& t = o.Text != nullptr ? *o.Text : PlainTextFunctions();
  std::string names;
  if (!Short.empty()) {
    names = "-" + Short + ", --" + Name;
  } else {
    names = (o.Idents.WithShort ? "    --" : "--") + Name;
  }
  for (const std::string& a : Aliases) names += ", --" + a;
  std::string out = o.Idents.Flag + Apply(t.FlagName, names);
  if (o.WithTypeDefValue) out += " " + TypeDefaultValue;
  if (o.WithType) out += " (" + Type + ")";
  if (o.WithTags) {
    for (const Tag& tag : Tags) out += " " + Apply(t.Italic, tag);
  }
  if (!o.WithUsage) return out;
  std::string usage = Usage;
  if (!EnumValues.empty()) {
    usage += "\nA value must be one of: ";
    for (const std::string& v : EnumValues) usage += "\n * " + v;
  }
  if (o.WithMutuallyExclusive && !MutuallyExclusive.empty()) {
    usage += "\nMutually exclusive with: ";
    for (size_t i = 0; i < MutuallyExclusive.size(); ++i) {
      if (i > 0) usage += ", ";
      usage += Apply(t.Italic, "--" + MutuallyExclusive[i]);
    }
  }
  if (!JSONSchema.empty()) {
    Result<Entry> entry = UnmarshalEntry(JSONSchema);
    if (o.WithStructure && entry) usage += "\n" + PrintEntry(*entry, 0, t);
    usage += "\n\n" + SchemaSection(entry, o.JSONOptions);
  }
  const std::string lines = GenUsage(TrimAsciiSpace(usage), o.NewLineUsage ? 0 : out.size(),
                                     o.Idents.Usage.size(), o.TextWrap);
  if (!lines.empty()) {
    if (o.NewLineUsage) out += "\n";
    out += lines;
  }
  return out;
}

size_t FlagUsageLine::LenToUsage() const {
  PrintOptions o;
  o.Idents.WithShort = true;
  o.WithTypeDefValue = true;
  o.WithType = true;
  o.WithTags = true;
  return PrintWithIdent(o).size();
}

std::string FlagsUsageBlock::PrintWithIdent(std::string_view indent) const {
  std::string out;
  if (!Name.empty()) {
    out += Heading(*this, indent, UsageColumn(*this) - HeadingLength(*this)) + "\n";
  }
  const std::string inner = std::string(indent) + "  ";
  for (const FlagsUsageBlock& b : Blocks) out += b.PrintWithIdent(inner);
  for (const FlagsUsageBlock& group : OneOfGroups) {
    if (!group.Name.empty()) {
      out += Heading(group, inner, UsageColumn(group) - HeadingLength(group)) + "\n";
    }
    bool first = true;
    for (const FlagsUsageBlock& alternative : group.Blocks) {
      const std::string printed = alternative.PrintWithIdent(inner);
      if (printed.empty()) continue;
      if (!first) out += inner + "or:\n";
      out += printed;
      first = false;
    }
  }
  const size_t column = FlagsColumn(*this);
  const bool any_short = std::any_of(Lines.begin(), Lines.end(),
                                     [](const FlagUsageLine& l) { return !l.Short.empty(); });
  for (const FlagUsageLine& line : Lines) {
    PrintOptions o;
    o.Idents.Flag = inner;
    const size_t len = line.LenToUsage();
    o.Idents.Usage = std::string(column > len ? column - len : 0, ' ');
    o.Idents.WithShort = any_short;
    o.WithTypeDefValue = true;
    o.WithType = true;
    o.WithTags = true;
    o.WithUsage = true;
    o.JSONOptions = TemplateSkeletonOptions();
    out += line.PrintWithIdent(o) + "\n";
  }
  return out;
}

}  // namespace quorix::cli::usage
