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

#include "base/testing/error_matchers.h"

namespace quorix::cli::io::editor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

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

  // Quotes and backslashes are the user's shell's to read, the path its $1.
  env["QUORIX_EDITOR"] = "vim 'x";
  editor = ResolveEditor(kEditorVariables, lookup());
  ASSERT_THAT(editor, IsOk());
  EXPECT_THAT(editor->argv, ElementsAre("/bin/bash", "-c", "vim 'x \"$1\"", "/bin/bash"));
  EXPECT_EQ(editor->Text(), "vim 'x");
  env["SHELL"] = "/bin/zsh";
  env["QUORIX_EDITOR"] = "my\\ editor\n";
  editor = ResolveEditor(kEditorVariables, lookup());
  ASSERT_THAT(editor, IsOk());
  EXPECT_THAT(editor->argv, ElementsAre("/bin/zsh", "-c", "my\\ editor \"$1\"", "/bin/zsh"));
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

// What the editor gets for each form of its text: one word is the program; words without
// quotes or backslashes are split at blanks, nothing expanded; any other text is run by the
// user's shell, which expands and unquotes it. The path comes last, whatever it holds.
TEST_F(TempDirTest, TheEditorGetsWhatItsTextSays) {
  std::filesystem::create_directories(dir_ + "/my bin");
  const std::string editor = WriteScript("my bin/ed", "printf '%s|' \"$@\" > \"$EDIT_LOG\"\n");
  const std::string log = dir_ + "/log";
  const std::string marker = dir_ + "/shell-ran";
  // A shell that says it read the text, then reads it as sh does.
  const std::string shell =
      WriteScript("logging-shell", ": > '" + marker + "'\nexec /bin/sh \"$@\"\n");
  auto path = CreateTempFile("$(touch pwned)\"'-", "-edit.yaml", "t", env_);
  ASSERT_THAT(path, IsOk());
  const std::string mine = dir_ + "/my\\ bin/ed";  // the editor's path as a shell word
  const std::string plain = dir_ + "/plain-ed";    // and where no blank is in it
  std::filesystem::copy_file(editor, plain);
  const struct {
    std::string text;
    std::string got;  // before the path
    bool shell;
  } cases[] = {
      {plain, "", false},
      {plain + "  -w\t--x ", "-w|--x|", false},
      {"'" + editor + "'", "", true},
      {"  " + mine + "   -w\t", "-w|", true},
      {R"("$HOME/my bin/ed" -w)", "-w|", true},
      {mine + " -c 'set ft=yaml'", "-c|set ft=yaml|", true},
      {mine + R"( "a \"q\" \$HOME \\" a'b'"c" '')", R"(a "q" $HOME \|abc||)", true},
      {mine + " ${HOME}x $(echo sub)", dir_ + "x|sub|", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove(log);
    std::filesystem::remove(marker);
    const Environment env = env_.With("EDIT_LOG", log)
                                .With("HOME", dir_)
                                .With("SHELL", shell)
                                .With("PATH", "/usr/bin:/bin");
    auto resolved = ResolveEditor(kEditorVariables, env.With("EDITOR", c.text));
    ASSERT_THAT(resolved, IsOk());
    ASSERT_THAT(Launch(*resolved, *path, env), IsOk());
    EXPECT_EQ(ReadFile(log).value_or("<unreadable>"), c.got + *path + "|");
    EXPECT_EQ(std::filesystem::exists(marker), c.shell);
  }
  // Blanks alone split, and nothing is expanded.
  std::filesystem::remove(marker);
  const Environment env = env_.With("EDIT_LOG", log).With("HOME", dir_).With("SHELL", shell);
  auto words = ResolveEditor(kEditorVariables, env.With("EDITOR", plain + " $HOME  `id`"));
  ASSERT_THAT(words, IsOk());
  ASSERT_THAT(Launch(*words, *path, env), IsOk());
  EXPECT_EQ(ReadFile(log).value_or("<unreadable>"), "$HOME|`id`|" + *path + "|");
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/pwned"));

  // Without SHELL the shell is bash.
  auto bash =
      ResolveEditor(kEditorVariables,
                    env_.With("EDITOR", mine + " \"${BASH_VERSION:+bash}\"").With("EDIT_LOG", log));
  ASSERT_THAT(bash, IsOk());
  ASSERT_THAT(Launch(*bash, *path, env_.With("EDIT_LOG", log).With("PATH", "/usr/bin:/bin")),
              IsOk());
  EXPECT_EQ(ReadFile(log).value_or("<unreadable>"), "bash|" + *path + "|");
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
  // Through the shell the editor is named by its text: a shell that is not there cannot
  // launch it; an editor the shell does not find is the shell's failure.
  auto quoted = ResolveEditor(
      kEditorVariables, Environment::Of({{"EDITOR", "'ed' -w"}, {"SHELL", dir_ + "/no-shell"}}));
  ASSERT_THAT(quoted, IsOk());
  EXPECT_THAT(Launch(*quoted, *path, live),
              IsErrorWithMessage("unable to launch the editor \"'ed' -w\""));
  auto missing = ResolveEditor(
      kEditorVariables, Environment::Of({{"EDITOR", "'no-such-ed' -w"}, {"SHELL", "/bin/sh"}}));
  ASSERT_THAT(missing, IsOk());
  EXPECT_THAT(Launch(*missing, *path, live),
              IsErrorWithMessage("there was a problem with the editor \"'no-such-ed' -w\""));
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
