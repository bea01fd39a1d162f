#include "main/stored/tree_table_writer.h"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/completion.h"
#include "cli/core/completion_helpers.h"
#include "cli/flags/builtin_values.h"
#include "cli/flags/enum_flag.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/usage/entry.h"
#include "main/stored/record_stream.h"
#include "main/stored/tree_table_records.h"

namespace quorix::entry {
namespace {

using cli::Command;
namespace flags = cli::flags;
using Writer = RecordWriter;

void WriteCompletion(Writer& w, const cli::CompletionFunc* fn, bool arguments) {
  if (fn == nullptr || !*fn) {
    w.U(static_cast<uint32_t>(CompletionKind::kNone));
  } else if (cli::IsNoFileCompletions(*fn)) {
    w.U(static_cast<uint32_t>(CompletionKind::kNoFile));
  } else if (const cli::FixedCompletionList* fixed = cli::FixedCompletionsOf(*fn)) {
    w.U(static_cast<uint32_t>(CompletionKind::kFixed));
    w.U(fixed->directive);
    w.U(fixed->items.size());
    for (const std::string& item : fixed->items) w.S(item);
  } else if (arguments && cli::IsFlagNameCompletions(*fn)) {
    w.U(static_cast<uint32_t>(CompletionKind::kFlagNames));
  } else {
    w.U(static_cast<uint32_t>(CompletionKind::kComputed));
  }
}

template <typename V>
bool Is(const flags::Value& v) {
  return typeid(v) == typeid(V);
}

ValueKind KindOf(const flags::Value& v) {
  if (Is<flags::BoolValue>(v)) return ValueKind::kBool;
  if (Is<flags::StringValue>(v)) return ValueKind::kString;
  if (Is<flags::IntValue<int32_t>>(v)) return ValueKind::kInt;
  if (Is<flags::IntValue<int64_t>>(v)) return ValueKind::kInt64;
  if (Is<flags::IntValue<uint32_t>>(v)) return ValueKind::kUint;
  if (Is<flags::IntValue<uint64_t>>(v)) return ValueKind::kUint64;
  if (Is<flags::FloatValue<float>>(v)) return ValueKind::kFloat32;
  if (Is<flags::FloatValue<double>>(v)) return ValueKind::kFloat64;
  if (Is<flags::DurationValue>(v)) return ValueKind::kDuration;
  if (Is<flags::StringSliceValue>(v)) return ValueKind::kStringSlice;
  if (Is<flags::StringArrayValue>(v)) return ValueKind::kStringArray;
  if (Is<flags::IntSliceValue<int32_t>>(v)) return ValueKind::kInt32Slice;
  if (Is<flags::IntSliceValue<int64_t>>(v)) return ValueKind::kInt64Slice;
  if (Is<flags::StringToStringValue>(v)) return ValueKind::kStringToString;
  if (Is<flags::BytesBase64Value>(v)) return ValueKind::kBytesBase64;
  if (Is<flags::EnumFlag>(v)) return ValueKind::kEnum;
  if (Is<flags::SliceEnumFlag>(v)) return ValueKind::kEnumSlice;
  return ValueKind::kOther;
}

void WriteFlag(Writer& w, const flags::Flag& f) {
  w.S(f.Name());
  w.U(static_cast<unsigned char>(f.Shorthand()));
  w.S(f.Usage());
  const ValueKind kind = KindOf(f.value());
  w.U(static_cast<uint32_t>(kind));
  w.S(f.value().Type());
  w.S(f.DefValue());
  w.S(f.NoOptDefVal());
  w.S(f.Deprecated());
  w.S(f.ShorthandDeprecated());
  w.U((f.Hidden() ? kFlagHidden : 0) | (f.Secret() ? kFlagSecret : 0));
  std::vector<std::string> names;
  if (kind == ValueKind::kEnum) {
    names = static_cast<const flags::EnumFlag&>(f.value()).PossibleValuesSet();
  } else if (kind == ValueKind::kEnumSlice) {
    names = static_cast<const flags::SliceEnumFlag&>(f.value()).PossibleValuesSet();
  }
  w.U(names.size());
  for (const std::string& n : names) w.S(n);
  w.U(f.Annotations().size());
  for (const flags::FlagAnnotation& a : f.Annotations()) {
    w.S(a.key);
    w.U(a.values->size());
    for (const std::string& v : *a.values) w.S(v);
  }
  WriteCompletion(w, cli::FlagCompletionFuncOf(f), false);
}

void WriteAnnotations(Writer& w, const cli::CommandAnnotations& annotations) {
  w.U(annotations.size());
  for (const auto& e : annotations) {
    w.S(e.key);
    w.S(e.value);
  }
}

bool InSet(const flags::FlagSet& set, const flags::Flag* f) {
  for (const auto& s : set.Shared()) {
    if (s.get() == f) return true;
  }
  return false;
}

// The alias → name pairs of a flag-name normaliser, found by asking it for every alias
// the command's annotation lists; every flag name must map to itself.
Result<std::vector<std::pair<std::string, std::string>>> NormaliserPairs(Command& cmd) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const flags::NormalizeFunc& normalize = cmd.Flags().GetNormalizeFunc();
  if (!normalize) return pairs;
  const std::optional<std::string_view> listed = cmd.Annotation(cli::kFlagAliases);
  if (listed) {
    for (const cli::usage::FlagAlias& a : cli::usage::ParseFlagAliases(*listed)) {
      std::string to = normalize(a.Alias);
      if (to != a.Alias) pairs.emplace_back(a.Alias, std::move(to));
    }
  }
  for (const auto& f : cmd.Flags().Shared()) {
    if (normalize(f->Name()) != f->Name()) {
      return Fail(
          fmt::format("{}: the flag-name normaliser renames --{}, which the table "
                      "cannot hold",
                      cmd.CommandPath(), f->Name()));
    }
  }
  return pairs;
}

Status WriteCommand(Writer& w, Command& cmd) {
  const bool alias = cmd.Annotation(cli::kAliasOf).has_value();
  // What the command shows before its flags are built; the builders may add more.
  const cli::CommandAnnotations before = cmd.Annotations();
  if (!alias) cmd.Flags();
  w.S(cmd.Use());
  w.U(cmd.Aliases().size());
  for (const std::string& a : cmd.Aliases()) w.S(a);
  w.U(cmd.SuggestFor().size());
  for (const std::string& a : cmd.SuggestFor()) w.S(a);
  w.S(cmd.Short());
  w.S(cmd.Long());
  w.S(cmd.Example());
  w.S(cmd.GroupID());
  w.U(cmd.Groups().size());
  for (const cli::CommandGroup& g : cmd.Groups()) {
    w.S(g.id);
    w.S(g.title);
  }
  w.S(cmd.Deprecated());
  w.S(cmd.Version());
  w.S(cmd.BashCompletionFunction());
  w.U((cmd.Hidden() ? kHidden : 0) | (cmd.Runnable() ? kRunnable : 0) |
      (cmd.SilenceErrors() ? kSilenceErrors : 0) | (cmd.SilenceUsage() ? kSilenceUsage : 0) |
      (cmd.DisableFlagParsing() ? kDisableFlagParsing : 0) |
      (cmd.TraverseChildren() ? kTraverseChildren : 0) |
      (cmd.DisableFlagsInUseLine() ? kDisableFlagsInUseLine : 0) |
      (cmd.DisableSuggestions() ? kDisableSuggestions : 0) |
      (cmd.DisableAutoGenTag() ? kDisableAutoGenTag : 0) |
      (cmd.AllowUnknownFlags() ? kAllowUnknownFlags : 0) | (alias ? kAlias : 0) |
      (cmd.ArgsValidator() ? kHasArgsValidator : 0) | (cmd.TakesAWord() ? kTakesAWord : 0));
  w.U(static_cast<uint32_t>(cmd.SuggestionsMinimumDistance()));
  const cli::CompletionOptions& co = cmd.GetCompletionOptions();
  w.U((co.disable_default_cmd ? kDisableDefaultCmd : 0) |
      (co.disable_no_desc_flag ? kDisableNoDescFlag : 0) |
      (co.disable_descriptions ? kDisableDescriptions : 0) |
      (co.hidden_default_cmd ? kHiddenDefaultCmd : 0));
  WriteAnnotations(w, before);
  w.U(cmd.ValidArgs().size());
  for (const std::string& a : cmd.ValidArgs()) w.S(a);
  WriteCompletion(w, &cmd.ValidArgsFunction(), true);

  // The flags, in a section of its own so that a command's flags are read only when
  // they are needed. An alias shares its original's flags, as in the live tree.
  std::string section;
  if (!alias) {
    Writer& s = w;
    const size_t mark = s.Position();
    flags::FlagSet& own = cmd.Flags();
    flags::FlagSet& persistent = cmd.PersistentFlags();
    auto pairs = NormaliserPairs(cmd);
    if (!pairs) return Fail(pairs.error());
    std::vector<const flags::Flag*> locals;
    for (const auto& f : own.Shared()) {
      if (InSet(persistent, f.get())) continue;
      bool inherited = false;
      for (Command* p = cmd.Parent(); p != nullptr && !inherited; p = p->Parent())
        inherited = InSet(p->PersistentFlags(), f.get());
      if (!inherited) locals.push_back(f.get());
    }
    const cli::CommandAnnotations& after = cmd.Annotations();
    bool changed = after.size() != before.size();
    for (auto a = after.begin(), b = before.begin(); !changed && a != after.end(); ++a, ++b)
      changed = a->key != b->key || a->value.view() != b->value.view();
    s.U((own.SortFlags() ? kSortFlags : 0) | (persistent.SortFlags() ? kSortPersistentFlags : 0) |
        (changed ? kAnnotationsAfterBuild : 0));
    if (changed) WriteAnnotations(s, after);
    s.U(pairs->size());
    for (const auto& [from, to] : *pairs) {
      s.S(from);
      s.S(to);
    }
    s.U(locals.size());
    for (const flags::Flag* f : locals) WriteFlag(s, *f);
    s.U(persistent.Shared().size());
    for (const auto& f : persistent.Shared()) WriteFlag(s, *f);
    section = s.Records().substr(mark);
    s.Records().resize(mark);
  }
  w.U(section.size());
  w.Records() += section;

  // The children, after their count and their section's size, so that a reader makes
  // them only when they are asked for and otherwise steps over the whole subtree.
  const auto& children = cmd.Commands();
  w.U(children.size());
  if (children.empty()) return Ok();
  const size_t mark = w.Position();
  for (const auto& child : children) {
    if (Status s = WriteCommand(w, *child); !s) return s;
  }
  const std::string subtree = w.Records().substr(mark);
  w.Records().resize(mark);
  w.U(subtree.size());
  w.Records() += subtree;
  return Ok();
}

// The first words of the originals of every alias below `cmd`.
void CollectAliasGroups(Command& cmd, std::set<std::string>& out) {
  if (std::optional<std::string_view> of = cmd.Annotation(cli::kAliasOf)) {
    std::vector<std::string> words = cli::aliasing::Fields(*of);
    if (!words.empty()) out.insert(words.front());
  }
  for (const auto& child : cmd.Commands()) CollectAliasGroups(*child, out);
}

void WriteGroupsNeeded(Writer& w, Command& root) {
  std::map<std::string, std::set<std::string>> direct;
  for (const auto& child : root.Commands())
    CollectAliasGroups(*child, direct[std::string(child->Name())]);
  w.U(direct.size());
  for (const auto& [name, _] : direct) {
    std::set<std::string> needed = {name};
    std::vector<std::string> queue = {name};
    while (!queue.empty()) {
      const std::string next = std::move(queue.back());
      queue.pop_back();
      auto it = direct.find(next);
      if (it == direct.end()) continue;
      for (const std::string& g : it->second) {
        if (needed.insert(g).second) queue.push_back(g);
      }
    }
    w.S(name);
    w.U(needed.size());
    for (const std::string& g : needed) w.S(g);
  }
}

}  // namespace

Result<std::string> WriteTreeTableSource(Command& root) {
  Writer w;
  WriteGroupsNeeded(w, root);
  const auto& children = root.Commands();
  w.U(children.size());
  for (const auto& child : children) {
    if (Status s = WriteCommand(w, *child); !s) return Fail(s.error());
  }
  std::string out =
      "// Generated by quorix_tree_table_gen from the program's finished command tree.\n"
      "#include \"main/stored/tree_table_data.h\"\n\n"
      "namespace quorix::entry {\nnamespace {\n\n"
      "constexpr char kBlob[] =\n";
  AppendCxxStringLiteral(out, w.Blob());
  out += ";\n\nconstexpr char kRecords[] =\n";
  AppendCxxStringLiteral(out, w.Records());
  out += fmt::format(
      ";\n\n}}  // namespace\n\n"
      "const TreeTable& ProgramTreeTable() {{\n"
      "  static constexpr TreeTable kTable{{kBlob, {}, kRecords, {}}};\n"
      "  return kTable;\n}}\n\n}}  // namespace quorix::entry\n",
      w.Blob().size(), w.Records().size());
  return out;
}

}  // namespace quorix::entry
