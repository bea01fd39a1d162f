// The real binary answers help and completion from its command table, and gives every
// command line the table cannot answer to the live tree: the output is the same either
// way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/help_on_terminal.h"
#include "tests/pty/pty_session.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Pairs of command lines that must print the same: the first is answered from the table,
// the second makes the table give way to the live tree (a flag value only the live tree
// reads) or reaches the same page another way.
TEST(HelpTableTest, HelpIsTheSameWhicheverTreeAnswers) {
  CliRunner cli;
  struct Case {
    std::vector<std::string> table;
    std::vector<std::string> other;
  };
  const Case cases[] = {
      {{"compute", "disk", "create", "--help"},
       {"compute", "disk", "create", "--labels", "a=b", "--help"}},
      {{"compute", "disk", "create", "--help"}, {"help", "compute", "disk", "create"}},
      {{"compute", "instance", "create", "-h"},
       {"compute", "instance", "create", "--help", "--format", "json"}},
      // An alias shows its original's help under the path typed.
      {{"compute", "v1", "disk", "create", "--help"},
       {"compute", "v1", "disk", "create", "--labels", "a=b", "--help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other.back());
    RunResult a = cli.Run(c.table);
    RunResult b = cli.Run(c.other);
    EXPECT_EQ(a.exit_code, 0) << a.err;
    EXPECT_EQ(b.exit_code, 0) << b.err;
    EXPECT_THAT(a.out, HasSubstr("SYNOPSIS"));
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
  }
}

// `help` with words that name no command says so as the line of those words asking for
// help does: the unknown word, the suggestion and the exit code of bad input, where it once
// showed the root's help, exit 0. Under an alias and after global flags too.
TEST(HelpTableTest, HelpOfWordsThatNameNoCommandSaysSoAsTheirLineDoes) {
  CliRunner cli;
  struct Case {
    std::vector<std::string> help;
    std::vector<std::string> line;
    std::string error;
  };
  const Case cases[] = {
      {{"help", "comptue"},
       {"comptue", "--help"},
       "Error: unknown command \"comptue\" for \"quorix\", did you mean \"compute\" ?\n"},
      {{"help", "compute", "disk", "lst"},
       {"compute", "disk", "lst", "--help"},
       "Error: unknown command \"lst\" for \"quorix compute disk\", did you mean \"list\" ?\n"},
      {{"help", "compute", "v1", "dsk"},
       {"compute", "v1", "dsk", "--help"},
       "Error: unknown command \"dsk\" for \"quorix compute v1\""},
      {{"--format", "json", "help", "comptue"},
       {"--format", "json", "comptue", "--help"},
       "Error: unknown command \"comptue\" for \"quorix\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.help.back());
    RunResult help = cli.Run(c.help);
    RunResult line = cli.Run(c.line);
    EXPECT_EQ(help.exit_code, 2) << help.err;
    EXPECT_EQ(help.out, "");
    EXPECT_THAT(help.err, HasSubstr(c.error));
    EXPECT_EQ(help.exit_code, line.exit_code);
    EXPECT_EQ(help.out, line.out);
    EXPECT_EQ(help.err, line.err);
  }
  // Words that name a command still show its help.
  RunResult r = cli.Run({"help", "compute", "disk", "list"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("quorix compute disk list"));
}

// What the program writes to a pipe comes from the help pages stored at build time, also
// through an alias; on a terminal wide enough for the same width it renders the page, with
// styles. Without the styles the two are the same page.
TEST(HelpTableTest, StoredPagesAreThePagesTheProgramRenders) {
  CliRunner cli;
  const std::vector<std::string> lines[] = {
      {"--help"},
      {"compute", "instance", "create", "--help"},
      {"de8v", "node-group", "update", "--help"},
      {"help", "storage", "transfer", "create"},
      {"compute", "disk", "--help"},
      {"version", "-h"},
      {"compute", "v1", "instance", "create", "--help"},
      {"de8v", "v1", "node-group", "update", "-h"},
      {"help", "storage", "v1", "bucket", "create"},
      {"compute", "v1", "disk", "--help"},
      {"iam", "whoami", "--help"},
      {"help", "iam", "v1", "whoami"},
  };
  for (const std::vector<std::string>& args : lines) {
    SCOPED_TRACE(args.front() + " " + args.back());
    RunResult piped = cli.Run(args);
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    Result<std::string> styled = HelpOnATerminal(cli, args, 200);
    ASSERT_TRUE(styled.has_value()) << styled.error().Message();
    EXPECT_THAT(*styled, HasSubstr("\x1b[1m"));
    EXPECT_EQ(WithoutStyles(*styled), piped.out);
  }
}

// A description whose text ends with a line break ends with its last sentence, not with a
// line that holds only the period (the completion commands' long texts end so).
TEST(HelpTableTest, ADescriptionEndsOnItsLastLine) {
  CliRunner cli;
  const std::vector<std::vector<std::string>> pages = {
      {"completion", "--help"},
      {"completion", "bash", "--help"},
      {"completion", "zsh", "--help"},
      {"help", "completion", "fish"},
  };
  // A line of indentation (blanks, or the no-break spaces of the page) and one period.
  const std::regex lone_period("(^|\n)( |\xc2\xa0)*\\.\n");
  for (const auto& args : pages) {
    SCOPED_TRACE(args[1]);
    RunResult r = cli.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(std::regex_search(r.out, lone_period)) << r.out;
  }
  RunResult r = cli.Run({"completion", "--help"});
  EXPECT_THAT(r.out, HasSubstr("how to use the generated script.\n"));
  r = cli.Run({"completion", "bash", "--help"});
  EXPECT_THAT(r.out, HasSubstr("start-up file of your shell.\n"));
}

// Help on a terminal through a pager is styled exactly as help written there directly:
// not with NO_COLOR, nor on a terminal of TERM "dumb".
TEST(HelpTableTest, ThePagerGetsStylesOnlyWhereColourIsOn) {
  CliRunner cli;
  struct Case {
    std::string name;
    std::vector<std::string> env;
    bool styled;
  };
  const Case cases[] = {
      {"through the pager", {"TERM=xterm-256color"}, true},
      {"through the pager, NO_COLOR", {"TERM=xterm-256color", "NO_COLOR=1"}, false},
      {"through the pager, TERM=dumb", {"TERM=dumb"}, false},
      {"through the pager, empty NO_COLOR", {"TERM=xterm-256color", "NO_COLOR="}, true},
      {"directly, NO_COLOR",
       {"TERM=xterm-256color", "NO_COLOR=1", "QUORIX_NO_ALTERNATE_SCREEN=1"},
       false},
      {"directly, TERM=dumb", {"TERM=dumb", "QUORIX_NO_ALTERNATE_SCREEN=1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> env = {"HOME=" + cli.Home(), "QUORIX_CLI_TEST=1", "PAGER=cat"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    // Only inherited variables are dropped; the case's own stand.
    const std::vector<std::string> unset = {"NO_COLOR", "QUORIX_NO_ALTERNATE_SCREEN",
                                            "QUORIX_OLD_HELP", "QUORIX_PAGER", "MANPAGER"};
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{QuorixBinary(), "--help"},
          std::vector<std::string>{QuorixBinary(), "compute", "disk", "--help"}}) {
      SCOPED_TRACE(argv[1]);
      auto s = quorix::testing::PtySession::Spawn(
          argv, {.cols = 120, .rows = 40, .env = env, .unset_env = unset, .cwd = {}});
      ASSERT_TRUE(s.has_value()) << s.error().Message();
      auto status = (*s)->Wait();
      ASSERT_TRUE(status.has_value());
      ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
      const std::string& out = (*s)->output();
      EXPECT_THAT(out, HasSubstr("NAME"));
      EXPECT_EQ(out.find('\x1b') != std::string::npos, c.styled) << out;
    }
  }
}

struct ListedPath {
  std::vector<std::string> words;
  bool through_alias = false;  // an alias is on the way (the path's last word included)
};

// Every path of the tree below the root, as `docs commands-list --with-inner` lists it:
// the aliases and the paths through them included.
std::vector<ListedPath> ListedPaths(CliRunner& cli) {
  RunResult r = cli.Run({"docs", "commands-list", "--with-inner"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<ListedPath> paths;
  std::vector<std::vector<std::string>> aliases;
  std::vector<std::string> on_way;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    if (line.compare(indent, 8, "- name: ") == 0) {
      on_way.resize(indent / 4 - 1);  // the root's commands are indented by 4
      on_way.push_back(line.substr(indent + 8));
      paths.push_back({on_way});
    } else if (line.compare(indent, 10, "alias_of: ") == 0) {
      // After the command's own lines, two deeper than its name.
      aliases.emplace_back(on_way.begin(), on_way.begin() + static_cast<ptrdiff_t>(indent / 4));
    }
  }
  for (ListedPath& p : paths) {
    for (const std::vector<std::string>& alias : aliases) {
      p.through_alias |=
          alias.size() <= p.words.size() && std::equal(alias.begin(), alias.end(), p.words.begin());
    }
  }
  return paths;
}

// A help line of command words, or "help" and the words of a path (through aliases too),
// is answered from the stored pages before the run; "--help" with "--" after it is left to
// the run. They print the same, for every path of the tree.
TEST(HelpTableTest, EveryPathsHelpIsTheRunsWithoutTheRun) {
  CliRunner lister;
  const std::vector<ListedPath> paths = ListedPaths(lister);
  ASSERT_GT(paths.size(), 1000u);
  ASSERT_GT(std::count_if(paths.begin(), paths.end(), [](auto& p) { return p.through_alias; }),
            500);
  constexpr size_t kWorkers = 6;
  std::vector<std::string> failures[kWorkers];
  std::vector<std::thread> workers;
  for (size_t w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      CliRunner cli;
      for (size_t i = w; i < paths.size(); i += kWorkers) {
        const std::vector<std::string>& words = paths[i].words;
        std::vector<std::string> run_line = words;
        run_line.insert(run_line.end(), {"--help", "--"});
        const RunResult run = cli.Run(run_line);
        std::vector<std::vector<std::string>> lines = {words};
        lines[0].push_back(i % 2 == 0 ? "--help" : "-h");
        lines.push_back({"help"});
        lines.back().insert(lines.back().end(), words.begin(), words.end());
        for (const std::vector<std::string>& line : lines) {
          const RunResult skipped = cli.Run(line);
          if (skipped.exit_code != 0 || skipped.out.empty() || skipped.out != run.out ||
              skipped.err != run.err || skipped.exit_code != run.exit_code) {
            std::string text;
            for (const std::string& word : line) text += word + " ";
            failures[w].push_back(text + "differs from the run (exit " +
                                  std::to_string(skipped.exit_code) + " and " +
                                  std::to_string(run.exit_code) + ")");
          }
        }
      }
    });
  }
  for (std::thread& t : workers) t.join();
  for (const std::vector<std::string>& f : failures) EXPECT_THAT(f, IsEmpty());
}

// Help asked through the `help` command for words through an alias is the help of the
// command the words lead to, under the path typed: the page "--help" after the same words
// shows. So it is from the stored pages, from the run (template help renders every page),
// and styled on a terminal.
TEST(HelpTableTest, HelpThroughAnAliasIsTheHelpOfWhatItLeadsTo) {
  const std::vector<std::vector<std::string>> paths = {
      {"compute", "v1", "disk", "get"},  // an alias group, then its target's command
      {"compute", "v1", "disk"},        {"iam", "whoami"},  // an alias of a leaf elsewhere
      {"iam", "v1", "whoami"},          {"compute", "v1", "instance", "create"},
  };
  for (const char* old_help : {"0", "1"}) {
    CliRunner cli;
    cli.SetEnv("QUORIX_OLD_HELP", old_help);
    for (const std::vector<std::string>& words : paths) {
      std::vector<std::string> help_line = {"help"};
      help_line.insert(help_line.end(), words.begin(), words.end());
      std::vector<std::string> flag_line = words;
      flag_line.push_back("--help");
      SCOPED_TRACE(std::string("QUORIX_OLD_HELP=") + old_help + ", " + words.back());
      const RunResult by_command = cli.Run(help_line);
      const RunResult by_flag = cli.Run(flag_line);
      ASSERT_EQ(by_command.exit_code, 0) << by_command.err;
      EXPECT_EQ(by_command.out, by_flag.out);
      EXPECT_EQ(by_command.err, by_flag.err);
      // Not the alias's own page (its name line is the alias's short text): the page of
      // the command it leads to. The template help lists the alias chain with that text.
      if (old_help == std::string("0")) EXPECT_THAT(by_command.out, Not(HasSubstr("An alias of")));
    }
  }
  CliRunner cli;
  for (const std::vector<std::string>& words : paths) {
    std::string styled[2];
    for (int i = 0; i < 2; ++i) {
      std::vector<std::string> argv = {QuorixBinary()};
      if (i == 0) argv.push_back("help");
      argv.insert(argv.end(), words.begin(), words.end());
      if (i == 1) argv.push_back("--help");
      auto s = quorix::testing::PtySession::Spawn(
          argv, {.cols = 200,
                 .rows = 50,
                 .env = {"HOME=" + cli.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
                         "QUORIX_NO_ALTERNATE_SCREEN=1"},
                 .unset_env = {"NO_COLOR", "QUORIX_OLD_HELP", "QUORIX_PAGER", "MANPAGER", "PAGER"},
                 .cwd = {}});
      ASSERT_TRUE(s.has_value()) << s.error().Message();
      auto status = (*s)->Wait();
      ASSERT_TRUE(status.has_value());
      ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
      styled[i] = (*s)->output();
    }
    SCOPED_TRACE(words.back());
    EXPECT_THAT(styled[0], HasSubstr("\x1b[1m"));
    EXPECT_EQ(styled[0], styled[1]);
  }
}

// A "-h" that is a flag's value asks for no help: the command runs.
TEST(HelpTableTest, AHelpWordThatIsAValueRunsTheCommand) {
  CliRunner cli;
  RunResult r = cli.Run({"--profile", "-h", "version"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_THAT(r.err, IsEmpty());
}

TEST(HelpTableTest, UnknownCommandsWithHelpAreBadInputWithSuggestions) {
  CliRunner cli;
  RunResult r = cli.Run({"compute", "disc", "get", "--help"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err,
            "Error: unknown command \"disc\" for \"quorix compute\", did you mean \"disk\" ?\n\n"
            "To see available options, use:\n    $ quorix compute --help\n");
  EXPECT_THAT(r.out, IsEmpty());
}

TEST(HelpTableTest, CompletionFromTheTableAndFromTheConfiguration) {
  CliRunner cli;
  cli.WriteConfig(
      "default: one\nprofiles:\n    one:\n        endpoint: api.test\n    two:\n"
      "        endpoint: api.test\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      // An enum's values, kept in the table.
      {{"__completeNoDesc", "compute", "disk", "create", "--type", ""},
       "network_ssd\nnetwork_hdd\nnetwork_ssd_non_replicated\nnetwork_ssd_io_m3\n:4\n"},
      // The profile names are read from the configuration by the live tree.
      {{"__complete", "profile", "activate", ""}, "one\ntwo\n:4\n"},
      // So is a global flag's, whose completion the table tree runs itself.
      {{"__complete", "compute", "disk", "get", "--profile", ""}, "one\ntwo\n:4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    RunResult r = cli.Run(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "Completion ended with directive: NoFileComp\n");
  }
}

// The program reads the command a request ran after the run (its warnings, its
// dependencies): with freed memory poisoned, a read of a freed command would print garbage
// or crash.
TEST(HelpTableTest, CompletionReadsNoFreedCommand) {
  CliRunner cli;
  cli.SetEnv("MALLOC_PERTURB_", "165");
  const std::vector<std::string> lines[] = {
      {"__complete", "compute", "disk", "get", ""},
      {"__completeNoDesc", "compute", "disk", "get", ""},
      {"__complete", "compute", "disk", "create", "--type", ""},
      {"__complete", "profile", "activate", ""},
      {"__complete", "co"},
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args[1] + " " + args.back());
    RunResult r = cli.Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("Completion ended with directive:"));
  }
}

}  // namespace
}  // namespace quorix::e2e
