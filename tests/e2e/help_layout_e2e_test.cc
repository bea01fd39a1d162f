// The layout of help pages through the real binary: an indented paragraph that wraps keeps
// its indentation on every line, within the word-wrap column, whether the page is the one
// stored at build time (a pipe) or rendered for a narrower terminal; the old help lists
// the global flags by name on every kind of command; and the warnings of pagers that
// failed come at the end of the run, after the page, whichever way the help was asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/help_on_terminal.h"
#include "tests/pty/pty_session.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kNoBreakSpace = "\u00a0";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The columns of a line of help: every character of the pages is one column wide.
size_t Columns(std::string_view line) {
  return static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

// How many no-break spaces the line starts with.
size_t Indentation(std::string_view line) {
  size_t n = 0;
  while (line.substr(n * kNoBreakSpace.size()).starts_with(kNoBreakSpace)) ++n;
  return n;
}

// The lines below the heading `title` up to the next heading (a line at column 0).
std::vector<std::string> Section(const std::string& page, const std::string& title) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& line : Lines(page)) {
    if (in && !line.empty() && Indentation(line) == 0) break;
    if (in) out.push_back(line);
    if (line == title) in = true;
  }
  return out;
}

struct WrappedBlock {
  std::vector<std::string> command;
  std::string section;
  size_t skip;    // lines of the section before the paragraph (the name line of NAME)
  size_t indent;  // the paragraph's indentation, in no-break spaces
  std::string last_words;
};

const WrappedBlock kBlocks[] = {
    {{"profile", "current", "--help"}, "NAME", 1, 6, "QUORIX_PROFILE."},
    {{"ai", "job", "create", "--help"}, "NAME", 1, 6, "ready or finish."},
    {{"iam", "project", "--help"}, "DEPRECATED", 0, 4, "new command."},
};

// Every non-empty line of the block's paragraph carries its indentation and fits `wrap`
// columns; the paragraph wraps (more lines than the source has) and ends with its words.
void ExpectIndentedWithin(const std::string& page, const WrappedBlock& b, size_t wrap,
                          size_t min_lines) {
  const std::vector<std::string> section = Section(page, b.section);
  ASSERT_GT(section.size(), b.skip) << page;
  size_t lines = 0;
  std::string last;
  for (size_t i = b.skip; i < section.size(); ++i) {
    const std::string& line = section[i];
    if (line.empty()) continue;
    ++lines;
    last = line;
    EXPECT_EQ(Indentation(line), b.indent) << line;
    EXPECT_LE(Columns(line), wrap) << line;
  }
  EXPECT_GE(lines, min_lines) << page;
  EXPECT_TRUE(last.ends_with(b.last_words)) << last;
}

TEST(HelpLayoutTest, WrappedParagraphsKeepTheirIndentationOnAPipe) {
  CliRunner cli;
  for (const WrappedBlock& b : kBlocks) {
    SCOPED_TRACE(b.command[0] + " " + b.command[1]);
    RunResult r = cli.Run(b.command);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ExpectIndentedWithin(r.out, b, 160, 2);
  }
  // The first line breaks where it did: only the lines after it gained the indentation.
  RunResult r = cli.Run({"profile", "current", "--help"});
  EXPECT_THAT(r.out, HasSubstr("or from the\n\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0environment"));
}

// A terminal of 100 columns wraps help at 100: the paragraphs take more lines, each still
// indented.
TEST(HelpLayoutTest, WrappedParagraphsKeepTheirIndentationOnANarrowTerminal) {
  CliRunner cli;
  for (const WrappedBlock& b : kBlocks) {
    SCOPED_TRACE(b.command[0] + " " + b.command[1]);
    Result<std::string> styled = HelpOnATerminal(cli, b.command, 100);
    ASSERT_TRUE(styled.has_value()) << styled.error().Message();
    const std::string page = WithoutStyles(*styled);
    ExpectIndentedWithin(page, b, 100, 2);
  }
}

// A pseudo-terminal whose size was never set says 0×0: help keeps the width it has where
// no size can be read, and gives the page a pipe gets, not one word a line.
TEST(HelpLayoutTest, ATerminalWithoutASizeGetsThePageOfAPipe) {
  CliRunner cli;
  const std::vector<std::string> command = {"compute", "disk", "create", "--help"};
  RunResult piped = cli.Run(command);
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  Result<std::string> styled = HelpOnATerminal(cli, command, 0, 0);
  ASSERT_TRUE(styled.has_value()) << styled.error().Message();
  EXPECT_EQ(WithoutStyles(*styled), piped.out);
}

// A schema comment's code spans keep their text: " * " in one is a product, while the
// values of an enum flag below still show as bullets. Stored page, terminal page, old help
// and the reference page alike.
TEST(HelpLayoutTest, CodeSpansKeepTheirTextWhereListsGetBullets) {
  CliRunner cli;
  const std::vector<std::string> command = {"de8v", "node-group", "create", "--help"};
  const auto expect_code_spans = [](const std::string& page) {
    EXPECT_THAT(page, HasSubstr("`32 - ceil(log2(2 * max_pods))`")) << page;
    EXPECT_THAT(page, HasSubstr("`2 * max_pods` addresses")) << page;
    EXPECT_THAT(page, Not(HasSubstr("2 \u2022 max_pods"))) << page;
  };
  RunResult r = cli.Run(command);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  expect_code_spans(r.out);
  EXPECT_THAT(r.out, HasSubstr("\u2022 ")) << r.out;
  {
    SCOPED_TRACE("terminal");
    Result<std::string> styled = HelpOnATerminal(cli, command, 200);
    ASSERT_TRUE(styled.has_value()) << styled.error().Message();
    expect_code_spans(WithoutStyles(*styled));
  }
  {
    SCOPED_TRACE("reference page");
    const std::string site = cli.Home() + "/site";
    RunResult docs = cli.Run({"docs", "generate", site});
    ASSERT_EQ(docs.exit_code, 0) << docs.err;
    std::ifstream in(site + "/reference/de8v/node-group/create.md");
    const std::string page{std::istreambuf_iterator<char>(in), {}};
    expect_code_spans(page);
  }
  cli.SetEnv("QUORIX_OLD_HELP", "1");
  r = cli.Run(command);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("`2 * max_pods`")) << r.out;
}

// The long names of a help section's flag lines, in their order.
std::vector<std::string> FlagNames(const std::string& section) {
  std::vector<std::string> names;
  const std::regex name("^ *(-[A-Za-z], )?--([a-z0-9-]+)");
  for (const std::string& line : Lines(section)) {
    std::smatch m;
    if (std::regex_search(line, m, name)) names.push_back(m[2]);
  }
  return names;
}

// Generated commands list their own flags in definition order; their global flags go by
// name all the same, as those of groups, hand-written commands and alias paths do.
TEST(HelpLayoutTest, OldHelpListsTheGlobalFlagsByNameOnEveryCommand) {
  CliRunner cli;
  cli.SetEnv("QUORIX_OLD_HELP", "1");
  const std::vector<std::vector<std::string>> commands = {
      {"compute", "disk"},
      {"compute", "disk", "get"},
      {"compute", "v1", "disk", "get"},
      {"logging", "export", "create"},
      {"logging", "export", "list"},
      {"profile", "current"},
      {"iam", "whoami"},
  };
  std::string first;
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args.back());
    args.push_back("--help");
    RunResult r = cli.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const size_t at = r.out.find("\nGlobal Flags:\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string global = r.out.substr(at);
    const std::vector<std::string> names = FlagNames(global);
    ASSERT_GT(names.size(), 10u) << global;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << global;
    EXPECT_EQ(names.front(), "auth-timeout");
    if (first.empty()) first = global;
    EXPECT_EQ(global, first);
  }
}

// What the binary shows, unstyled, for `args` on a terminal of 100 × 30 with `env` and without
// `unset` (besides the variables that would change the page's look), the run succeeding.
std::string HelpOnTerminal(std::vector<std::string> args, std::vector<std::string> env,
                           std::vector<std::string> unset) {
  args.insert(args.begin(), QuorixBinary());
  env.insert(env.end(), {"TERM=xterm", "QUORIX_CLI_TEST=1"});
  unset.insert(unset.end(), {"NO_COLOR", "QUORIX_OLD_HELP", "QUORIX_NO_ALTERNATE_SCREEN"});
  auto s = quorix::testing::PtySession::Spawn(
      std::move(args),
      {.cols = 100, .rows = 30, .env = std::move(env), .unset_env = std::move(unset), .cwd = {}});
  if (!s) {
    ADD_FAILURE() << s.error().Message();
    return "";
  }
  Result<int> status = (*s)->Wait();
  if (!status) {
    ADD_FAILURE() << status.error().Message();
    return "";
  }
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  return WithoutStyles((*s)->output());
}

// A pager that fails with a long error output leaves a warning that shows the start of it,
// marked as cut; the next pager shows the page.
TEST(HelpLayoutTest, APagersLongErrorOutputIsShownCut) {
  CliRunner cli;
  const std::string pager = cli.HomePath("bad-pager");
  // Its first line would read as a template: the pager's text is shown as it wrote it.
  std::ofstream(pager) << "#!/bin/sh\ncat >/dev/null\necho 'bad {{ option }}' >&2\n"
                          "head -c 70000 /dev/zero | tr '\\0' e >&2\nexit 1\n";
  std::filesystem::permissions(pager, std::filesystem::perms::owner_all);
  const std::string out =
      HelpOnTerminal({"compute", "disk", "--help"},
                     {"HOME=" + cli.Home(), "QUORIX_PAGER=" + pager, "MANPAGER=cat"}, {"PAGER"});
  EXPECT_THAT(out, HasSubstr("quorix compute disk\n\nCOMMANDS\n"));
  EXPECT_THAT(out, HasSubstr("Warning: Pager from env \"QUORIX_PAGER\" tried and failed.\n"
                             "  bad {{ option }}\n  " +
                             std::string(4096 - 17, 'e') + "... (truncated)\n"));
  EXPECT_THAT(out, Not(HasSubstr(std::string(4097, 'e'))));
}

// Every pager fails, each writing the same complaint: the page is written once, after what
// the pagers printed, and then each pager's warning once, in the order they were tried.
TEST(HelpLayoutTest, WhenEveryPagerFailsTheWarningsFollowThePage) {
  CliRunner cli;
  const std::string bin = cli.HomePath("bin");
  std::filesystem::create_directories(bin);
  const auto script = [&](const std::string& name, const std::string& body) {
    const std::string path = bin + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n/bin/cat >/dev/null\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  };
  const std::string p1 = script("p1", "echo 'p1 was here'\necho 'cannot page' >&2\nexit 1");
  const std::string p2 = script("p2", "echo 'cannot page' >&2\nexit 2");
  script("less", "echo 'cannot page' >&2\nexit 1");  // found first on PATH
  const std::string out = HelpOnTerminal(
      {"profile", "--help"},
      {"HOME=" + cli.Home(), "MANPAGER=" + p1, "PAGER=" + p2, "PATH=" + bin + ":/usr/bin:/bin"},
      {"QUORIX_PAGER"});
  const std::string texts[] = {
      "p1 was here\n",
      "quorix profile\n",
      "Warning: Pager from env \"MANPAGER\" tried and failed.\n  cannot page\n",
      "Warning: Pager from env \"PAGER\" tried and failed.\n  cannot page\n",
      "Warning: Pager \"less -r\" tried and failed.\n  cannot page\n",
  };
  size_t at = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const size_t found = out.find(text, at);
    ASSERT_NE(found, std::string::npos) << out;
    EXPECT_EQ(out.find(text, found + 1), std::string::npos) << out;  // once
    if (at > 0) EXPECT_EQ(out.rfind(text, at - 1), std::string::npos) << out;
    at = found + text.size();
  }
  EXPECT_EQ(out.find("Warning:"), out.find(texts[2])) << out;  // none before the page ends
}

// Every way of asking for help, on a terminal whose one pager fails and with no less on
// PATH: the page, then the pager's warning once, whether the help flag is given (long or
// short, through an alias too), the `help` command names the page (alone, a command, a page
// the build stored, through an alias) or a group is run without a command.
TEST(HelpLayoutTest, EveryWayToHelpWarnsOfTheFailedPagerAfterThePage) {
  CliRunner cli;
  cli.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n");
  const std::string bin = cli.HomePath("bin");
  std::filesystem::create_directories(bin);
  const std::string pager = bin + "/pager";
  std::ofstream(pager) << "#!/bin/sh\n/bin/cat >/dev/null\necho 'cannot page' >&2\nexit 1\n";
  std::filesystem::permissions(pager, std::filesystem::perms::owner_all);
  const std::string warning =
      "Warning: Pager from env \"QUORIX_PAGER\" tried and failed.\n  cannot page\n";
  struct Case {
    std::vector<std::string> args;
    std::string page;  // the page's NAME line
  };
  const Case cases[] = {
      {{"version", "--help"}, "quorix version\n"},
      {{"version", "-h"}, "quorix version\n"},
      {{"help", "version"}, "quorix version\n"},
      {{"help"}, "quorix\n"},
      {{}, "quorix\n"},
      {{"profile"}, "quorix profile\n"},
      {{"compute", "disk"}, "quorix compute disk\n"},
      {{"compute", "disk", "get", "--help"}, "quorix compute disk get\n"},
      {{"help", "compute", "disk", "get"}, "quorix compute disk get\n"},
      {{"compute", "v1", "disk", "get", "--help"}, "quorix compute v1 disk get\n"},
      {{"help", "compute", "v1", "disk", "get"}, "quorix compute v1 disk get\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const std::string out = HelpOnTerminal(
        c.args,
        {"HOME=" + cli.Home(), "QUORIX_PAGER=" + pager, "PATH=" + bin, "QUORIX_IAM_TOKEN=tok-test"},
        {"MANPAGER", "PAGER"});
    const size_t page = out.find(c.page);
    const size_t at = out.find(warning);
    if (page == std::string::npos || at == std::string::npos) {
      ADD_FAILURE() << "no page or no warning:\n" << out;
      continue;
    }
    EXPECT_GT(at, page) << out;
    EXPECT_EQ(out.find(warning, at + 1), std::string::npos) << out;  // once
    EXPECT_TRUE(out.ends_with(warning)) << out;
  }
}

}  // namespace
}  // namespace quorix::e2e
