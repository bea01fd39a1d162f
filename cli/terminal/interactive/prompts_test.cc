#include "cli/terminal/interactive/prompts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/core/command_run.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/testing/step_run.h"
#include "cli/terminal/interactive/prompt_errors.h"

namespace quorix::cli::interactive {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A command whose input is `input` and whose output is collected.
class PromptTest : public ::testing::Test {
 protected:
  const CommandRun& CommandWithInput(std::string input) {
    in_.str(std::move(input));
    cmd_.SetIn(&in_);
    cmd_.SetOut(&out_);
    return run_.run;
  }
  Command cmd_{"create"};
  testing_tree::StepRun run_{
      cmd_, testing_tree::RootContext(cmd_.TreeContext())};  // the prompts are a run's
  std::istringstream in_;
  std::ostringstream out_;
};

class InputValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("quorix-input-value-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "home");
    old_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", (dir_ / "home").c_str(), 1);
    std::ofstream(dir_ / "home" / "notes.txt") << "  two\nlines \n";
  }
  void TearDown() override {
    setenv("HOME", old_home_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string old_home_;
};

TEST_F(InputValueTest, FileAnswersReadTheFileUnchanged) {
  EXPECT_EQ(InputValue("file: ~/notes.txt"), "  two\nlines \n");
  EXPECT_EQ(InputValue("file:" + (dir_ / "home" / "notes.txt").string() + "  "), "  two\nlines \n");
}

TEST_F(InputValueTest, OnlyAnExactLowerCasePrefixNamesAFile) {
  EXPECT_EQ(InputValue("File: ~/notes.txt"), "File: ~/notes.txt");
  EXPECT_EQ(InputValue(" file: ~/notes.txt"), " file: ~/notes.txt");
  EXPECT_EQ(InputValue("file"), "file");
}

TEST_F(InputValueTest, MissingFilesAndDirectoriesFail) {
  const std::string missing = (dir_ / "missing.txt").string();
  EXPECT_THAT(InputValue("file:" + missing),
              IsErrorWithMessage("open " + missing + ": no such file or directory"));
  const std::string home = (dir_ / "home").string();
  EXPECT_THAT(InputValue("file:" + home), IsErrorWithMessage("read " + home + ": is a directory"));
  EXPECT_THAT(InputValue("file:~other/x"), IsErrorWithMessage(HasSubstr("cannot expand")));
}

TEST(InputValueEscapeTest, BackslashNIsALineFeed) {
  EXPECT_EQ(InputValue("a\\nb"), "a\nb");
  EXPECT_EQ(InputValue("a\\tb\\"), "a\\tb\\");
  EXPECT_EQ(EscapeNewlines("first\nsecond"), "first\\nsecond");
  EXPECT_EQ(InputValue(EscapeNewlines("first\nsecond")), "first\nsecond");
}

TEST_F(PromptTest, InputStringOffersTheDefaultForEditing) {
  EXPECT_EQ(InputString(CommandWithInput("\r"), "name", "disk-1"), "disk-1");
  EXPECT_EQ(InputString(CommandWithInput("\x7f\x7fZ\r"), "name", "disk-1"), "diskZ");
  EXPECT_EQ(InputString(CommandWithInput("\x15new\r"), "name", "disk-1"), "new");
  // A two-line default is offered with "\n" and comes back as two lines.
  EXPECT_EQ(InputString(CommandWithInput("\r"), "data", "a\nb"), "a\nb");
  EXPECT_EQ(InputString(CommandWithInput("a\\nb\n"), "data", ""), "a\nb");
  EXPECT_THAT(out_.str(), HasSubstr("✔ data: a\\nb"));
}

TEST_F(PromptTest, InputStringFailsWithTheInterruptAndEndOfInputErrors) {
  Result<std::string> interrupted = InputString(CommandWithInput("ab\x03"), "name", "");
  EXPECT_THAT(interrupted, IsErrorWithMessage("^C"));
  EXPECT_THAT(interrupted, IsErrorKind<PromptInterrupted>());
  Result<std::string> ended = InputString(CommandWithInput("ab"), "name", "");
  EXPECT_THAT(ended, IsErrorWithMessage("^D"));
  EXPECT_THAT(ended, IsErrorKind<PromptEndOfInput>());
  EXPECT_THAT(InputString(CommandWithInput("\x04"), "name", ""), IsErrorKind<PromptEndOfInput>());
}

TEST_F(PromptTest, SensitiveInputIsNeitherEchoedNorLeftBehind) {
  EXPECT_EQ(InputSensitiveString(CommandWithInput("s3cr3t\r"), "token"), "s3cr3t");
  EXPECT_THAT(out_.str(), Not(HasSubstr("s3cr3t")));
}

TEST_F(PromptTest, SelectItemReturnsThePositionInTheWholeList) {
  const std::vector<std::string> items = {"alpha", "beta", "my-disk-1", "gamma"};
  EXPECT_EQ(SelectItem(CommandWithInput("\r"), "Pick", items), 0u);
  EXPECT_EQ(SelectItem(CommandWithInput("\x1b[B\x1b[B\r"), "Pick", items), 2u);
  // The search is a case-insensitive substring test; the index is not the filtered one.
  EXPECT_EQ(SelectItem(CommandWithInput("/DISK\r"), "Pick", items), 2u);
  EXPECT_THAT(out_.str(), HasSubstr("Pick: my-disk-1"));
  EXPECT_THAT(SelectItem(CommandWithInput("\x03"), "Pick", items), IsErrorWithMessage("^C"));
  EXPECT_THAT(SelectItem(CommandWithInput(""), "Pick", items), IsErrorWithMessage("^D"));
}

TEST_F(PromptTest, SelectItemWithOptionsUsesTheCallersTexts) {
  struct Tenant {
    std::string id;
    std::string name;
  };
  const std::vector<Tenant> tenants = {{"tenant-1", "Alpha"}, {"tenant-2", "Beta"}};
  SelectTemplates templates{
      .title = [](bool) { return std::string("Choose a tenant:"); },
      .selected = [&](size_t i, bool) { return "Tenant: " + tenants[i].name; },
      .row = [&](size_t i) { return tenants[i].name + " (" + tenants[i].id + ")"; },
  };
  const SearchFunc by_id = [&](std::string_view input, size_t i) {
    return i < tenants.size() && tenants[i].id.find(input) != std::string::npos;
  };
  EXPECT_EQ(
      SelectItemWithOptions(CommandWithInput("/-2\r"), "tenant", tenants.size(), templates, by_id),
      1u);
  EXPECT_THAT(out_.str(), HasSubstr("Tenant: Beta"));
}

}  // namespace
}  // namespace quorix::cli::interactive
