// Programs planted in the working folder (a cloned repository, say) under the names of the
// programs the real binary starts: the help pager on a terminal and the browser opener of
// `feedback` never run them, whatever form PATH has; a planted program in an absolute
// folder of PATH does run, which shows the marker would tell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/pty/pty_session.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;

// The forms of PATH that name the working folder, or none: unset is the system's path.
std::vector<std::optional<std::string>> Forms() {
  return {":/usr/bin:/bin", ".:/usr/bin:/bin", "",           std::nullopt,
          "/usr/bin::/bin", "bin:/usr/bin",    ".:bin:./bin"};
}

class PlantedProgramTest : public ::testing::Test {
 protected:
  // `name` in the working folder (the home) and in its "bin": each run leaves a marker,
  // with shell built-ins only, since PATH may find nothing.
  void Plant(const std::string& name) {
    std::filesystem::create_directories(cli_.HomePath("bin"));
    for (const std::string& dir : {cli_.Home(), cli_.HomePath("bin")}) {
      const std::string path = dir + "/" + name;
      std::ofstream(path) << "#!/bin/sh\n: > '" << Marker() << "'\n";
      ::chmod(path.c_str(), 0755);
    }
  }
  std::string Marker() const { return cli_.HomePath("planted-program-ran"); }
  bool Ran() const { return std::filesystem::exists(Marker()); }
  void SetPath(const std::optional<std::string>& path) {
    std::filesystem::remove(Marker());
    cli_.SetEnv("PATH", path);
  }

  CliRunner cli_;
};

std::string Describe(const std::optional<std::string>& path) {
  return path ? "PATH=\"" + *path + "\"" : "PATH unset";
}

// Help on a terminal goes to the pager ("less -r" when no variable names one): a planted
// less never runs; the system's does, or, where PATH finds none, the help is printed.
TEST_F(PlantedProgramTest, TheHelpPagerIsNeverTheWorkingFoldersProgram) {
  Plant("less");
  const auto help = [&](const std::optional<std::string>& path) -> std::string {
    SetPath(path);
    std::vector<std::string> env;
    for (const std::string& entry : cli_.TerminalEnvironment("xterm-256color"))
      if (!entry.starts_with("PATH=")) env.push_back(entry);
    if (path) env.push_back("PATH=" + *path);
    auto s = quorix::testing::PtySession::Spawn(
        {QuorixBinary(), "compute", "--help"},
        {.cols = 100,
         .rows = 40,
         .env = env,
         .unset_env = {"PATH", "QUORIX_PAGER", "MANPAGER", "PAGER", "LESS",
                       "QUORIX_NO_ALTERNATE_SCREEN", "QUORIX_OLD_HELP"},
         .cwd = cli_.Home()});
    EXPECT_TRUE(s.has_value()) << s.error().Message();
    if (!s.has_value()) return "";
    // The system's less waits for its quit key.
    std::optional<int> status;
    for (int i = 0; i < 100 && !status; ++i) {
      if (Result<int> st = (*s)->Wait(std::chrono::milliseconds(100))) {
        status = *st;
      } else {
        (void)(*s)->Send("q");
      }
    }
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    return (*s)->output();
  };
  for (const std::optional<std::string>& path : Forms()) {
    SCOPED_TRACE(Describe(path));
    const std::string out = help(path);
    EXPECT_FALSE(Ran());
    EXPECT_THAT(out, HasSubstr("compute"));
  }
  help(cli_.HomePath("bin") + ":/usr/bin:/bin");
  EXPECT_TRUE(Ran());
}

// `feedback` opens its form with the system's opener: a planted xdg-open never runs, and
// the debug log says why it was passed over.
TEST_F(PlantedProgramTest, TheBrowserOpenerIsNeverTheWorkingFoldersProgram) {
  Plant("xdg-open");
  // The system's opener, where PATH finds it, hands the address to a browser that does
  // nothing.
  cli_.SetEnv("BROWSER", "true");
  for (const std::optional<std::string>& path : Forms()) {
    SCOPED_TRACE(Describe(path));
    SetPath(path);
    const RunResult r = cli_.Run({"feedback", "--debug"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Feedback form:"));
    EXPECT_FALSE(Ran());
    // Where no absolute folder holds an opener, the planted one is named and passed over.
    if (path && !path->starts_with('/') && !path->contains(":/"))
      EXPECT_THAT(r.err, HasSubstr("found only through"));
  }
  SetPath(cli_.HomePath("bin") + ":/usr/bin:/bin");
  const RunResult r = cli_.Run({"feedback"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Ran());
}

}  // namespace
}  // namespace quorix::e2e
