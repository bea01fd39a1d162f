#include "cli/usage/help.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli/app/deps/deps.h"
#include "cli/app/deps/testing/run_context.h"
#include "cli/core/command_run.h"
#include "cli/core/line_run.h"
#include "cli/core/run_environment.h"
#include "cli/core/testing/root_context.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/usage/template_help.h"
#include "tests/buildtree/build_tree.h"
#include "tests/pty/pty_session.h"

namespace quorix::cli::usage {
namespace {

using quorix::testing::BuildTreePath;
using quorix::testing::PtyOptions;
using quorix::testing::PtySession;

const std::vector<std::string> kPagerVars = {"QUORIX_PAGER", "MANPAGER", "PAGER", "QUORIX_OLD_HELP",
                                             "QUORIX_NO_ALTERNATE_SCREEN"};

// Runs the fixture program with its output on a pipe; standard output and error together.
std::string RunPiped(const std::string& env, const std::string& args) {
  std::string command = "env";
  for (const std::string& v : kPagerVars) command += " -u " + v;
  command += " " + env + " " + BuildTreePath(QUORIX_HELP_TESTBIN) + " " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  pclose(p);
  return out;
}

TEST(HelpWidthTest, FollowsTheTerminal) {
  EXPECT_EQ(ComputeHelpWidth(true, 100), 80);
  EXPECT_EQ(ComputeHelpWidth(true, 200), 140);
  EXPECT_EQ(ComputeHelpWidth(false, 100), 140);
  EXPECT_EQ(ComputeHelpWidth(true, -1), 140);
  EXPECT_EQ(ComputeHelpWidth(true, 15), -5);
  // A terminal whose size was never set says 0 columns: no width, as when none is read.
  EXPECT_EQ(ComputeHelpWidth(true, 0), 140);
  EXPECT_EQ(ComputeHelpWidth(true, 1), -19);
}

TEST(PagerArgvTest, SplitsAtSingleSpacesWithoutQuoting) {
  EXPECT_EQ(PagerArgv("less -R  -X"), (std::vector<std::string>{"less", "-R", "", "-X"}));
  EXPECT_EQ(PagerArgv("less"), std::vector<std::string>{"less"});
  EXPECT_EQ(PagerArgv("more \"a b\""), (std::vector<std::string>{"more", "\"a", "b\""}));
  EXPECT_EQ(PagerArgv("less "), std::vector<std::string>{"less"});
}

TEST(TryPagerTest, ReportsStatusAndErrorOutput) {
  const Environment& env = ProcessEnvironment();
  EXPECT_FALSE(TryPager("/nonexistent/pager", "text", env).ok);
  EXPECT_TRUE(TryPager("/nonexistent/pager", "text", env).error_output.empty());
  EXPECT_TRUE(TryPager("true", std::string(1 << 20, 'x'), env).ok);  // quits without reading
  const PagerResult bad = TryPager("ls /nonexistent-dir-for-the-pager-test", "x", env);
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.error_output.empty());
  // No shell: the metacharacters reach the program as words.
  EXPECT_TRUE(TryPager("test ; = ;", "", env).ok);
}

// The pager runs in the run's environment, found along its PATH, not the process's.
TEST(TryPagerTest, RunsInTheRunsEnvironment) {
  const Environment env = ProcessEnvironment().With("QUORIX_PAGER_PROBE", "from-the-run");
  EXPECT_TRUE(
      TryPager("sh -c test${IFS}\"$QUORIX_PAGER_PROBE\"${IFS}=${IFS}from-the-run", "", env).ok);
  EXPECT_FALSE(
      TryPager("sh -c test${IFS}-n${IFS}\"$QUORIX_PAGER_PROBE\"", "", ProcessEnvironment()).ok);
  EXPECT_FALSE(TryPager("true", "", Environment::Of({{"PATH", "/nonexistent"}})).ok);
}

// A pager's error output is read to its end but kept to a bound, cut between characters
// and marked; what fits is kept whole.
TEST(TryPagerTest, ErrorOutputIsCutToItsBound) {
  // The pager copies the help it is given to its error output and fails.
  const std::string pager = "sh -c cat>&2;exit${IFS}1";
  std::string accents = "x";
  for (int i = 0; i < 2100; ++i) accents += "\u00e9";
  const std::string cut(kPagerErrorCut);
  const struct {
    std::string name, written, shown;
  } cases[] = {
      {"at the bound", std::string(kPagerErrorLimit, 'x'), std::string(kPagerErrorLimit, 'x')},
      {"a byte past it", std::string(kPagerErrorLimit + 1, 'x'),
       std::string(kPagerErrorLimit, 'x') + cut},
      {"far past it", std::string(1 << 20, 'x'), std::string(kPagerErrorLimit, 'x') + cut},
      {"a character across it", accents, accents.substr(0, kPagerErrorLimit - 1) + cut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PagerResult r = TryPager(pager, c.written, ProcessEnvironment());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error_output, c.shown);
  }
}

TEST(HelpScreenTest, WithoutTerminalTheRenderedPageIsWrittenDirectly) {
  const std::string out = RunPiped("PAGER=/nonexistent/pager", "disk get --help");
  // Plain: the styles are for a terminal.
  EXPECT_NE(out.find("NAME\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b"), std::string::npos) << out;
  EXPECT_NE(out.find("\u00a0\u00a0\u00a0\u00a0quorix disk get\n"
                     "\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0Get a disk\n"
                     "\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0by its ID.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

TEST(HelpScreenTest, OldHelpRunsTheDefaultTemplate) {
  for (const char* value : {"1", "TRUE", "true"}) {
    EXPECT_EQ(RunPiped(std::string("QUORIX_OLD_HELP=") + value, "disk get --help"),
              "get a disk\nby its ID\n\n"
              "Usage:\n"
              "  quorix disk get [id] [flags]\n"
              "\n"
              "Flags:\n"
              "  --id <value> (string) The ID of the item.\n"
              "\n"
              "Global Flags:\n"
              "      --debug  (bool) Enable debug logs.\n"
              "  -h, --help  (bool)  Show this message.\n")
        << value;
  }
  for (const char* value : {"yes", "0", "' 1'", "''"}) {
    EXPECT_NE(RunPiped(std::string("QUORIX_OLD_HELP=") + value, "disk get --help").find("NAME"),
              std::string::npos)
        << value;
  }
}

// A warning a help files is the run's, kept in its call context's container for the run's
// end, among the responses' ones. A call context with none has no run's end to show it at:
// the warning is dropped there, as whatever files into a container does
// (ContainerFromContext), and the help goes on.
TEST(WarningOfAHelpTest, IsFiledInTheRunsContainerAndDroppedWithoutOne) {
  Command root("quorix");
  auto container = std::make_shared<headers::Container>();
  {
    LineRun shown(root, testing_deps::RunContext({}, container));
    AppendWarningToContainer(root, "Pager tried and failed.", "no such pager");
  }
  const std::vector<headers::Trailers> filed = container->GetTrailers();
  ASSERT_EQ(filed.size(), 1u);
  EXPECT_TRUE(filed[0].Own);
  ASSERT_EQ(filed[0].Warnings->warnings_size(), 1);
  const quorix::common::v1::Warning& w = filed[0].Warnings->warnings(0);
  EXPECT_EQ(w.target(), quorix::common::v1::Warning::TARGET_CLI);
  EXPECT_EQ(w.summary(), "Pager tried and failed.");
  EXPECT_EQ(w.details(), "no such pager");

  LineRun outside(root,
                  WithRunCallContext(testing_tree::RootContext(), vosdk::conn::CallContext()));
  AppendWarningToContainer(root, "Pager tried and failed.", "no such pager");
  EXPECT_EQ(container->GetTrailers().size(), 1u);
}

// Showing help reads the tree and changes none of it, whichever help shows it: the command's
// flags stay unmerged, no template or use-line setting is left on it, and its output is
// the stream the root was given, where the page went (or the stream help was asked onto).
TEST(InstalledHelpTest, LeavesTheTreeAsItWas) {
  struct Case {
    const char* name;
    bool install;
    const char* old_help;
    bool markdown;
  };
  for (const Case& c :
       {Case{"framework help", false, "", false}, Case{"template help", true, "1", false},
        Case{"markdown help", true, "", true}}) {
    SCOPED_TRACE(c.name);
    RegisterHelpTemplateFuncs();
    SetMarkdownSource(c.markdown ? MarkdownSource(NamePage) : MarkdownSource());
    Command root("quorix");
    bool debug = false;
    std::string id;
    root.PersistentFlags().BoolVar(&debug, "debug", false, "Enable debug logs.");
    Command& get = root.AddCommand(std::make_unique<Command>("get [id]"));
    get.SetShort("Get a disk.");
    get.SetRun([](CommandRun&, Args) { return Ok(); });
    get.Flags().StringVar(&id, "id", "", "The ID.");
    if (c.install) InstallHelp(get);
    std::ostringstream out;
    root.SetOut(&out);
    root.SetContext(WithEnvironment(
        testing_tree::RootContext(),
        Environment::Of({{"QUORIX_OLD_HELP", c.old_help}, {"QUORIX_PAGER", "false"}})));
    const size_t own = get.Flags().Size();

    LineRun shown(get, get.TreeContext());  // help is shown in a run of its command
    ASSERT_TRUE(get.Help());
    EXPECT_EQ(get.Flags().Size(), own);
    EXPECT_EQ(get.Flags().Lookup("debug"), nullptr);
    EXPECT_TRUE(get.HelpTemplate().empty());
    EXPECT_FALSE(get.DisableFlagsInUseLine());
    EXPECT_EQ(&get.OutOrStdout(), &out);
    EXPECT_NE(out.str().find(c.markdown ? "quorix get" : "--debug"), std::string::npos)
        << out.str();

    // Help asked onto a caller's stream writes the same page there, and nothing to the
    // command's own output, which stays the root's.
    const std::string page = out.str();
    std::ostringstream elsewhere;
    ASSERT_TRUE(get.Help(elsewhere));
    EXPECT_EQ(elsewhere.str(), page);
    EXPECT_EQ(out.str(), page);
    EXPECT_EQ(&get.OutOrStdout(), &out);
  }
  SetMarkdownSource(MarkdownSource());
}

// A stored page stands in for the rendered one only where the two are the same page: help
// written plain, at the width the page was stored at, for the command and the path typed
// that it was stored for.
TEST(StoredHelpPagesTest, TakenOnlyWhereTheyAreThePageThatWouldBeRendered) {
  const std::string stored = "HELP_TESTBIN_STORED='stored page\n'";
  const std::string aliased = "HELP_TESTBIN_STORED_ALIAS='stored page\n'";
  struct Case {
    std::string env;
    std::string args;
    bool from_store;
  };
  const Case cases[] = {
      {stored, "disk get --help", true},
      {stored, "disk get -h", true},
      {stored, "help disk get", true},
      {stored, "--debug disk get --id x --help", true},
      {"", "disk get --help", false},
      // No page for the group: rendered.
      {stored, "disk --help", false},
      // Stored at another width.
      {stored + " HELP_TESTBIN_STORED_WIDTH=80", "disk get --help", false},
      // Through an alias the page names the path typed: the page stored for that path.
      {stored, "fetch --help", false},
      {aliased, "fetch --help", true},
      // The help command shows the alias's own page here, which is not a page through it.
      {aliased, "help fetch", false},
      {aliased, "disk get --help", false},
      {aliased + " HELP_TESTBIN_STORED_WIDTH=80", "fetch --help", false},
      {stored + " QUORIX_OLD_HELP=1", "disk get --help", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env + " " + c.args);
    const std::string out = RunPiped(c.env, c.args);
    if (c.from_store) {
      EXPECT_EQ(out, "stored page\n");
    } else {
      EXPECT_EQ(out.find("stored page"), std::string::npos) << out;
      EXPECT_NE(out.find("quorix"), std::string::npos) << out;
    }
  }
  EXPECT_NE(RunPiped(stored, "fetch --help").find("quorix fetch"), std::string::npos);
}

// A terminal's output with its line ends as a pipe has them.
std::string WithoutReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// WithoutReturns, and without the styles the terminal is given ("\x1b[33m" … "\x1b[0m").
std::string Unstyled(std::string text) {
  text = WithoutReturns(std::move(text));
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      const size_t end = text.find('m', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

class PagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("help_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Script(const std::string& name, const std::string& body) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
    return p.string();
  }

  Result<std::unique_ptr<PtySession>> Spawn(std::vector<std::string> env,
                                            const std::string& args = "--help") {
    PtyOptions o;
    o.cols = 100;
    o.rows = 30;
    env.push_back("TERM=xterm");
    o.env = std::move(env);
    o.unset_env = kPagerVars;
    o.unset_env.push_back("LESS");
    std::vector<std::string> argv = {BuildTreePath(QUORIX_HELP_TESTBIN), "disk"};
    argv.push_back(args);
    return PtySession::Spawn(std::move(argv), o);
  }

  std::filesystem::path dir_;
};

TEST_F(PagerTest, OnATerminalHelpGoesThroughLess) {
  auto s = Spawn({});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  ASSERT_TRUE((*s)->WaitForText("quorix disk")) << (*s)->output();
  EXPECT_TRUE((*s)->WaitForText("Manage disks."));
  // less waits for the reader: nothing ended yet.
  ASSERT_TRUE((*s)->Send("q").has_value());
  Result<int> status = (*s)->Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ((*s)->output().find("Warning"), std::string::npos) << (*s)->output();
}

TEST_F(PagerTest, FailingPagersLeaveWarningsAndTheNextIsTried) {
  const std::string bad = Script("bad", "cat >/dev/null; echo 'bad option' >&2; exit 1");
  const std::string record = (dir_ / "args").string();
  const std::string manpager = Script("man", "printf '%s|' \"$@\" > " + record + "; exit 3");
  auto s = Spawn(
      {"QUORIX_PAGER=/nonexistent/pager", "MANPAGER=" + manpager + " -R  -X", "PAGER=" + bad});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  ASSERT_TRUE((*s)->WaitForText("Manage disks.")) << (*s)->output();
  ASSERT_TRUE((*s)->Send("q").has_value());
  ASSERT_TRUE((*s)->Wait().has_value());
  const std::string out = WithoutReturns((*s)->output());
  EXPECT_NE(out.find("Warning: Pager from env \"PAGER\" tried and failed.\n  bad option"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("QUORIX_PAGER"), std::string::npos);  // no output: no warning
  EXPECT_EQ(out.find("MANPAGER"), std::string::npos);
  std::ifstream in(record);
  std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "-R||-X|");
}

// The pager's text is its own, shown as it wrote it: nothing in it is read as a template.
TEST_F(PagerTest, APagersErrorTextIsShownAsItWroteIt) {
  const std::string bad = Script("bad", "echo 'bad {{ option }} {% if x %}' >&2; exit 1");
  auto s = Spawn({"PAGER=" + bad, "PATH=" + dir_.string()});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  ASSERT_TRUE((*s)->Wait().has_value());
  // On a terminal the warning is styled as a warning; its text is the pager's.
  const std::string out = Unstyled((*s)->output());
  EXPECT_NE(out.find("Warning: Pager from env \"PAGER\" tried and failed.\n  bad {{ option }} "
                     "{% if x %}\n"),
            std::string::npos)
      << out;
}

TEST_F(PagerTest, WhenEveryPagerFailsTheHelpIsWrittenOnce) {
  const std::string bad = Script("bad", "echo 'no way' >&2; exit 1");
  auto s = Spawn({"PAGER=" + bad, "PATH=" + dir_.string()});  // no less on this PATH
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  Result<int> status = (*s)->Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string out = WithoutReturns((*s)->output());
  const size_t first = out.find("Manage disks.");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("Manage disks.", first + 1), std::string::npos);
  // The warning is the run's last word, after the page.
  const size_t warning = out.find("Warning: Pager from env \"PAGER\" tried and failed.\n  no way");
  ASSERT_NE(warning, std::string::npos) << out;
  EXPECT_GT(warning, first) << out;
}

// On a terminal the page is styled, which a stored page is not: it is rendered.
TEST_F(PagerTest, AStyledPageIsRenderedNotStored) {
  PtyOptions o;
  o.cols = 100;
  o.env = {"TERM=xterm", "QUORIX_NO_ALTERNATE_SCREEN=1", "HELP_TESTBIN_STORED=stored page"};
  o.unset_env = {"QUORIX_PAGER", "MANPAGER", "PAGER", "QUORIX_OLD_HELP", "NO_COLOR"};
  auto s = PtySession::Spawn({BuildTreePath(QUORIX_HELP_TESTBIN), "disk", "get", "--help"}, o);
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  ASSERT_TRUE((*s)->Wait().has_value());
  EXPECT_EQ((*s)->output().find("stored page"), std::string::npos) << (*s)->output();
  EXPECT_NE((*s)->output().find("\x1b[1m"), std::string::npos) << (*s)->output();
}

TEST_F(PagerTest, NoAlternateScreenWritesDirectly) {
  for (const char* value : {"True", "1"}) {
    auto s = Spawn({std::string("QUORIX_NO_ALTERNATE_SCREEN=") + value});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    Result<int> status = (*s)->Wait();  // no pager waits for a key
    ASSERT_TRUE(status.has_value()) << value;
    EXPECT_NE((*s)->output().find("Manage disks."), std::string::npos);
  }
}

}  // namespace
}  // namespace quorix::cli::usage
