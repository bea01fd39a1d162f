// The command's data, the tree, flag sets and streams. Running is in execute.cc, help in
// help.cc, completion in completion.cc.
#include "cli/core/command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/text.h"
#include "cli/flags/interned.h"

namespace quorix::cli {
namespace {

// Process-wide: a rule of the definition (children listed by name), on in the program and
// off only in tests that check the order commands were added in; no run changes it.
bool g_command_sorting = true;

// The completion function of a flag rides on the flag itself, so it follows the flag
// into every set that holds it (a persistent flag of the root completes under every
// command).
class FlagCompletion final : public flags::FlagExtension {
 public:
  explicit FlagCompletion(CompletionFunc fn) : fn(std::move(fn)) {}
  CompletionFunc fn;
};

}  // namespace

void SetCommandSorting(bool sorted) { g_command_sorting = sorted; }
bool CommandSorting() { return g_command_sorting; }

const CompletionFunc* FlagCompletionFuncOf(const flags::Flag& flag) {
  const auto* ext = dynamic_cast<const FlagCompletion*>(flag.Extension());
  return ext ? &ext->fn : nullptr;
}

Command::Command(Text use) : use_(std::move(use)) {}

Command::~Command() = default;

std::string_view Command::Name() const {
  const std::string_view use = use_;
  const size_t space = use.find(' ');
  return space == std::string_view::npos ? use : use.substr(0, space);
}

std::string_view Command::DisplayName() const {
  if (const auto name = Annotation(kDisplayNameAnnotation)) return *name;
  return Name();
}

bool Command::HasAlias(std::string_view name) const {
  return std::find(aliases_.begin(), aliases_.end(), name) != aliases_.end();
}

std::string Command::NameAndAliases() const {
  std::string out(Name());
  for (const std::string& a : aliases_) {
    out += ", ";
    out += a;
  }
  return out;
}

bool Command::ContainsGroup(std::string_view id) const {
  return std::any_of(groups_.begin(), groups_.end(),
                     [&](const CommandGroup& g) { return g.id == id; });
}

std::optional<std::string_view> CommandAnnotations::Get(std::string_view key) const {
  for (const Entry& e : entries_) {
    if (e.key == key) return e.value.view();
  }
  return std::nullopt;
}

void CommandAnnotations::Set(std::string_view key, Text value) {
  for (Entry& e : entries_) {
    if (e.key == key) {
      e.value = std::move(value);
      return;
    }
  }
  // Commands and groups carry three or four annotations when the tree is built: room for
  // them at once instead of growing one by one (3 % of `quorix version`).
  if (entries_.empty()) entries_.reserve(4);
  entries_.push_back(Entry{Intern(key), std::move(value)});
}

bool CommandAnnotations::Remove(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::string_view> Command::Annotation(std::string_view key) const {
  if (!annotations_) return std::nullopt;
  return annotations_->Get(key);
}

void Command::SetAnnotation(std::string_view key, Text value) {
  if (!annotations_) annotations_ = std::make_unique<CommandAnnotations>();
  annotations_->Set(key, std::move(value));
}

void Command::RemoveAnnotation(std::string_view key) {
  if (annotations_) annotations_->Remove(key);
}

const CommandAnnotations& Command::Annotations() const {
  static const CommandAnnotations kNone;
  return annotations_ ? *annotations_ : kNone;
}

void Command::SetAnnotations(CommandAnnotations annotations) {
  annotations_ = std::make_unique<CommandAnnotations>(std::move(annotations));
}

// ---- The tree.

Command& Command::AddCommand(std::unique_ptr<Command> child) {
  Command* c = child.get();
  for (Command* p = this; p != nullptr; p = p->parent_) {
    if (p == c) flags::FatalDefinitionError("command can't be a child of itself");
  }
  if (c->parent_ != nullptr) {
    // Moving a command: detach it from its old parent first. The caller handed over
    // ownership, so the old parent must not still own it.
    Command* old = c->parent_;
    auto it = std::find_if(old->made_.children.begin(), old->made_.children.end(),
                           [&](const auto& p) { return p.get() == c; });
    if (it != old->made_.children.end()) {
      it->release();
      old->made_.children.erase(it);
    }
    if (old->help_command_ == c) old->help_command_ = nullptr;
    if (old->completion_command_ == c) old->completion_command_ = nullptr;
  }
  EnsureChildren();
  c->parent_ = this;
  // In listing order from the start: by name, which never changes, a name already there
  // first (as a stable sort leaves them); children added in name order, as the stored tree's
  // are, go to the end at once.
  auto at = made_.children.end();
  if (g_command_sorting && !made_.children.empty() && c->Name() < made_.children.back()->Name()) {
    at = std::upper_bound(made_.children.begin(), made_.children.end(), c->Name(),
                          [](std::string_view name, const auto& p) { return name < p->Name(); });
  }
  made_.children.insert(at, std::move(child));
  return *c;
}

void Command::AddCommands(std::vector<std::unique_ptr<Command>> children) {
  EnsureChildren();
  made_.children.reserve(made_.children.size() + children.size());
  for (auto& c : children) AddCommand(std::move(c));
}

std::unique_ptr<Command> Command::RemoveCommand(Command* child) {
  EnsureChildren();
  auto it = std::find_if(made_.children.begin(), made_.children.end(),
                         [&](const auto& p) { return p.get() == child; });
  if (it == made_.children.end()) return nullptr;
  std::unique_ptr<Command> out = std::move(*it);
  made_.children.erase(it);
  out->parent_ = nullptr;
  if (help_command_ == child) help_command_ = nullptr;
  if (completion_command_ == child) completion_command_ = nullptr;
  return out;
}

std::vector<std::unique_ptr<Command>> Command::TakeCommands() {
  EnsureChildren();
  std::vector<std::unique_ptr<Command>> out = std::move(made_.children);
  made_.children.clear();
  for (auto& c : out) c->parent_ = nullptr;
  help_command_ = nullptr;
  completion_command_ = nullptr;
  return out;
}

Command& Command::BuiltOnFirstRead(const Command& cmd) { return const_cast<Command&>(cmd); }

void Command::EnsureChildren() const {
  if (made_.children_builder == nullptr) return;
  // Moved out first: the builder adds the children through AddCommand, from a reader too.
  ChildrenBuilder builder = std::move(made_.children_builder);
  made_.children_builder = nullptr;
  builder(BuiltOnFirstRead(*this));
}

ChildList<Command> Command::Commands() {
  EnsureChildren();
  return ChildList<Command>(made_.children);
}

ChildList<const Command> Command::Commands() const {
  EnsureChildren();
  return ChildList<const Command>(made_.children);
}

Command& Command::Root() {
  Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return *c;
}

const Command& Command::Root() const {
  const Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return *c;
}

Command* Command::Owned(const Command* node) {
  if (node == nullptr) return nullptr;
  if (&node->Root() != &Root()) {
    std::fprintf(stderr, "quorix: %s is asked for as a command of the tree of %s\n",
                 node->CommandPath().c_str(), Root().CommandPath().c_str());
    std::abort();
  }
  return &BuiltOnFirstRead(*node);
}

bool Command::IsDefaultCommand() const {
  return parent_ != nullptr &&
         (parent_->help_command_ == this || parent_->completion_command_ == this);
}

bool Command::IsAvailableCommand() const {
  if (!deprecated_.empty() || hidden_) return false;
  if (parent_ != nullptr && parent_->help_command_ == this) return false;
  return Runnable() || HasAvailableSubCommands();
}

bool Command::HasAvailableSubCommands() const {
  for (const auto& c : Commands()) {
    if (c->IsAvailableCommand()) return true;
  }
  return false;
}

std::string Command::CommandPath() const {
  if (parent_ == nullptr) return std::string(DisplayName());
  std::string path = parent_->CommandPath();
  path += ' ';
  path += Name();
  return path;
}

std::string Command::UseLineWithoutFlags() const {
  return parent_ ? parent_->CommandPath() + " " + std::string(use_.view())
                 : std::string(use_.view());
}

std::string Command::UseLine() const {
  std::string line = UseLineWithoutFlags();
  if (disable_flags_in_use_line_) return line;
  if (HasAvailableFlags() && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

// ---- Flags.

void Command::EnsureFlags() const {
  if (made_.flags_built || made_.building_flags) return;
  made_.building_flags = true;
  // A builder may add further builders; they run in the same pass. As with the children,
  // the builder may define flags from a reader.
  for (size_t i = 0; i < made_.flags_builders.size(); ++i) {
    FlagsBuilder builder = std::move(made_.flags_builders[i]);
    builder(BuiltOnFirstRead(*this));
  }
  made_.flags_builders.clear();
  made_.flags_builders.shrink_to_fit();
  made_.building_flags = false;
  made_.flags_built = true;
}

void Command::AddFlagsBuilder(FlagsBuilder builder) {
  if (made_.flags_built) {
    builder(*this);
    return;
  }
  made_.flags_builders.push_back(std::move(builder));
}

flags::FlagSet& Command::MadeSet(std::unique_ptr<flags::FlagSet>& set) const {
  if (!set) set = std::make_unique<flags::FlagSet>(Text(Name()));
  EnsureFlags();
  return *set;
}

flags::FlagSet& Command::Flags() { return MadeSet(made_.flags); }
const flags::FlagSet& Command::Flags() const { return MadeSet(made_.flags); }
flags::FlagSet& Command::PersistentFlags() { return MadeSet(made_.pflags); }
const flags::FlagSet& Command::PersistentFlags() const { return MadeSet(made_.pflags); }

flags::FlagSet Command::ParentsPersistentFlags() const {
  flags::FlagSet set{Text(Name())};
  set.SetSortFlags(false);
  if (const auto& normalize = Flags().GetNormalizeFunc()) set.SetNormalizeFunc(normalize);
  for (const Command* p = parent_; p != nullptr; p = p->parent_) {
    set.AddFlagSet(p->PersistentFlags());
  }
  return set;
}

Status Command::MarkFlagRequired(std::string_view name) {
  return Flags().SetAnnotation(name, kRequiredFlagAnnotation, {"true"});
}

Status Command::MarkPersistentFlagRequired(std::string_view name) {
  return PersistentFlags().SetAnnotation(name, kRequiredFlagAnnotation, {"true"});
}

void Command::MarkFlagsInGroup(std::string_view annotation,
                               std::initializer_list<std::string_view> names) {
  // The flags are found as a line names them, an inherited one too, without merging: the
  // mark is on the flag itself, seen through every set that holds it.
  const flags::FlagSet in_scope = FlagsInScope();
  std::string group;
  for (std::string_view n : names) {
    if (!group.empty()) group += ' ';
    group += n;
  }
  for (std::string_view n : names) {
    flags::Flag* f = in_scope.Lookup(n);
    if (f == nullptr) {
      flags::FatalDefinitionError(
          fmt::format("failed to find flag {} and mark it as being in a flag group", Quote(n)));
    }
    std::vector<std::string> groups;
    if (const auto* existing = f->Annotation(annotation)) groups = *existing;
    groups.push_back(group);
    f->SetAnnotation(annotation, std::move(groups));
  }
}

void Command::MarkFlagsMutuallyExclusive(std::initializer_list<std::string_view> names) {
  MarkFlagsInGroup(kMutuallyExclusiveAnnotation, names);
}

void Command::MarkFlagsRequiredTogether(std::initializer_list<std::string_view> names) {
  MarkFlagsInGroup(kRequiredTogetherAnnotation, names);
}

void Command::MarkFlagsOneRequired(std::initializer_list<std::string_view> names) {
  MarkFlagsInGroup(kOneRequiredAnnotation, names);
}

Status Command::RegisterFlagCompletionFunc(std::string_view name, CompletionFunc fn) {
  flags::Flag* f = DefinedInScope(name);
  if (f == nullptr) return Fail(fmt::format("flag '{}' does not exist", name));
  if (FlagCompletionFuncOf(*f) != nullptr) {
    return Fail(fmt::format("RegisterFlagCompletionFunc: flag '{}' already registered", name));
  }
  f->SetExtension(std::make_shared<FlagCompletion>(std::move(fn)));
  return Ok();
}

const CompletionFunc* Command::GetFlagCompletionFunc(std::string_view name) {
  const flags::Flag* f = DefinedInScope(name);
  return f ? FlagCompletionFuncOf(*f) : nullptr;
}

FlagErrorFunc Command::GetFlagErrorFunc() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (c->flag_error_func_) return c->flag_error_func_;
  }
  return [](Command&, Error e) { return e; };
}

// ---- Streams.

std::ostream& Command::OutOrStdout() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (c->out_) return *c->out_;
  }
  return std::cout;
}

std::ostream& Command::OutOrStderr() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (c->out_) return *c->out_;
  }
  return std::cerr;
}

std::ostream& Command::ErrOrStderr() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (c->err_) return *c->err_;
  }
  return std::cerr;
}

std::istream& Command::InOrStdin() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (c->in_) return *c->in_;
  }
  return std::cin;
}

void Command::Print(std::string_view text) const { OutOrStderr() << text; }
void Command::Println(std::string_view text) const { OutOrStderr() << text << '\n'; }
void Command::PrintErr(std::string_view text) const { ErrOrStderr() << text; }
void Command::PrintErrln(std::string_view text) const { ErrOrStderr() << text << '\n'; }

// ---- Context.

const Context& Command::GetContext() const {
  if (const Context* run = RunContextInProgress()) return *run;
  std::fprintf(stderr, "quorix: the context of %s is read with no run of it in progress\n",
               CommandPath().c_str());
  std::abort();
}

const Context& Command::TreeContext() const {
  // The nearest that was made with one, else the root's own, empty where the tree was made
  // with none: what a reader finds there is the tree's, never a process-wide stand-in.
  const Command* c = this;
  while (!c->has_ctx_ && c->parent_ != nullptr) c = c->parent_;
  return c->ctx_;
}

void Command::SetContext(Context ctx) {
  ctx_ = std::move(ctx);
  has_ctx_ = true;
}

void Command::SetArgs(std::vector<std::string> args) { args_ = std::move(args); }

}  // namespace quorix::cli
