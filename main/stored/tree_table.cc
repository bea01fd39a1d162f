#include "main/stored/tree_table.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"
#include "cli/core/completion_helpers.h"
#include "cli/flags/builtin_values.h"
#include "cli/flags/enum_flag.h"
#include "cli/flags/normalization_switch.h"
#include "cli/runtime/aliasing/alias.h"
#include "main/stored/record_stream.h"
#include "main/stored/tree_table_records.h"

namespace quorix::entry {
namespace {

using cli::Command;
namespace flags = cli::flags;

// What a stand-in returns: reached only where the decision before the run (table_answer.h)
// missed something only the live tree has.
Error FallbackError() {
  return Error::Of(TableFallback{}, "the command table cannot answer this command line");
}

// The table's records, with texts that command objects borrow.
class Reader : public RecordReader {
 public:
  Reader(const TreeTable& table, size_t at)
      : RecordReader(table.blob, table.records, table.record_size, at) {}
  cli::Text T() { return cli::Text::Borrowed(S()); }
};

// A value that only the live tree reads: its type and default text serve help.
class StoredValue final : public flags::Value {
 public:
  StoredValue(std::string_view type, std::string_view def) : type_(type), def_(def) {}
  std::string String() const override { return std::string(def_); }
  Status Set(std::string_view) override { return Fail(FallbackError()); }
  std::string_view Type() const override { return type_; }

 private:
  std::string_view type_;
  std::string_view def_;
};

// A built-in value with storage of its own.
template <typename V, typename T>
class OwnedValue final : public flags::Value {
 public:
  template <typename... A>
  explicit OwnedValue(A&&... args) : value_(&storage_, std::forward<A>(args)...) {}
  std::string String() const override { return value_.String(); }
  Status Set(std::string_view text) override { return value_.Set(text); }
  std::string_view Type() const override { return value_.Type(); }

 private:
  T storage_{};
  V value_;
};

std::unique_ptr<flags::Value> MakeValue(ValueKind kind, std::string_view type, std::string_view def,
                                        const std::vector<std::string_view>& names) {
  switch (kind) {
    case ValueKind::kBool:
      return std::make_unique<OwnedValue<flags::BoolValue, bool>>();
    case ValueKind::kString:
      return std::make_unique<OwnedValue<flags::StringValue, std::string>>();
    case ValueKind::kInt:
      return std::make_unique<OwnedValue<flags::IntValue<int32_t>, int32_t>>(type);
    case ValueKind::kInt64:
      return std::make_unique<OwnedValue<flags::IntValue<int64_t>, int64_t>>(type);
    case ValueKind::kUint:
      return std::make_unique<OwnedValue<flags::IntValue<uint32_t>, uint32_t>>(type);
    case ValueKind::kUint64:
      return std::make_unique<OwnedValue<flags::IntValue<uint64_t>, uint64_t>>(type);
    case ValueKind::kFloat32:
      return std::make_unique<OwnedValue<flags::FloatValue<float>, float>>();
    case ValueKind::kFloat64:
      return std::make_unique<OwnedValue<flags::FloatValue<double>, double>>();
    case ValueKind::kDuration:
      return std::make_unique<OwnedValue<flags::DurationValue, std::chrono::nanoseconds>>();
    case ValueKind::kStringSlice:
      return std::make_unique<OwnedValue<flags::StringSliceValue, std::vector<std::string>>>();
    case ValueKind::kStringArray:
      return std::make_unique<OwnedValue<flags::StringArrayValue, std::vector<std::string>>>();
    case ValueKind::kInt32Slice:
      return std::make_unique<OwnedValue<flags::IntSliceValue<int32_t>, std::vector<int32_t>>>();
    case ValueKind::kInt64Slice:
      return std::make_unique<OwnedValue<flags::IntSliceValue<int64_t>, std::vector<int64_t>>>();
    case ValueKind::kStringToString:
      return std::make_unique<
          OwnedValue<flags::StringToStringValue, std::map<std::string, std::string>>>();
    case ValueKind::kBytesBase64:
      return std::make_unique<OwnedValue<flags::BytesBase64Value, std::string>>();
    case ValueKind::kEnum:
    case ValueKind::kEnumSlice: {
      // The names in their order of possible values, each a number of its own: the same
      // names accepted, the same error for any other.
      std::vector<flags::EnumValue> values;
      values.reserve(names.size());
      for (size_t i = 0; i < names.size(); ++i)
        values.push_back({static_cast<int32_t>(i), cli::Text::Borrowed(names[i]), {}});
      if (kind == ValueKind::kEnum) return std::make_unique<flags::EnumFlag>(values);
      return std::make_unique<flags::SliceEnumFlag>(values);
    }
    case ValueKind::kOther:
      break;
  }
  return std::make_unique<StoredValue>(type, def);
}

cli::Completions Computed(Command&, cli::Args, std::string_view) {
  return {{}, cli::kShellCompDirectiveError};
}

// The completion function of a stored kind; null for none.
cli::CompletionFunc ReadCompletion(Reader& r) {
  switch (static_cast<CompletionKind>(r.U())) {
    case CompletionKind::kNone:
      return {};
    case CompletionKind::kNoFile:
      return cli::NoFileCompletions;
    case CompletionKind::kFixed: {
      cli::FixedCompletionList fixed;
      fixed.directive = r.U();
      const uint32_t n = r.U();
      fixed.items.reserve(n);
      for (uint32_t i = 0; i < n; ++i) fixed.items.emplace_back(r.S());
      return fixed;
    }
    case CompletionKind::kFlagNames:
      return cli::FlagNameCompletions;
    case CompletionKind::kComputed:
      break;
  }
  return Computed;
}

std::shared_ptr<flags::Flag> ReadFlag(Reader& r, cli::CompletionFunc* completion) {
  const cli::Text name = r.T();
  const char shorthand = static_cast<char>(r.U());
  const cli::Text usage = r.T();
  const auto kind = static_cast<ValueKind>(r.U());
  const std::string_view type = r.S();
  const std::string_view def = r.S();
  const cli::Text no_opt = r.T();
  const cli::Text deprecated = r.T();
  const cli::Text shorthand_deprecated = r.T();
  const uint32_t bits = r.U();
  std::vector<std::string_view> names(r.U());
  for (std::string_view& n : names) n = r.S();
  auto flag =
      std::make_shared<flags::Flag>(name, shorthand, usage, MakeValue(kind, type, def, names));
  flag->SetDefValue(std::string(def));
  flag->SetNoOptDefVal(no_opt);
  flag->SetDeprecated(deprecated);
  flag->SetShorthandDeprecated(shorthand_deprecated);
  flag->SetHidden((bits & kFlagHidden) != 0);
  flag->SetSecret((bits & kFlagSecret) != 0);
  const uint32_t annotations = r.U();
  for (uint32_t i = 0; i < annotations; ++i) {
    const std::string_view key = r.S();
    std::vector<std::string> values(r.U());
    for (std::string& v : values) v = std::string(r.S());
    flag->SetAnnotation(key, std::move(values));
  }
  *completion = ReadCompletion(r);
  return flag;
}

cli::CommandAnnotations ReadAnnotations(Reader& r) {
  cli::CommandAnnotations out;
  const uint32_t n = r.U();
  for (uint32_t i = 0; i < n; ++i) {
    const std::string_view key = r.S();
    out.Set(key, r.T());
  }
  return out;
}

void AddFlags(Command& cmd, flags::FlagSet& set, Reader& r) {
  const uint32_t n = r.U();
  std::vector<std::pair<std::string_view, cli::CompletionFunc>> completions;
  for (uint32_t i = 0; i < n; ++i) {
    cli::CompletionFunc completion;
    std::shared_ptr<flags::Flag> flag = ReadFlag(r, &completion);
    if (completion) completions.emplace_back(flag->Name(), std::move(completion));
    set.AddFlag(std::move(flag));
  }
  for (auto& [name, fn] : completions) {
    if (Status s = cmd.RegisterFlagCompletionFunc(name, std::move(fn)); !s) {
      std::fprintf(stderr, "command table: %s\n", s.error().Message().c_str());
      std::exit(2);
    }
  }
}

// The flags builder of a table command: its section of the records.
void BuildFlags(const TreeTable& table, size_t at, Command& cmd) {
  Reader r(table, at);
  const uint32_t bits = r.U();
  if ((bits & kAnnotationsAfterBuild) != 0) cmd.SetAnnotations(ReadAnnotations(r));
  std::vector<std::pair<std::string_view, std::string_view>> pairs(r.U());
  for (auto& [from, to] : pairs) {
    from = r.S();
    to = r.S();
  }
  flags::FlagSet& own = cmd.Flags();
  flags::FlagSet& persistent = cmd.PersistentFlags();
  AddFlags(cmd, own, r);
  AddFlags(cmd, persistent, r);
  own.SetSortFlags((bits & kSortFlags) != 0);
  persistent.SetSortFlags((bits & kSortPersistentFlags) != 0);
  if (!pairs.empty()) {
    own.SetNormalizeFunc([pairs = std::move(pairs)](std::string_view name) {
      if (!flags::SkipFlagNormalization().load(std::memory_order_relaxed)) {
        for (const auto& [from, to] : pairs) {
          if (from == name) return std::string(to);
        }
      }
      return std::string(name);
    });
  }
}

Status Stub(const Command&, cli::Args) { return Fail(FallbackError()); }
Status StubRun(cli::CommandRun&, cli::Args) { return Fail(FallbackError()); }

using cli::CommandAnnotations;

// Where a command's children are, small enough to be held by the builder without an
// allocation of its own.
struct ChildrenAt {
  const TreeTable* table;
  uint32_t at;
  uint32_t n;
  void (*install_help)(Command&);
  void operator()(Command& cmd) const;
};

std::unique_ptr<Command> ReadCommand(const TreeTable& table, Reader& r,
                                     void (*install_help)(Command&)) {
  auto cmd = std::make_unique<Command>(r.T());
  if (uint32_t n = r.U(); n > 0) {
    std::vector<std::string> aliases(n);
    for (std::string& a : aliases) a = std::string(r.S());
    cmd->SetAliases(std::move(aliases));
  }
  if (uint32_t n = r.U(); n > 0) {
    std::vector<std::string> words(n);
    for (std::string& a : words) a = std::string(r.S());
    cmd->SetSuggestFor(std::move(words));
  }
  cmd->SetShort(r.T());
  cmd->SetLong(r.T());
  cmd->SetExample(r.T());
  cmd->SetGroupID(r.T());
  for (uint32_t n = r.U(); n > 0; --n) {
    std::string id(r.S());
    cmd->AddGroup({std::move(id), std::string(r.S())});
  }
  cmd->SetDeprecated(r.T());
  cmd->SetVersion(r.T());
  cmd->SetBashCompletionFunction(r.T());
  const uint32_t bits = r.U();
  cmd->SetHidden((bits & kHidden) != 0);
  cmd->SetSilenceErrors((bits & kSilenceErrors) != 0);
  cmd->SetSilenceUsage((bits & kSilenceUsage) != 0);
  cmd->SetTraverseChildren((bits & kTraverseChildren) != 0);
  cmd->SetDisableFlagsInUseLine((bits & kDisableFlagsInUseLine) != 0);
  cmd->SetDisableSuggestions((bits & kDisableSuggestions) != 0);
  cmd->SetDisableAutoGenTag((bits & kDisableAutoGenTag) != 0);
  cmd->SetAllowUnknownFlags((bits & kAllowUnknownFlags) != 0);
  cmd->SetSuggestionsMinimumDistance(static_cast<int>(r.U()));
  const uint32_t co = r.U();
  cmd->SetCompletionOptions({.disable_default_cmd = (co & kDisableDefaultCmd) != 0,
                             .disable_no_desc_flag = (co & kDisableNoDescFlag) != 0,
                             .disable_descriptions = (co & kDisableDescriptions) != 0,
                             .hidden_default_cmd = (co & kHiddenDefaultCmd) != 0});
  if (CommandAnnotations annotations = ReadAnnotations(r); !annotations.empty())
    cmd->SetAnnotations(std::move(annotations));
  if (uint32_t n = r.U(); n > 0) {
    std::vector<std::string> args(n);
    for (std::string& a : args) a = std::string(r.S());
    cmd->SetValidArgs(std::move(args));
  }
  const bool alias = (bits & kAlias) != 0;
  if (cli::CompletionFunc fn = ReadCompletion(r)) cmd->SetValidArgsFunction(std::move(fn));
  const size_t section = r.U();
  // What help reads of the positional check, which a table command's stand-in cannot say.
  cmd->SetTakesAWord((bits & kTakesAWord) != 0);
  if (alias) {
    cli::aliasing::GiveAliasSteps(*cmd);
    // The start-up passes' completion defaults, for the flags the alias shares.
    cli::SetNoFileCompletionFunc(*cmd);
    install_help(*cmd);
  } else {
    // Only the live tree runs a command, so a table command's steps ask for it.
    if ((bits & kRunnable) != 0) cmd->SetRun(StubRun);
    if ((bits & kHasArgsValidator) != 0) cmd->SetArgsValidator(Stub);
    cmd->SetDisableFlagParsing((bits & kDisableFlagParsing) != 0);
    if (section > 0) {
      const size_t at = r.Position();
      cmd->AddFlagsBuilder([&table, at](Command& c) { BuildFlags(table, at, c); });
    }
  }
  r.Skip(section);
  if (const uint32_t n = r.U(); n > 0) {
    const size_t size = r.U();
    const size_t at = r.Position();
    r.Skip(size);
    cmd->SetChildrenBuilder(ChildrenAt{&table, static_cast<uint32_t>(at), n, install_help});
  }
  return cmd;
}

// A command's children as the records hold them from `at`: made when first asked for.
void AddChildren(const TreeTable& table, size_t at, uint32_t n, void (*install_help)(Command&),
                 Command& cmd) {
  Reader r(table, at);
  std::vector<std::unique_ptr<Command>> children;
  children.reserve(n);
  for (uint32_t i = 0; i < n; ++i) children.push_back(ReadCommand(table, r, install_help));
  cmd.AddCommands(std::move(children));
}

void ChildrenAt::operator()(Command& cmd) const { AddChildren(*table, at, n, install_help, cmd); }

void SkipGroupsNeeded(Reader& r) {
  for (uint32_t n = r.U(); n > 0; --n) {
    r.S();
    for (uint32_t m = r.U(); m > 0; --m) r.S();
  }
}

// Whether a run or a positional check is the stand-in that asks for the live tree.
template <typename Plain, typename Step>
bool IsStub(const Step& fn, Plain stub) {
  const Plain* p = fn.template target<Plain>();
  return p != nullptr && *p == stub;
}

}  // namespace

bool IsTableStandIn(const cli::RunFunc& fn) { return IsStub(fn, &StubRun); }

bool IsTableStandIn(const cli::PositionalArgs& fn) { return IsStub(fn, &Stub); }

bool IsTableStandIn(const cli::CompletionFunc& fn) {
  using Plain = cli::Completions (*)(Command&, cli::Args, std::string_view);
  const Plain* p = fn.target<Plain>();
  return p != nullptr && *p == &Computed;
}

bool IsTableStandIn(const flags::Value& value) {
  return dynamic_cast<const StoredValue*>(&value) != nullptr;
}

std::vector<std::string_view> TableGroupsFor(const TreeTable& table, std::string_view name) {
  std::vector<std::string_view> out;
  if (table.empty()) return out;
  Reader r(table, 0);
  for (uint32_t n = r.U(); n > 0; --n) {
    const std::string_view top = r.S();
    for (uint32_t m = r.U(); m > 0; --m) {
      const std::string_view g = r.S();
      if (top == name) out.push_back(g);
    }
    if (top == name) break;
  }
  return out;
}

void AttachTableTree(const TreeTable& table, Command& root, void (*install_help)(Command&)) {
  Reader r(table, 0);
  SkipGroupsNeeded(r);
  const uint32_t n = r.U();
  // Made when first asked for, as every other command's: the root's own help needs none.
  root.SetChildrenBuilder(ChildrenAt{&table, static_cast<uint32_t>(r.Position()), n, install_help});
  // What the start-up passes give the root itself; every other command inherits its help.
  // The root's commands (`version` among them) are available, so its arguments keep the
  // command names' completion, and the check need not make them.
  cli::SetNoFileFlagCompletions(root);
  install_help(root);
}

}  // namespace quorix::entry
