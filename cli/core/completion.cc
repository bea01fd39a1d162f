#include "cli/core/completion.h"

#include <fmt/format.h>

#include <optional>

#include "base/quote.h"
#include "base/text.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/flag_scope.h"
#include "cli/core/flag_word.h"
#include "cli/core/line_run.h"
#include "cli/core/run_internals.h"
#include "cli/core/walk.h"

namespace quorix::cli {
namespace {

// The kind of the error for a completed flag that the command does not have.
struct FlagCompletionError : ErrorKind {};

// Where the word being completed stands: after or in a flag that takes a value, or not.
struct FlagContext {
  const flags::Flag* flag = nullptr;  // the flag whose value is completed, or null
  std::vector<std::string> args;      // the typed words, without that flag's name word
  std::string to_complete;            // the word, without a "--flag=" prefix
  std::optional<Error> error;
};

FlagContext CheckFlagCompletion(Command& cmd, std::vector<std::string> args, std::string last) {
  FlagContext out{nullptr, args, last, std::nullopt};
  if (cmd.DisableFlagParsing()) return out;
  const Command::FlagScope scope(cmd);
  FlagWord read;
  bool with_equals = false;
  if (!last.empty() && last[0] == '-') {
    const size_t eq = last.find('=');
    if (eq == std::string::npos) return out;  // a flag name is being completed
    // "--flag=val" or "-abf=val": the value of the flag the word names is completed.
    read = ReadFlagWord(scope, last);
    out.to_complete = last.substr(eq + 1);
    with_equals = true;
  } else if (!args.empty()) {
    const std::string& prev = args.back();
    if (IsFlagWord(prev) && prev.find('=') == std::string::npos) {
      read = ReadFlagWord(scope, prev);
      out.args.pop_back();  // the unfinished flag would fail the parse
    }
  }
  if (!read.unknown.empty()) {
    out.args = std::move(args);
    out.to_complete = std::move(last);
    out.error = Error::Of(
        FlagCompletionError{},
        fmt::format("subcommand '{}' does not support flag '{}'", cmd.Name(), read.unknown));
    return out;
  }
  if (read.last == nullptr || (!with_equals && !read.takes_next)) {
    // A flag that takes no value word (a boolean): the word is a positional argument.
    out.args = std::move(args);
    return out;
  }
  out.flag = read.last;
  return out;
}

void AddFlagNameCompletions(const flags::Flag& f, std::string_view to_complete,
                            std::vector<std::string>& out) {
  if (f.Hidden() || !f.Deprecated().empty()) return;
  const std::string long_form = fmt::format("--{}", f.Name());
  if (std::string_view(long_form).starts_with(to_complete)) {
    out.push_back(fmt::format("{}\t{}", long_form, f.Usage()));
  }
  if (f.Shorthand() != 0) {
    const std::string short_form = fmt::format("-{}", f.Shorthand());
    if (std::string_view(short_form).starts_with(to_complete)) {
      out.push_back(fmt::format("{}\t{}", short_form, f.Usage()));
    }
  }
}

// Flags marked required and not given yet are offered even without a "-".
std::vector<std::string> RequiredFlagCompletions(Command& cmd, std::string_view to_complete) {
  std::vector<std::string> out;
  const auto add = [&](const flags::Flag& f) {
    if (f.Annotation(kRequiredFlagAnnotation) != nullptr && !f.Changed()) {
      AddFlagNameCompletions(f, to_complete, out);
    }
  };
  cmd.InheritedFlags().VisitAll(add);
  cmd.LocalFlags().VisitAll(add);
  return out;
}

}  // namespace

std::string DirectiveName(ShellCompDirective directive) {
  if (directive == 0) return "Default";
  static constexpr std::pair<ShellCompDirective, std::string_view> kNames[] = {
      {kShellCompDirectiveError, "Error"},
      {kShellCompDirectiveNoSpace, "NoSpace"},
      {kShellCompDirectiveNoFileComp, "NoFileComp"},
      {kShellCompDirectiveFilterFileExt, "FilterFileExt"},
      {kShellCompDirectiveFilterDirs, "FilterDirs"},
      {kShellCompDirectiveKeepOrder, "KeepOrder"},
  };
  std::string out;
  for (const auto& [bit, name] : kNames) {
    if ((directive & bit) == 0) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  if (directive >= 64) out += (out.empty() ? "" : ", ") + fmt::format("Unknown({})", directive);
  return out;
}

Completions NoFileCompletions(Command&, Args, std::string_view) {
  return {{}, kShellCompDirectiveNoFileComp};
}

CompletionFunc FixedCompletions(std::vector<std::string> choices, ShellCompDirective directive) {
  return FixedCompletionList{std::move(choices), directive};
}

const FixedCompletionList* FixedCompletionsOf(const CompletionFunc& fn) {
  return fn.target<FixedCompletionList>();
}

bool IsNoFileCompletions(const CompletionFunc& fn) {
  using Plain = Completions (*)(Command&, Args, std::string_view);
  const Plain* p = fn.target<Plain>();
  return p != nullptr && *p == &NoFileCompletions;
}

CompletionFunc FileExtensionCompletions(std::vector<std::string> extensions) {
  return [extensions = std::move(extensions)](Command&, Args, std::string_view) {
    return Completions{extensions, kShellCompDirectiveFilterFileExt};
  };
}

Completions DirectoryCompletions(Command&, Args, std::string_view) {
  return {{}, kShellCompDirectiveFilterDirs};
}

CompletionResult GetCompletions(Command& root, Args words) {
  const std::vector<std::string> typed(words.begin(),
                                       words.empty() ? words.end() : words.end() - 1);
  // Asked outside any run: the completion is a showing of the root in its tree's context.
  const LineRun outside(root, root.TreeContext());
  return CompleteLine(root, outside, Resolve(root, typed), words.empty() ? "" : words.back());
}

CompletionResult CompleteLine(Command& root, const LineRun& within, const ResolvedLine& found,
                              std::string_view to_complete_word) {
  CompletionResult result;
  result.command = &root;
  const std::string to_complete(to_complete_word);
  if (!found.status || found.command == nullptr) {
    result.status = Fail(
        fmt::format("unable to find a command for arguments: [{}]", fmt::join(found.words, " ")));
    return result;
  }
  Command& cmd = *root.Owned(found.command);
  result.command = &cmd;
  // The command completed is shown within the request's run, as a help is: its flags are those
  // a line of it can give.
  const LineRun showing(within, cmd);

  FlagContext fc = CheckFlagCompletion(cmd, found.args, to_complete);

  // Each word is parsed once: a list flag's values are its line's.
  flags::FlagSet parsed = cmd.FlagsInScope();
  if (Status s = cmd.ParseFlags(fc.args, parsed); !s) {
    result.status = Fail(fmt::format("error while parsing flags from args [{}]: {}",
                                     fmt::join(fc.args, " "), s.error().Message()));
    return result;
  }
  // When "--" was already given, or a positional ended the flags (no interspersing),
  // nothing more is a flag.
  const bool flag_completion =
      parsed.ArgsLenAtDash() < 0 && (parsed.Interspersed() || parsed.Args().empty());
  if (fc.error && !(fc.error->Is<FlagCompletionError>() && !flag_completion)) {
    result.status = Fail(*fc.error);
    return result;
  }
  // After --help there is nothing to complete.
  if (const flags::Flag* help = parsed.Lookup("help"); help != nullptr && help->Changed()) {
    result.completions.directive = kShellCompDirectiveNoFileComp;
    return result;
  }
  std::vector<std::string> args =
      cmd.DisableFlagParsing()
          ? fc.args
          : std::vector<std::string>(parsed.Args().begin(), parsed.Args().end());
  Completions& out = result.completions;
  const std::string& word = fc.to_complete;

  if (fc.flag == nullptr && !word.empty() && word[0] == '-' &&
      word.find('=') == std::string::npos && flag_completion) {
    out.items = RequiredFlagCompletions(cmd, word);
    if (out.items.empty()) {
      const auto add = [&](const flags::Flag& f) {
        const std::string_view type = f.value().Type();
        // A flag already given is offered again only when it can be repeated.
        if (!f.Changed() || type.find("Slice") != std::string_view::npos ||
            type.find("Array") != std::string_view::npos) {
          AddFlagNameCompletions(f, word, out.items);
        }
      };
      cmd.InheritedFlags().VisitAll(add);
      cmd.LocalFlags().VisitAll(add);
    }
    out.directive = kShellCompDirectiveNoFileComp;
    if (out.items.size() == 1 && out.items[0].ends_with("="))
      out.directive = kShellCompDirectiveNoSpace;
    // A command that parses its own flags may know more of them: let it add its own.
    if (!cmd.DisableFlagParsing()) return result;
  } else {
    out.directive = kShellCompDirectiveDefault;
    if (fc.flag == nullptr) {
      bool local_flag_given = false;
      if (!root.TraverseChildren()) {
        const flags::FlagSet own = cmd.LocalNonPersistentFlags();
        cmd.LocalFlags().VisitAll([&](const flags::Flag& f) {
          if (f.Changed() && own.Lookup(f.Name()) != nullptr) local_flag_given = true;
        });
      }
      // Subcommands complete only as the first word, before any flag of the command.
      if (args.empty() && !local_flag_given) {
        for (const auto& sub : cmd.Commands()) {
          if (sub->IsAvailableCommand() || sub == cmd.HelpCommand()) {
            if (sub->Name().starts_with(word)) {
              out.items.push_back(fmt::format("{}\t{}", sub->Name(), sub->Short()));
            }
            out.directive = kShellCompDirectiveNoFileComp;
          }
        }
      }
      for (std::string& f : RequiredFlagCompletions(cmd, word)) out.items.push_back(std::move(f));
      if (!cmd.ValidArgs().empty()) {
        if (args.empty()) {
          for (const std::string& v : cmd.ValidArgs()) {
            if (std::string_view(v).starts_with(word)) out.items.push_back(v);
          }
          if (!out.items.empty()) out.directive = kShellCompDirectiveNoFileComp;
        }
        return result;
      }
    }
  }

  const CompletionFunc* fn = nullptr;
  if (fc.flag != nullptr && flag_completion) {
    fn = FlagCompletionFuncOf(*fc.flag);
  } else if (cmd.ValidArgsFunction()) {
    fn = &cmd.ValidArgsFunction();
  }
  if (fn != nullptr) {
    Completions more = (*fn)(cmd, args, word);
    for (std::string& item : more.items) out.items.push_back(std::move(item));
    out.directive = more.directive;
  }
  return result;
}

std::unique_ptr<Command> NewCompleteRequestCommand() {
  // Literals: every run's tree makes this command.
  static_assert(kShellCompRequestCmd == "__complete");
  auto cmd = std::make_unique<Command>("__complete [command-line]");
  cmd->SetAliases({std::string(kShellCompNoDescRequestCmd)});
  cmd->SetShort("Request shell completion choices for the specified command-line");
  cmd->SetLong(
      "__complete is a special command that is used by the shell completion logic\nto request "
      "completion choices for the specified command-line.");
  cmd->SetHidden(true);
  cmd->SetDisableFlagParsing(true);
  cmd->SetDisableFlagsInUseLine(true);
  cmd->SetArgsValidator(MinimumNArgs(1));
  cmd->SetRun([](CommandRun& c, Args args) -> Status {
    // The run's walk read the line completed (ResolveRun, execute.h).
    const ResolvedLine* line = LineOf(c.GetContext());
    Command& root = RunInternals::Root(c);
    CompletionResult r = line != nullptr
                             ? CompleteLine(root, RunInternals::Line(c), *line, args.back())
                             : GetCompletions(root, args);
    if (!r.status) c.PrintErrln(fmt::format("[Error] {}", r.status.error().Message()));
    const bool descriptions = line == nullptr || line->request_word != kShellCompNoDescRequestCmd;
    std::ostream& out = r.command->OutOrStdout();
    for (std::string item : r.completions.items) {
      if (!descriptions) item = item.substr(0, item.find('\t'));
      // One line a candidate: a description that spans lines keeps its first line.
      item = item.substr(0, item.find('\n'));
      const size_t end = item.find_last_not_of(" \t\r");
      item.erase(end == std::string::npos ? 0 : end + 1);
      const size_t begin = item.find_first_not_of(" ");
      item.erase(0, begin == std::string::npos ? item.size() : begin);
      // The shell prints the candidates: one holding a terminal's controls is left out (its
      // escaped form would name something else), a description shows them as text.
      const size_t tab = item.find('\t');
      const std::string_view value = std::string_view(item).substr(0, tab);
      if (EscapeControlsInLine(value) != value) continue;
      if (tab != std::string::npos) {
        item = std::string(value) + '\t' + EscapeControlsInLine(item.substr(tab + 1));
      }
      out << item << '\n';
    }
    out << ':' << r.completions.directive << '\n';
    c.PrintErrln(
        fmt::format("Completion ended with directive: {}", DirectiveName(r.completions.directive)));
    return Ok();
  });
  return cmd;
}

}  // namespace quorix::cli
