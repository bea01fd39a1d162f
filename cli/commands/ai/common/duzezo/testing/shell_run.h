// Runs generated scripts for real in a scratch directory of the test, with a clean
// environment whose HOME is a directory of the scratch one:
//
//   testing::ScratchDir dir("bootstrap");
//   dir.Write("ws/raverere/command.sh", "echo hi\n");
//   testing::ShellResult r = dir.Run({"sh", dir.Path("raverere"), "run"});
//   EXPECT_EQ(r.status, 0) << r.err;
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_SHELL_RUN_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_SHELL_RUN_H_

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands/ai/common/shell_quote.h"

namespace quorix::cli::ai::testing {

/// How a run ended and what it printed.
struct ShellResult {
  int status = -1;  ///< the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

/// A fresh directory under the test's temporary directory (its name made unique by the
/// process), removed at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : root_(std::filesystem::path(::testing::TempDir()) /
              ("raverere-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "home");
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// `relative` inside the directory.
  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? root_.string() : (root_ / relative).string();
  }

  /// Writes `content` to `relative` (its directories made) with `mode`; its path.
  std::string Write(const std::string& relative, const std::string& content, mode_t mode = 0644) {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
    return path.string();
  }

  /// The content of `relative` ("" when it cannot be read).
  std::string Read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  /// Runs `words` in `cwd` (the directory itself when empty) with only HOME (Path("home"))
  /// and PATH set.
  ShellResult Run(const std::vector<std::string>& words, const std::string& cwd = "") const {
    std::string line = "cd " + ShellQuote(cwd.empty() ? Path() : cwd) +
                       " && env -i HOME=" + ShellQuote(Path("home")) + " PATH=/usr/bin:/bin";
    for (const std::string& word : words) line += " " + ShellQuote(word);
    const std::string out = Path(".out");
    const std::string err = Path(".err");
    line += " >" + ShellQuote(out) + " 2>" + ShellQuote(err) + " </dev/null";
    const int raw = std::system(line.c_str());
    ShellResult result;
    if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    result.out = Read(".out");
    result.err = Read(".err");
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return result;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_SHELL_RUN_H_
