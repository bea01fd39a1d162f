#include "cli/input/editor/editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "base/error_matchers.h"

namespace quorix::cli::io::editor {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

struct SplitCase {
  std::string text;
  std::vector<std::string> words;
};

TEST(SplitCommandLineTest, SplitsLikeAShellWithoutExpanding) {
  const SplitCase cases[] = {
      {"vi", {"vi"}},
      {"code --wait", {"code", "--wait"}},
      {"  nano   -w\t", {"nano", "-w"}},
      {R"("/opt/My Editor/bin/ed" -w)", {"/opt/My Editor/bin/ed", "-w"}},
      {R"(vim -c 'set ft=yaml')", {"vim", "-c", "set ft=yaml"}},
      {R"(my\ editor --x)", {"my editor", "--x"}},
      {R"(ed "a \"q\" \$HOME \\ \n")", {"ed", R"(a "q" $HOME \ \n)"}},
      {R"(ed '$HOME' $(rm -rf x) `id`)", {"ed", "$HOME", "$(rm", "-rf", "x)", "`id`"}},
      {R"(ed a'b'"c")", {"ed", "abc"}},
      {"ed ''", {"ed", ""}},
      {"", {}},
  };
  for (const SplitCase& c : cases) {
    auto words = SplitCommandLine(c.text);
    ASSERT_THAT(words, IsOk()) << c.text;
    EXPECT_THAT(*words, ElementsAreArray(c.words)) << c.text;
  }
  EXPECT_THAT(SplitCommandLine("vim 'x"), IsErrorWithMessage("unterminated single quote"));
  EXPECT_THAT(SplitCommandLine(R"(vim "x\")"), IsErrorWithMessage("unterminated double quote"));
  EXPECT_THAT(SplitCommandLine("vim \\"), IsErrorWithMessage("trailing backslash"));
}

TEST(ResolveEditorTest, TheFirstNonEmptyVariableWinsElseVi) {
  std::map<std::string, std::string> env;
  auto lookup = [&] { return Environment::Of({env.begin(), env.end()}); };
  auto editor = ResolveEditor(kEditorVariables, lookup());
  ASSERT_THAT(editor, IsOk());
  EXPECT_THAT(editor->argv, ElementsAre("vi"));

  env["EDITOR"] = "nano -w";
  env["QUORIX_EDITOR"] = "";
  editor = ResolveEditor(kEditorVariables, lookup());
  ASSERT_THAT(editor, IsOk());
  EXPECT_THAT(editor->argv, ElementsAre("nano", "-w"));
  EXPECT_EQ(editor->Text(), "nano -w");

  env["QUORIX_EDITOR"] = "code --wait";
  editor = ResolveEditor(kEditorVariables, lookup());
  ASSERT_THAT(editor, IsOk());
  EXPECT_THAT(editor->argv, ElementsAre("code", "--wait"));

  env["QUORIX_EDITOR"] = "vim 'x";
  EXPECT_THAT(ResolveEditor(kEditorVariables, lookup()),
              IsErrorWithMessage("invalid editor command \"vim 'x\": unterminated single quote"));
  env["QUORIX_EDITOR"] = "   ";
  EXPECT_THAT(ResolveEditor(kEditorVariables, lookup()), IsErrorWithMessage("no editor defined"));
}

TEST(CleanFileNamePartTest, KeepsNamesRecognisableButNeverAPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"computedisk-e00abc", "computedisk-e00abc"},
      {"my disk.v2", "my disk.v2"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"...hidden", "hidden"},
      {"a\\b/c", "a_b_c"},
      {std::string("line\nbreak\x1b[31m") + "\x7f", "line_break_[31m_"},
      {"диск", "диск"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(CleanFileNamePart(in), want) << in;

  // Long names are cut, never inside a multi-byte character.
  std::string long_name = std::string(99, 'a') + "ж" + "tail";
  EXPECT_EQ(CleanFileNamePart(long_name), std::string(99, 'a'));
  EXPECT_EQ(CleanFileNamePart(std::string(300, 'b')).size(), 100u);
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "editor-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    env_ = Environment::Of({{"TMPDIR", dir_}});
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string WriteScript(const std::string& name, const std::string& body) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
  }

  std::string dir_;
  // The run's environment: its TMPDIR is the test's folder.
  Environment env_;
};

TEST_F(TempDirTest, TheTemporaryFileIsNewPrivateAndNamedAfterItsParts) {
  umask(0);  // even a permissive umask leaves the file to its owner
  auto path = CreateTempFile("computedisk-e00a-", "-edit.yaml", "metadata:\n  id: x\n", env_);
  umask(022);
  ASSERT_THAT(path, IsOk());
  EXPECT_THAT(*path, MatchesRegex(dir_ + "/computedisk-e00a-[0-9]{10}-edit\\.yaml"));
  struct stat st;
  ASSERT_EQ(stat(path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_EQ(ReadFile(*path).value_or("<unreadable>"), std::string("metadata:\n  id: x\n"));
  EXPECT_TRUE(MayExist(*path));

  auto other = CreateTempFile("computedisk-e00a-", "-edit.yaml", "", env_);
  ASSERT_THAT(other, IsOk());
  EXPECT_NE(*other, *path);
  unlink(other->c_str());
  EXPECT_FALSE(MayExist(*other));

  EXPECT_THAT(
      CreateTempFile("x-", "-edit.yaml", "t", Environment::Of({{"TMPDIR", dir_ + "/missing"}})),
      IsErrorWithMessage(HasSubstr("No such file or directory")));
}

TEST_F(TempDirTest, TheEditorRunsByArgumentVectorWithThePathAsItsLastArgument) {
  std::string editor = WriteScript("ed.sh",
                                   "printf '%s|' \"$@\" > \"$EDIT_LOG\"\n"
                                   "printf 'edited\\n' > \"$2\"\n");
  std::string log = dir_ + "/log";
  // The editor gets the run's environment, not the process's.
  const Environment run = ProcessEnvironment().With("EDIT_LOG", log);
  // A name that a shell would run: here it is only a file name.
  auto path = CreateTempFile("$(touch pwned)\"'-", "-edit.yaml", "before\n", env_);
  ASSERT_THAT(path, IsOk());
  ASSERT_THAT(Launch({{editor, "--wait"}}, *path, run), IsOk());
  EXPECT_EQ(ReadFile(*path).value_or("<unreadable>"), std::string("edited\n"));
  EXPECT_EQ(ReadFile(log).value_or("<unreadable>"), "--wait|" + *path + "|");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/pwned"));
}

TEST_F(TempDirTest, EditorFailuresNameTheEditor) {
  auto path = CreateTempFile("x-", "-edit.yaml", "t", env_);
  ASSERT_THAT(path, IsOk());
  const Environment& live = ProcessEnvironment();
  EXPECT_THAT(Launch({{"no-such-editor-here", "-w"}}, *path, live),
              IsErrorWithMessage("unable to launch the editor \"no-such-editor-here -w\""));
  // Found along the run's PATH only.
  EXPECT_THAT(Launch({{"true"}}, *path, live), IsOk());
  EXPECT_THAT(Launch({{"true"}}, *path, Environment::Of({{"PATH", dir_}})),
              IsErrorWithMessage("unable to launch the editor \"true\""));
  std::string failing = WriteScript("fail.sh", "exit 3\n");
  EXPECT_THAT(Launch({{failing}}, *path, live),
              IsErrorWithMessage("there was a problem with the editor \"" + failing + "\""));
  EXPECT_THAT(Launch({{}}, *path, live),
              IsErrorWithMessage("no editor defined, can't open " + *path));
}

// An editor named by a word is never the working folder's program: found only through an
// empty or relative entry of PATH, it is named and refused.
TEST_F(TempDirTest, AnEditorInTheWorkingFolderIsNeverRun) {
  const std::string marker = dir_ + "/ran";
  std::filesystem::create_directories(dir_ + "/bin");
  for (const char* where : {"planted-editor", "bin/planted-editor"})
    WriteScript(where, ": > '" + marker + "'\n");
  auto path = CreateTempFile("x-", "-edit.yaml", "t", env_);
  ASSERT_THAT(path, IsOk());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  const std::string refused =
      "unable to launch the editor \"planted-editor\": exec: "
      "\"planted-editor\": found only through ";
  const struct {
    std::optional<std::string> path;
    std::string error;
  } cases[] = {
      {":/usr/bin:/bin", refused + "an empty entry of PATH (the working folder): not run"},
      {".:/usr/bin:/bin", refused + "a relative entry of PATH (\".\"): not run"},
      {"", refused + "an empty entry of PATH (the working folder): not run"},
      {std::nullopt, "unable to launch the editor \"planted-editor\""},
      {"bin:/usr/bin", refused + "a relative entry of PATH (\"bin\"): not run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.value_or("<unset>"));
    const Environment env = c.path ? env_.With("PATH", *c.path) : env_;
    EXPECT_THAT(Launch({{"planted-editor"}}, *path, env), IsErrorWithMessage(c.error));
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
  // Named by its path, it is the user's choice and runs.
  EXPECT_THAT(Launch({{"./planted-editor"}}, *path, env_), IsOk());
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace quorix::cli::io::editor
