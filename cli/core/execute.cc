// Finding the command a command line names, parsing its flags and running its steps.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "base/excerpt.h"
#include "base/text.h"
#include "cli/core/alias_link.h"
#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/completion.h"
#include "cli/core/completion_scripts.h"
#include "cli/core/flag_scope.h"
#include "cli/core/flag_word.h"
#include "cli/core/help.h"
#include "cli/core/line_run.h"
#include "cli/core/suggestions.h"

namespace quorix::cli {
namespace {

std::string FormatList(const std::vector<std::string>& items) {
  return fmt::format("[{}]", fmt::join(items, " "));
}

// The positional-argument rule of a command without a check of its own: anything goes
// on a command without children; a root with children accepts only its subcommands.
// `word` is the first word left that may name a command (null when none is left).
Status LegacyArgs(const Command& cmd, const std::string* word) {
  if (cmd.Commands().empty()) return Ok();
  if (!cmd.HasParent() && word != nullptr) {
    return Fail(fmt::format("unknown command {} for {}{}", QuotedExcerpt(*word),
                            Quote(cmd.CommandPath()), SuggestionText(cmd, *word)));
  }
  return Ok();
}

// Whether a word may name a command: not empty and no flag ("-" is an argument).
bool MayNameCommand(const std::string& word) { return !word.empty() && word[0] != '-'; }

// Whether a flag word is among the words at `at`: else no flag set need be made to read them.
bool AnyFlagWord(Args words, std::span<const size_t> at) {
  return std::any_of(at.begin(), at.end(), [&](size_t p) { return IsFlagWord(words[p]); });
}

// The index in `at` of the first word from `begin` on, leaving out those marked in
// `taken`, that may name a child of the command whose flags are `fs`: not a flag, not the
// value of a flag before it (the rule of flag_word.h), and before "--". at.size() when
// there is none.
size_t FirstCommandWord(const FlagLookup* fs, Args words, std::span<const size_t> at, size_t begin,
                        const std::vector<bool>& taken) {
  bool value = false;  // the word is the value of the flag before it
  for (size_t k = begin; k < at.size(); ++k) {
    if (taken[k]) continue;
    const std::string& s = words[at[k]];
    if (value) {
      value = false;
      continue;
    }
    if (MayNameCommand(s)) return k;
    if (s == "--") break;
    value = fs != nullptr && ReadFlagWord(*fs, s).takes_next;
  }
  return at.size();
}

// Marks the roles of the words at `at` as the command whose flags are `fs` reads them.
void MarkRoles(const FlagLookup* fs, ResolvedLine& line, std::span<const size_t> at) {
  bool value = false, ended = false;
  for (size_t p : at) {
    const std::string& s = line.words[p];
    WordRole& role = line.roles[p];
    if (ended) {
      role = WordRole::kAfterEnd;
    } else if (value) {
      role = WordRole::kFlagValue;
      value = false;
    } else if (s == "--") {
      role = WordRole::kEnd;
      ended = true;
    } else if (IsFlagWord(s)) {
      role = WordRole::kFlag;
      value = fs != nullptr && ReadFlagWord(*fs, s).takes_next;
    } else {
      role = WordRole::kArgument;
    }
  }
}

bool IsAlias(const Command& cmd) { return cmd.Annotation(kAliasOf).has_value(); }

}  // namespace

namespace {

// A command's FlagScope for the walk, made only when a word may be a flag, so that a line
// of command words builds no flag set.
class WalkFlags {
 public:
  WalkFlags(const Command& cmd, bool flag_like) {
    if (flag_like) scope_.emplace(cmd);
  }
  // The view, or null when no word may be a flag.
  const FlagLookup* get() const { return scope_ ? &*scope_ : nullptr; }

 private:
  std::optional<Command::FlagScope> scope_;
};

}  // namespace

Command* Command::ChildNamed(std::string_view word) const {
  for (const auto& child : Commands()) {
    if (child->Name() == word || child->HasAlias(word)) return child.get();
  }
  return nullptr;
}

ResolvedLine Command::Resolve(Args args) const {
  ResolvedLine line;
  line.words.assign(args.begin(), args.end());
  WalkLine(line);
  return line;
}

void Command::WalkLine(ResolvedLine& line) const {
  line.roles.resize(line.words.size(), WordRole::kArgument);
  line.named.resize(line.words.size(), nullptr);
  line.from = Self();
  line.continued_from = Self();
  // The positions of the words each pass reads: the line, then, from an alias reached, the
  // words it left, which its original reads on. Every alias takes a word, so passes end.
  std::vector<size_t> at(line.words.size());
  for (size_t k = 0; k < at.size(); ++k) at[k] = k;
  const bool traverse = Root().traverse_children_;
  Command* start = Self();
  while (true) {
    Pass pass = traverse ? start->Traverse(line, at) : start->Find(line, at);
    line.command = pass.command;
    for (Command* c = pass.command; c != nullptr; c = c->Parent()) {
      line.deprecated = line.deprecated || !c->Deprecated().empty();
      if (c == start) break;
    }
    line.first_unknown = pass.first_unknown;
    if (pass.command == start || !IsAlias(*pass.command)) {
      at = std::move(pass.left);
      break;
    }
    Command* original = ResolveOriginal(*pass.command);
    if (original == nullptr) {
      line.broken_alias = true;
      at = std::move(pass.left);
      break;
    }
    line.aliases.push_back({pass.command, original, pass.alias_word});
    start = original;
    line.continued_from = original;
    at = std::move(pass.left);
    line.continued_words.clear();
    for (size_t p : at) line.continued_words.push_back(line.words[p]);
  }
  Command& reached = *line.command;
  MarkRoles(WalkFlags(reached, AnyFlagWord(line.words, at)).get(), line, at);
  line.args.reserve(at.size());
  for (size_t p : at) line.args.push_back(line.words[p]);
  if (line.status && !reached.args_validator_) {
    line.status = LegacyArgs(reached, line.first_unknown != ResolvedLine::kNone
                                          ? &line.words[line.first_unknown]
                                          : nullptr);
  }
}

Command::Pass Command::Find(ResolvedLine& line, std::span<const size_t> at) const {
  // Each command on the way takes the first word that may name a command, as its own flags
  // read the line left, and walks to the child it names; an alias ends the pass. The words
  // taken are marked, so the words left are gathered once, at the end. A word taken never
  // looks like a flag, so neither does the line left at any step when the whole line does
  // not.
  const bool flag_like = AnyFlagWord(line.words, at);
  std::vector<bool> taken(at.size());
  size_t front = 0;
  Command* c = Self();
  size_t k = FirstCommandWord(WalkFlags(*c, flag_like).get(), line.words, at, front, taken);
  Pass pass;
  while (k < at.size()) {
    Command* next = c->ChildNamed(line.words[at[k]]);
    if (next == nullptr) {
      pass.first_unknown = at[k];
      break;
    }
    taken[k] = true;
    line.roles[at[k]] = WordRole::kCommand;
    line.named[at[k]] = next;
    while (front < at.size() && taken[front]) ++front;
    c = next;
    if (IsAlias(*c)) {
      pass.alias_word = at[k];
      break;
    }
    k = FirstCommandWord(WalkFlags(*c, flag_like).get(), line.words, at, front, taken);
  }
  pass.command = c;
  for (size_t i = front; i < at.size(); ++i) {
    if (!taken[i]) pass.left.push_back(at[i]);
  }
  return pass;
}

Command::Pass Command::Traverse(ResolvedLine& line, std::span<const size_t> at) const {
  // Each command is to parse the flags before the word that names its child (the run parses
  // them, line.on_the_way); the command reached is left the words from its own name on.
  Pass pass;
  Command* c = Self();
  FlagsOnTheWay flags{.command = c, .at = {}};
  size_t segment = 0;
  bool in_flag = false;
  for (size_t k = 0; k < at.size(); ++k) {
    const std::string& word = line.words[at[k]];
    if (in_flag) {
      in_flag = false;
      flags.at.push_back(at[k]);
      continue;
    }
    if (const FlagWord read = ReadFlagWord(Command::FlagScope(*c), word); read.flag) {
      in_flag = read.takes_next;
      flags.at.push_back(at[k]);
      continue;
    }
    Command* next = c->ChildNamed(word);
    if (next == nullptr) {
      if (MayNameCommand(word)) pass.first_unknown = at[k];
      break;
    }
    line.on_the_way.push_back(std::move(flags));
    line.roles[at[k]] = WordRole::kCommand;
    line.named[at[k]] = next;
    segment = k + 1;
    c = next;
    flags = {.command = c, .at = {}};
    if (IsAlias(*c)) {
      pass.alias_word = at[k];
      break;
    }
  }
  pass.command = c;
  pass.left.assign(at.begin() + static_cast<std::ptrdiff_t>(segment), at.end());
  return pass;
}

Status Command::ParseFlags(Args args, flags::FlagSet& fs) const {
  if (disable_flag_parsing_) return Ok();
  fs.SetAllowUnknownFlags(allow_unknown_flags_);
  fs.SetSecretPositional(secret_positional_);
  std::ostringstream notes;
  fs.SetOutput(&notes);
  Status s = fs.Parse(args);
  fs.SetOutput(nullptr);
  if (s && !notes.str().empty()) Print(notes.str());
  return s;
}

Status Command::ValidateArgs(Args args) {
  if (!args_validator_) return Ok();
  return args_validator_(*this, args);
}

bool Command::TakesAWord() {
  if (takes_a_word_) return *takes_a_word_;
  const std::string word = "id";
  return ValidateArgs(std::span(&word, 1)).has_value();
}

Status Command::ValidateRequiredFlags() {
  if (disable_flag_parsing_) return Ok();
  std::vector<std::string> missing;
  RunFlags().VisitAll([&](const flags::Flag& f) {
    const auto* mark = f.Annotation(kRequiredFlagAnnotation);
    if (mark != nullptr && !mark->empty() && (*mark)[0] == "true" && !f.Changed()) {
      missing.emplace_back(f.ShownName());
    }
  });
  if (!missing.empty()) {
    return Fail(fmt::format("required flag(s) \"{}\" not set", fmt::join(missing, "\", \"")));
  }
  return Ok();
}

Status Command::ValidateFlagGroups() {
  if (disable_flag_parsing_) return Ok();
  const flags::FlagSet& fs = RunFlags();
  // Group text ("a b") → flag name → whether it was set, for groups whose flags all exist.
  using GroupStatus = std::map<std::string, std::map<std::string, bool>>;
  GroupStatus together, one_required, exclusive;
  const auto collect = [&](const flags::Flag& f, std::string_view annotation, GroupStatus& status) {
    const auto* groups = f.Annotation(annotation);
    if (groups == nullptr) return;
    for (const std::string& group : *groups) {
      auto it = status.find(group);
      if (it == status.end()) {
        std::map<std::string, bool> members;
        bool all_defined = true;
        std::string_view rest = group;
        while (!rest.empty()) {
          const size_t space = rest.find(' ');
          const std::string_view name = rest.substr(0, space);
          if (fs.Lookup(name) == nullptr) all_defined = false;
          members.emplace(std::string(name), false);
          if (space == std::string_view::npos) break;
          rest.remove_prefix(space + 1);
        }
        if (!all_defined) continue;
        it = status.emplace(group, std::move(members)).first;
      }
      it->second[std::string(f.Name())] = f.Changed();
    }
  };
  // A group is named by the names help shows for its flags.
  const auto shown = [&fs](std::string_view names) {
    std::vector<std::string> out;
    std::string_view rest = names;
    while (!rest.empty()) {
      const size_t space = rest.find(' ');
      const std::string_view name = rest.substr(0, space);
      const flags::Flag* f = fs.Lookup(name);
      out.emplace_back(f != nullptr ? f->ShownName() : name);
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
    return out;
  };
  const auto shown_list = [&](const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names) {
      std::vector<std::string> one = shown(n);
      out.insert(out.end(), one.begin(), one.end());
    }
    return FormatList(out);
  };
  const auto shown_group = [&](std::string_view group) {
    return fmt::format("{}", fmt::join(shown(group), " "));
  };
  fs.VisitAll([&](const flags::Flag& f) {
    if (f.Annotations().empty()) return;  // most flags are in no group
    collect(f, kRequiredTogetherAnnotation, together);
    collect(f, kOneRequiredAnnotation, one_required);
    collect(f, kMutuallyExclusiveAnnotation, exclusive);
  });
  for (const auto& [group, members] : together) {
    std::vector<std::string> unset;
    for (const auto& [name, set] : members) {
      if (!set) unset.push_back(name);
    }
    if (unset.empty() || unset.size() == members.size()) continue;
    return Fail(
        fmt::format("if any flags in the group [{}] are set they must all be set; missing {}",
                    shown_group(group), shown_list(unset)));
  }
  for (const auto& [group, members] : one_required) {
    if (std::any_of(members.begin(), members.end(), [](const auto& m) { return m.second; }))
      continue;
    return Fail(
        fmt::format("at least one of the flags in the group [{}] is required", shown_group(group)));
  }
  for (const auto& [group, members] : exclusive) {
    std::vector<std::string> set;
    for (const auto& [name, is_set] : members) {
      if (is_set) set.push_back(name);
    }
    if (set.size() <= 1) continue;
    return Fail(fmt::format(
        "if any flags in the group [{}] are set none of the others can be; {} were all set",
        shown_group(group), shown_list(set)));
  }
  return Ok();
}

Status Command::ExecuteSelf(LineRun& line_run, Args raw_args) {
  if (!deprecated_.empty()) {
    Print(fmt::format("Command {} is deprecated, {}\n", Quote(Name()), deprecated_.view()));
  }
  // The run reads its flags, the help flag among them, in its own set, inherited ones too,
  // whether it parses them or hands its words on unparsed.
  flags::FlagSet& fs = line_run.flags_.emplace(FlagsInScope());
  const Status parsed = ParseFlags(raw_args, fs);
  if (const Command& root = Root(); root.flags_parsed_) root.flags_parsed_(*this);
  if (!parsed) return Fail(GetFlagErrorFunc()(*this, parsed.error()));
  const auto help = fs.GetBool("help");
  if (!help) {
    Println("\"help\" flag declared as non-bool. Please correct your code");
    return Fail(help.error());
  }
  if (*help || !Runnable()) return Fail(Error::Of(flags::HelpRequested{}, "flag: help requested"));

  // A copy: a step may run the tree again (an alias), which parses flags anew.
  const std::vector<std::string> args =
      disable_flag_parsing_ ? std::vector<std::string>(raw_args.begin(), raw_args.end())
                            : std::vector<std::string>(fs.Args().begin(), fs.Args().end());
  if (Status s = ValidateArgs(args); !s) return s;

  for (Command* p = this; p != nullptr; p = p->parent_) {
    if (p->persistent_pre_run_) {
      if (Status s = p->persistent_pre_run_(*this, args); !s) return s;
      break;
    }
  }
  if (pre_run_) {
    if (Status s = pre_run_(*this, args); !s) return s;
  }
  // A missing required flag and a conflict in a flag group are faults of the command line,
  // as a flag that does not parse is: they take the same error function.
  if (Status s = ValidateRequiredFlags(); !s) return Fail(GetFlagErrorFunc()(*this, s.error()));
  if (Status s = ValidateFlagGroups(); !s) return Fail(GetFlagErrorFunc()(*this, s.error()));
  // Hold the run function by value: it may replace itself while it runs.
  const RunFunc run = run_;
  if (Status s = run(*this, args); !s) return s;
  if (post_run_) {
    if (Status s = post_run_(*this, args); !s) return s;
  }
  for (Command* p = this; p != nullptr; p = p->parent_) {
    if (p->persistent_post_run_) {
      if (Status s = p->persistent_post_run_(*this, args); !s) return s;
      break;
    }
  }
  return Ok();
}

ResolvedLine Command::ResolveRun() {
  if (parent_ != nullptr) return Root().ResolveRun();
  if (args_) return ResolveRun(*args_);
  const std::vector<std::string>& process = ProcessArgs();
  return ResolveRun(process.size() > 1 ? Args(process).subspan(1) : Args());
}

ResolvedLine Command::ResolveRun(Args args) {
  if (parent_ != nullptr) return Root().ResolveRun(args);
  if (!defaults_added_) AddDefaultCommands();
  // A completion request's walk reads the words it completes after: those between its own
  // word and the word being completed.
  if (args.empty() || (args[0] != kShellCompRequestCmd && args[0] != kShellCompNoDescRequestCmd)) {
    return Resolve(args);
  }
  const Args typed = args.size() > 1 ? args.subspan(1, args.size() - 2) : Args();
  ResolvedLine line = Resolve(typed);
  line.request = complete_request_.get();
  line.request_word = args[0];
  if (args.size() > 1) line.completing = args.back();
  return line;
}

void Command::AddDefaultCommands() {
  if (parent_ != nullptr || defaults_added_) return;
  defaults_added_ = true;
  if (HasSubCommands()) {
    // Whether the tree brings its own: found by name in the sorted listing, as the walk finds
    // a child; the completion command by an alias too.
    const auto& children = Commands();
    const auto named = [&](std::string_view name) {
      if (!CommandSorting()) return ChildNamed(name) != nullptr;
      const auto it =
          std::lower_bound(children.begin(), children.end(), name,
                           [](const auto& c, std::string_view n) { return c->Name() < n; });
      return it != children.end() && (*it)->Name() == name;
    };
    const bool own_help = named("help");
    bool own_completion = named("completion");
    for (const auto& child : children) {
      own_completion =
          own_completion || (!child->aliases_.empty() && child->HasAlias("completion"));
    }
    if (!own_help && help_command_ == nullptr) {
      help_command_ = &AddCommand(NewHelpCommand(DisplayName()));
    }
    if (!own_completion && !completion_options_.disable_default_cmd) {
      completion_command_ = &AddCommand(NewCompletionCommand(DisplayName(), completion_options_));
    }
  }
  complete_request_ = NewCompleteRequestCommand();
  complete_request_->parent_ = this;
}

ExecuteResult Command::ExecuteLine(ResolvedLine given) {
  return ExecuteLineIn(std::move(given), nullptr);
}

ExecuteResult Command::ExecuteLine(ResolvedLine given, const Context& ctx) {
  return ExecuteLineIn(std::move(given), &ctx);
}

ExecuteResult Command::ExecuteLineIn(ResolvedLine given, const Context* base) {
  if (parent_ != nullptr) return Root().ExecuteLineIn(std::move(given), base);
  // A run started within another (a command that runs a line) starts where that one did.
  if (base == nullptr && running_ != nullptr) base = running_->handed_;
  // The command runs in a context of its run (line_run.h) with its line, where what it was
  // called as and the path typed to it are read (typed_path.h); the run reads the line there
  // too. It starts from the command's own context when it was made with one, else from the
  // one handed or the root's; a request, and a run through aliases, from the latter.
  Command* runs = given.request != nullptr ? given.request : given.command;
  // The context handed stands for the root's own.
  const bool own_context = runs != nullptr && runs->has_ctx_ && given.request == nullptr &&
                           given.aliases.empty() && !(runs == this && base != nullptr);
  const Context* start = own_context ? &runs->ctx_ : base != nullptr ? base : &ctx_;
  const Context run_ctx = WithLine(*start, std::move(given));
  const ResolvedLine& line = *LineOf(run_ctx);
  // A line that names no command, or whose flags on the way do not parse, runs nothing.
  const auto refuse = [this](Command* c, Status s) -> ExecuteResult {
    if (!c->silence_errors_ && !silence_errors_) {
      c->PrintErrln(fmt::format("Error: {}", s.error().Message()));
      c->PrintErrln(fmt::format("Run '{} --help' for usage.", c->CommandPath()));
    }
    return {c, std::move(s), Context()};
  };
  // The flags each command on the way parses, which the walk found.
  for (const FlagsOnTheWay& flags : line.on_the_way) {
    std::vector<std::string> words;
    words.reserve(flags.at.size());
    for (size_t p : flags.at) words.push_back(line.words[p]);
    flags::FlagSet parsed = flags.command->FlagsInScope();
    if (Status s = flags.command->ParseFlags(words, parsed); !s) {
      if (line.request == nullptr) return refuse(flags.command, std::move(s));
      break;
    }
  }
  if (line.request == nullptr && !line.status) {
    return refuse(line.command != nullptr ? line.command : this, line.status);
  }
  Command* cmd = runs;
  for (const PassedAlias& passed : line.aliases) {
    if (line.request == nullptr && !passed.alias->deprecated_.empty()) {
      passed.alias->Print(fmt::format("Command {} is deprecated, {}\n", Quote(passed.alias->Name()),
                                      passed.alias->deprecated_.view()));
    }
  }
  LineRun run(*cmd, run_ctx);
  run.handed_ = base;

  std::vector<std::string> request_args;
  if (line.request != nullptr) {
    request_args = line.words;
    if (line.completing) request_args.push_back(*line.completing);
  }
  Status s = cmd->ExecuteSelf(run, line.request != nullptr ? Args(request_args) : Args(line.args));
  if (!s) {
    if (s.error().Is<flags::HelpRequested>()) {
      // Help is handed the line without aliases that leads to the command.
      cmd->GetHelpFunc()(*cmd, line.aliases.empty() ? line.words : UnaliasedWords(line),
                         cmd->OutOrStdout());
      return {cmd, Ok(), run.RunContext()};
    }
    if (!cmd->silence_errors_ && !silence_errors_) {
      cmd->PrintErrln(fmt::format("Error: {}", s.error().Message()));
    }
    if (!cmd->silence_usage_ && !silence_usage_) cmd->Println(cmd->UsageString());
  }
  return {cmd, std::move(s), run.RunContext()};
}

ExecuteResult Command::ExecuteC() { return ExecuteLine(ResolveRun()); }

Status Command::Execute() { return ExecuteC().status; }

ExecuteResult Command::ExecuteContextC(Context ctx) { return ExecuteLine(ResolveRun(), ctx); }

Status Command::ExecuteContext(Context ctx) { return ExecuteContextC(std::move(ctx)).status; }

}  // namespace quorix::cli
