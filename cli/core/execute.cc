// Finding the command a command line names, parsing its flags and running its steps.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "base/excerpt.h"
#include "base/text.h"
#include "cli/core/command.h"
#include "cli/core/completion.h"
#include "cli/core/suggestions.h"

namespace quorix::cli {
namespace {

// Whether "--name" (without "=") is a flag that takes no separate value.
bool LongHasNoOptDefVal(std::string_view name, const flags::FlagSet& fs) {
  const flags::Flag* f = fs.Lookup(name);
  return f != nullptr && !f->NoOptDefVal().empty();
}

// Whether "-x" is a shorthand flag that takes no separate value.
bool ShortHasNoOptDefVal(std::string_view letters, const flags::FlagSet& fs) {
  if (letters.empty()) return false;
  const flags::Flag* f = fs.ShorthandLookup(letters[0]);
  return f != nullptr && !f->NoOptDefVal().empty();
}

bool AnyFlagLike(Args args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return !a.empty() && a[0] == '-'; });
}

// Whether `arg` is a word that stands for a flag followed by its value in the next word.
bool TakesSeparateValue(const std::string& arg, const flags::FlagSet& fs) {
  if (arg.find('=') != std::string::npos) return false;
  if (arg.starts_with("--")) return !LongHasNoOptDefVal(std::string_view(arg).substr(2), fs);
  if (arg.size() == 2 && arg[0] == '-')
    return !ShortHasNoOptDefVal(std::string_view(arg).substr(1), fs);
  return false;
}

std::string FormatList(const std::vector<std::string>& items) {
  return fmt::format("[{}]", fmt::join(items, " "));
}

// The positional-argument rule of a command without a check of its own: anything goes
// on a command without children; a root with children accepts only its subcommands.
// `word` is the first word left that may name a command (null when none is left).
Status LegacyArgs(Command& cmd, const std::string* word, const Command* ignored_child) {
  const auto& children = cmd.Commands();
  const bool has_children = std::any_of(children.begin(), children.end(),
                                        [&](const auto& c) { return c.get() != ignored_child; });
  if (!has_children) return Ok();
  if (!cmd.HasParent() && word != nullptr) {
    return Fail(fmt::format("unknown command {} for {}{}", QuotedExcerpt(*word),
                            Quote(cmd.CommandPath()), SuggestionText(cmd, *word)));
  }
  return Ok();
}

// The position of the first word from `begin` on, leaving out those marked in `taken` (if
// any), that may name a child of `cmd`: not empty, not a flag, not the value of a flag of
// `cmd` that takes it in the next word, and before "--". args.size() when there is none.
// `flag_like` tells whether any word of `args` looks like a flag: only then are the flags
// of `cmd` built.
size_t FirstCommandWord(Command& cmd, Args args, size_t begin, const std::vector<bool>& taken,
                        bool flag_like) {
  const flags::FlagSet* fs = nullptr;
  if (flag_like) {
    cmd.MergePersistentFlags();
    fs = &cmd.Flags();
  }
  bool value = false;  // the word is the value of the flag before it
  for (size_t i = begin; i < args.size(); ++i) {
    if (!taken.empty() && taken[i]) continue;
    const std::string& s = args[i];
    if (value) {
      value = false;
      continue;
    }
    if (!s.empty() && s[0] != '-') return i;
    if (s == "--") break;
    // "--flag value" or "-f value": the value is not a word.
    value = fs != nullptr && !s.empty() && TakesSeparateValue(s, *fs);
  }
  return args.size();
}

}  // namespace

Command* Command::ChildNamed(std::string_view word) {
  for (const auto& child : Commands()) {
    if (child->Name() == word || child->HasAlias(word)) return child.get();
  }
  return nullptr;
}

Command* Command::FindNext(std::string_view word) {
  Command* child = ChildNamed(word);
  if (child != nullptr) child->called_as_.assign(word);
  return child;
}

FindResult Command::Resolve(Args args) {
  return Root().traverse_children_ ? Traverse(args) : Find(args);
}

FindResult Command::Find(Args args) {
  // Each command on the way takes the first word that may name a command, as its own flags
  // read the line left, and walks to the child it names. The words taken are not erased
  // but marked: the ones before `front`, and any in `taken`, made only when a word further
  // on (past a flag or an empty word) is taken. So the words left are copied once, at the
  // end. A word taken never looks like a flag, so neither does the line left at any step
  // when the whole line does not.
  const bool flag_like = AnyFlagLike(args);
  size_t front = 0;
  std::vector<bool> taken;
  Command* c = this;
  size_t word = FirstCommandWord(*c, args, front, taken, flag_like);
  while (word < args.size()) {
    Command* next = c->FindNext(args[word]);
    if (next == nullptr) break;
    if (word == front) {
      ++front;
    } else {
      if (taken.empty()) taken.resize(args.size());
      taken[word] = true;
    }
    c = next;
    word = FirstCommandWord(*c, args, front, taken, flag_like);
  }
  FindResult result{c, {}, Ok()};
  if (taken.empty()) {
    result.args.assign(args.begin() + static_cast<std::ptrdiff_t>(front), args.end());
  } else {
    for (size_t i = front; i < args.size(); ++i) {
      if (!taken[i]) result.args.push_back(args[i]);
    }
  }
  if (!c->args_validator_) {
    result.status =
        LegacyArgs(*c, word < args.size() ? &args[word] : nullptr, Root().complete_request_);
  }
  return result;
}

FindResult Command::Traverse(Args args) {
  std::vector<std::string> flag_words;
  bool in_flag = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_equals = arg.find('=') != std::string::npos;
    if (arg.starts_with("--") && !has_equals) {
      MergePersistentFlags();
      in_flag = !LongHasNoOptDefVal(std::string_view(arg).substr(2), Flags());
      flag_words.push_back(arg);
      continue;
    }
    if (arg.starts_with("-") && !has_equals && arg.size() == 2) {
      MergePersistentFlags();
      in_flag = !ShortHasNoOptDefVal(std::string_view(arg).substr(1), Flags());
      flag_words.push_back(arg);
      continue;
    }
    if (in_flag) {
      in_flag = false;
      flag_words.push_back(arg);
      continue;
    }
    if ((arg.size() >= 3 && arg.starts_with("--")) ||
        (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-')) {
      flag_words.push_back(arg);
      continue;
    }
    Command* next = FindNext(arg);
    if (next == nullptr) return {this, std::vector<std::string>(args.begin(), args.end()), Ok()};
    if (Status s = ParseFlags(flag_words); !s) {
      return {nullptr, std::vector<std::string>(args.begin(), args.end()), s};
    }
    return next->Traverse(args.subspan(i + 1));
  }
  return {this, std::vector<std::string>(args.begin(), args.end()), Ok()};
}

Status Command::ParseFlags(Args args) {
  if (disable_flag_parsing_) return Ok();
  MergePersistentFlags();
  flags::FlagSet& fs = Flags();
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
  Flags().VisitAll([&](const flags::Flag& f) {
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
  flags::FlagSet& fs = Flags();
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

Status Command::ExecuteSelf(Args raw_args) {
  if (!deprecated_.empty()) {
    Print(fmt::format("Command {} is deprecated, {}\n", Quote(Name()), deprecated_.view()));
  }
  InitDefaultHelpFlag();
  const Status parsed = ParseFlags(raw_args);
  if (const Command& root = Root(); root.flags_parsed_) root.flags_parsed_(*this);
  if (!parsed) return Fail(GetFlagErrorFunc()(*this, parsed.error()));
  const auto help = Flags().GetBool("help");
  if (!help) {
    Println("\"help\" flag declared as non-bool. Please correct your code");
    return Fail(help.error());
  }
  if (*help || !Runnable()) return Fail(Error::Of(flags::HelpRequested{}, "flag: help requested"));

  // A copy: a step may run the tree again (an alias), which parses flags anew.
  const std::vector<std::string> args =
      disable_flag_parsing_
          ? std::vector<std::string>(raw_args.begin(), raw_args.end())
          : std::vector<std::string>(Flags().Args().begin(), Flags().Args().end());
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

ExecuteResult Command::ExecuteC() {
  if (parent_ != nullptr) return Root().ExecuteC();
  if (!has_ctx_) SetContext(Context());

  std::vector<std::string> args;
  if (args_) {
    args = *args_;
  } else if (ProcessArgs().size() > 1) {
    args.assign(ProcessArgs().begin() + 1, ProcessArgs().end());
  }

  // The `help` and `completion` commands are made only when the run may need them: when
  // the first word does not name another child (no words, help, completion, a request
  // for completions, an unknown word that gets suggestions).
  const size_t word = FirstCommandWord(*this, args, 0, {}, AnyFlagLike(args));
  bool other_child = false;
  if (word < args.size()) {
    for (const auto& child : Commands()) {
      if ((child->Name() == args[word] || child->HasAlias(args[word])) &&
          child.get() != help_command_ && child->Name() != "completion") {
        other_child = true;
        break;
      }
    }
  }
  if (!other_child) {
    InitDefaultHelpCmd();
    InitDefaultCompletionCmd();
  }

  // The completion request command is a child only while a request runs, so that it never
  // turns a root without children into one with a child. The result may name it, so the
  // root keeps it, detached, until the next request: what reads the result after the run
  // (the warnings, the error report) reads a live command under its run's path.
  Command* request = nullptr;
  if (!args.empty() && (args[0] == kShellCompRequestCmd || args[0] == kShellCompNoDescRequestCmd) &&
      complete_request_ == nullptr) {
    request = &AddCommand(NewCompleteRequestCommand());
    complete_request_ = request;
  }
  struct RemoveRequest {
    Command* root;
    Command* request;
    ~RemoveRequest() {
      if (request != nullptr) {
        root->complete_request_ = nullptr;
        root->finished_request_ = root->RemoveCommand(request);
        root->finished_request_->parent_ = root;
      }
    }
  } remove_request{this, request};

  FindResult found = Resolve(args);
  if (!found.status) {
    Command* c = found.command != nullptr ? found.command : this;
    if (!c->silence_errors_ && !silence_errors_) {
      c->PrintErrln(fmt::format("Error: {}", found.status.error().Message()));
      c->PrintErrln(fmt::format("Run '{} --help' for usage.", c->CommandPath()));
    }
    return {c, found.status};
  }
  Command* cmd = found.command;
  cmd->called_ = true;
  if (cmd->called_as_.empty()) cmd->called_as_ = std::string(cmd->Name());
  if (!cmd->has_ctx_) cmd->SetContext(ctx_);

  Status s = cmd->ExecuteSelf(found.args);
  if (!s) {
    if (s.error().Is<flags::HelpRequested>()) {
      cmd->GetHelpFunc()(*cmd, args);
      return {cmd, Ok()};
    }
    if (!cmd->silence_errors_ && !silence_errors_) {
      cmd->PrintErrln(fmt::format("Error: {}", s.error().Message()));
    }
    if (!cmd->silence_usage_ && !silence_usage_) cmd->Println(cmd->UsageString());
  }
  return {cmd, std::move(s)};
}

Status Command::Execute() { return ExecuteC().status; }

ExecuteResult Command::ExecuteContextC(Context ctx) {
  Root().SetContext(std::move(ctx));
  return ExecuteC();
}

Status Command::ExecuteContext(Context ctx) { return ExecuteContextC(std::move(ctx)).status; }

}  // namespace quorix::cli
