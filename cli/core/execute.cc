// Running a command line: the run's steps, the checks of a command's flags and arguments,
// and the commands a root is given as its tree is made whole.
#include "cli/core/execute.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "base/excerpt.h"
#include "base/text.h"
#include "cli/core/alias_link.h"
#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"
#include "cli/core/completion_scripts.h"
#include "cli/core/flag_scope.h"
#include "cli/core/flag_word.h"
#include "cli/core/help.h"
#include "cli/core/line_run.h"
#include "cli/core/process_args.h"
#include "cli/core/suggestions.h"
#include "cli/core/walk.h"

namespace quorix::cli {
namespace {

std::string FormatList(const std::vector<std::string>& items) {
  return fmt::format("[{}]", fmt::join(items, " "));
}

}  // namespace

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

Status Command::ValidateArgs(Args args) const {
  if (!args_validator_) return Ok();
  return args_validator_(*this, args);
}

bool Command::TakesAWord() const {
  if (takes_a_word_) return *takes_a_word_;
  const std::string word = "id";
  return ValidateArgs(std::span(&word, 1)).has_value();
}

Status Command::ValidateRequiredFlags() {
  if (disable_flag_parsing_) return Ok();
  std::vector<std::string> missing;
  FlagsOfRunInProgress().VisitAll([&](const flags::Flag& f) {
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
  const flags::FlagSet& fs = FlagsOfRunInProgress();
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

// A run's steps, with the command's own parts in reach.
class Execution {
 public:
  static ResolvedLine ResolveRun(Command& cmd);
  static ResolvedLine ResolveRun(Command& cmd, Args args);
  // Runs `line` on `root`, the run's context starting from `base` when given.
  static ExecuteResult Run(Command& root, ResolvedLine line, const Context* base);

 private:
  // The steps of the command reached, in the run `line_run`.
  static Status RunSteps(Command& cmd, LineRun& line_run, Args raw_args);
};

Status Execution::RunSteps(Command& cmd, LineRun& line_run, Args raw_args) {
  if (!cmd.deprecated_.empty()) {
    cmd.Print(
        fmt::format("Command {} is deprecated, {}\n", Quote(cmd.Name()), cmd.deprecated_.view()));
  }
  // The run reads its flags in its own set, inherited ones too, whether it parses them or
  // hands its words on unparsed.
  const Status parsed = line_run.ParseFlags(raw_args);
  const flags::FlagSet& fs = *line_run.flags_;
  if (const Command& root = cmd.Root(); root.flags_parsed_) {
    line_run.Extend(root.flags_parsed_(cmd, line_run.RunContext()));
  }
  if (!parsed) return Fail(cmd.GetFlagErrorFunc()(cmd, parsed.error()));
  // The help flag is the tree's (the program's root defines it); a tree without one shows
  // help only where its command cannot run.
  bool help_requested = false;
  if (fs.Lookup("help") != nullptr) {
    const auto help = fs.GetBool("help");
    if (!help) {
      cmd.Println("\"help\" flag declared as non-bool. Please correct your code");
      return Fail(help.error());
    }
    help_requested = *help;
  }
  if (help_requested || !cmd.Runnable())
    return Fail(Error::Of(flags::HelpRequested{}, "flag: help requested"));

  // The words the steps get: those the flags left, or every word where the command parses
  // none.
  const std::vector<std::string> args =
      cmd.disable_flag_parsing_ ? std::vector<std::string>(raw_args.begin(), raw_args.end())
                                : std::vector<std::string>(fs.Args().begin(), fs.Args().end());
  if (Status s = cmd.ValidateArgs(args); !s) return s;

  CommandRun run(line_run);
  for (Command* p = &cmd; p != nullptr; p = p->parent_) {
    if (p->persistent_pre_run_) {
      if (Status s = p->persistent_pre_run_(run, args); !s) return s;
      break;
    }
  }
  if (cmd.pre_run_) {
    if (Status s = cmd.pre_run_(run, args); !s) return s;
  }
  // A missing required flag and a conflict in a flag group are faults of the command line,
  // as a flag that does not parse is: they take the same error function.
  if (Status s = cmd.ValidateRequiredFlags(); !s)
    return Fail(cmd.GetFlagErrorFunc()(cmd, s.error()));
  if (Status s = cmd.ValidateFlagGroups(); !s) return Fail(cmd.GetFlagErrorFunc()(cmd, s.error()));
  // Hold the run function by value: it may replace itself while it runs.
  const RunFunc run_function = cmd.run_;
  if (Status s = run_function(run, args); !s) return s;
  if (cmd.post_run_) {
    if (Status s = cmd.post_run_(run, args); !s) return s;
  }
  for (Command* p = &cmd; p != nullptr; p = p->parent_) {
    if (p->persistent_post_run_) {
      if (Status s = p->persistent_post_run_(run, args); !s) return s;
      break;
    }
  }
  return Ok();
}

ResolvedLine Execution::ResolveRun(Command& cmd) {
  Command& root = cmd.Root();
  if (root.args_) return ResolveRun(root, *root.args_);
  const std::vector<std::string>& process = ProcessArgs();
  return ResolveRun(root, process.size() > 1 ? Args(process).subspan(1) : Args());
}

ResolvedLine Execution::ResolveRun(Command& cmd, Args args) {
  Command& root = cmd.Root();
  if (!root.defaults_added_) root.AddDefaultCommands();
  // A completion request's walk reads the words it completes after: those between its own
  // word and the word being completed.
  if (args.empty() || (args[0] != kShellCompRequestCmd && args[0] != kShellCompNoDescRequestCmd)) {
    return Resolve(root, args);
  }
  const Args typed = args.size() > 1 ? args.subspan(1, args.size() - 2) : Args();
  ResolvedLine line = Resolve(root, typed);
  line.request = root.complete_request_.get();
  line.request_word = args[0];
  if (args.size() > 1) line.completing = args.back();
  return line;
}

ExecuteResult Execution::Run(Command& root, ResolvedLine given, const Context* base) {
  // A tree runs one line: the line's values and Changed marks land on the tree's flags, which
  // a second line would start from. A process makes a tree for its line (a new one where the
  // command table cannot answer it), and a test one for each line.
  if (root.ran_a_line_) {
    std::fprintf(stderr, "quorix: a second line is run on the tree of %s\n",
                 root.CommandPath().c_str());
    std::abort();
  }
  root.ran_a_line_ = true;
  // The command runs in a context of its run (line_run.h) with its line, where what it was
  // called as and the path typed to it are read (typed_path.h); the run reads the line there
  // too. It starts from the command's own context when it was made with one, else from the
  // one handed or the root's; a request, and a run through aliases, from the latter.
  Command* runs = root.Owned(given.request != nullptr ? given.request : given.command);
  // The context handed stands for the root's own.
  const bool own_context = runs != nullptr && runs->has_ctx_ && given.request == nullptr &&
                           given.aliases.empty() && !(runs == &root && base != nullptr);
  const Context* start = own_context ? &runs->ctx_ : base != nullptr ? base : &root.ctx_;
  const Context run_ctx = WithLine(*start, std::move(given));
  const ResolvedLine& line = *LineOf(run_ctx);
  // A line that names no command, or whose flags on the way do not parse, runs nothing.
  const auto refuse = [&root](Command* c, Status s) -> ExecuteResult {
    if (!c->silence_errors_ && !root.silence_errors_) {
      c->PrintErrln(fmt::format("Error: {}", s.error().Message()));
      c->PrintErrln(fmt::format("Run '{} --help' for usage.", c->CommandPath()));
    }
    return {c, std::move(s), Context(), std::nullopt};
  };
  // The flags each command on the way parses, which the walk found.
  for (const FlagsOnTheWay& flags : line.on_the_way) {
    std::vector<std::string> words;
    words.reserve(flags.at.size());
    for (size_t p : flags.at) words.push_back(line.words[p]);
    flags::FlagSet parsed = flags.command->FlagsInScope();
    if (Status s = flags.command->ParseFlags(words, parsed); !s) {
      if (line.request == nullptr) return refuse(root.Owned(flags.command), std::move(s));
      break;
    }
  }
  if (line.request == nullptr && !line.status) {
    return refuse(line.command != nullptr ? root.Owned(line.command) : &root, line.status);
  }
  Command* cmd = runs;
  for (const PassedAlias& passed : line.aliases) {
    if (line.request == nullptr && !passed.alias->deprecated_.empty()) {
      passed.alias->Print(fmt::format("Command {} is deprecated, {}\n", Quote(passed.alias->Name()),
                                      passed.alias->deprecated_.view()));
    }
  }
  LineRun run(*cmd, run_ctx);

  std::vector<std::string> request_args;
  if (line.request != nullptr) {
    request_args = line.words;
    if (line.completing) request_args.push_back(*line.completing);
  }
  Status s = RunSteps(*cmd, run, line.request != nullptr ? Args(request_args) : Args(line.args));
  if (!s) {
    if (s.error().Is<flags::HelpRequested>()) {
      // Help is handed the line without aliases that leads to the command.
      cmd->GetHelpFunc()(*cmd, line.aliases.empty() ? line.words : UnaliasedWords(line),
                         cmd->OutOrStdout());
      return {cmd, Ok(), run.RunContext(), std::move(run.flags_)};
    }
    if (!cmd->silence_errors_ && !root.silence_errors_) {
      cmd->PrintErrln(fmt::format("Error: {}", s.error().Message()));
    }
    if (!cmd->silence_usage_ && !root.silence_usage_) cmd->Println(cmd->UsageString());
  }
  return {cmd, std::move(s), run.RunContext(), std::move(run.flags_)};
}

ResolvedLine ResolveRun(Command& cmd) { return Execution::ResolveRun(cmd); }

ResolvedLine ResolveRun(Command& cmd, Args args) { return Execution::ResolveRun(cmd, args); }

ExecuteResult ExecuteLine(Command& cmd, ResolvedLine line) {
  return Execution::Run(cmd.Root(), std::move(line), nullptr);
}

ExecuteResult ExecuteLine(Command& cmd, ResolvedLine line, const Context& ctx) {
  return Execution::Run(cmd.Root(), std::move(line), &ctx);
}

}  // namespace quorix::cli
