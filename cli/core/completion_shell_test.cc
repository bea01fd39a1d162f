// Completes words through the real bash script: a test program prints its script, bash
// sources it, and the completion function runs as bash runs it for a TAB (with the
// COMP_* variables bash sets), asking the program over the request protocol.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/core/completion_scripts.h"
#include "tests/buildtree/build_tree.h"

namespace quorix::cli {
namespace {

using ::quorix::testing::BuildTreePath;

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string ShellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

// Runs a shell command; its standard output.
std::string RunShell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The words bash makes of a line for COMP_WORDS: blanks separate words, and the word-break
// characters "=" and ":" stand as words of their own; quotes keep their content together.
std::vector<std::string> BashWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : line) {
    if (quote != 0) {
      word += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      word += c;
      in_word = true;
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '=' || c == ':') {
      if (in_word && word.find_first_not_of("=:") != std::string::npos) {
        words.push_back(word);
        word.clear();
      }
      word += c;
      in_word = true;
    } else {
      if (in_word && word.find_first_not_of("=:") == std::string::npos) {
        words.push_back(word);
        word.clear();
      }
      word += c;
      in_word = true;
    }
  }
  if (in_word) {
    words.push_back(word);
  } else {
    words.push_back("");  // the cursor stands after a blank: a new, empty word
  }
  return words;
}

// The test program, quoted for a shell command line.
std::string Testbin() { return ShellQuote(BuildTreePath(QUORIX_COMPLETION_TESTBIN)); }

class BashCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
    std::string tmpl = (fs::temp_directory_path() / "cli-completion-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ / "bin");
    fs::create_symlink(BuildTreePath(QUORIX_COMPLETION_TESTBIN), dir_ / "bin" / "testprog");
    work_ = dir_ / "work";
    fs::create_directory(work_);
    for (const char* f : {"a.yaml", "b.txt", "c.yaml"}) std::ofstream(work_ / f) << "x";
    fs::create_directory(work_ / "sub");
    const std::string script = RunShell(Testbin() + " completion bash");
    ASSERT_THAT(script, HasSubstr("complete -F __testprog_complete testprog"));
    std::ofstream(dir_ / "script.bash") << script;
  }

  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // COMPREPLY after completing `line` (the text up to the cursor) in bash.
  std::vector<std::string> Complete(std::string_view line) {
    const std::vector<std::string> words = BashWords(line);
    std::string body = "source " + ShellQuote((dir_ / "script.bash").string()) + "\nCOMP_WORDS=(";
    for (const std::string& w : words) body += " " + ShellQuote(w);
    body += " )\n";
    body += "COMP_CWORD=" + std::to_string(words.size() - 1) + "\n";
    body += "COMP_LINE=" + ShellQuote(line) + "\n";
    body += "COMP_POINT=${#COMP_LINE}\n";
    body += "__testprog_complete\n";
    body += "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    const fs::path file = dir_ / "case.bash";
    std::ofstream(file) << body;
    const std::string out = RunShell(
        "cd " + ShellQuote(work_.string()) + " && PATH=" + ShellQuote((dir_ / "bin").string()) +
        ":\"$PATH\" bash --norc --noprofile " + ShellQuote(file.string()) + " 2>&1");
    std::vector<std::string> replies;
    std::istringstream in(out);
    std::string reply;
    while (std::getline(in, reply)) {
      if (!reply.empty()) replies.push_back(reply);
    }
    return replies;
  }

  fs::path dir_;
  fs::path work_;
};

TEST_F(BashCompletionTest, CommandNames) {
  EXPECT_THAT(Complete("testprog di"), ElementsAre("disk"));
  EXPECT_THAT(Complete("testprog disk "), ElementsAre("get", "list"));
  EXPECT_THAT(Complete("testprog disk l"), ElementsAre("list"));
  EXPECT_THAT(Complete("testprog nothing-here"), IsEmpty());
}

TEST_F(BashCompletionTest, FlagNamesAndValues) {
  EXPECT_THAT(Complete("testprog disk get --fo"), ElementsAre("--format"));
  EXPECT_THAT(Complete("testprog disk get --format "), ElementsAre("json", "yaml"));
  EXPECT_THAT(Complete("testprog disk get --format j"), ElementsAre("json"));
  // After "=" bash replaces only the value.
  EXPECT_THAT(Complete("testprog disk get --format="), ElementsAre("json", "yaml"));
  EXPECT_THAT(Complete("testprog disk get --format=y"), ElementsAre("yaml"));
  // A persistent flag of the root, by its shorthand.
  EXPECT_THAT(Complete("testprog disk get -p "), ElementsAre("dev", "prod"));
}

TEST_F(BashCompletionTest, ValuesWithColonsReplaceOnlyWhatFollowsTheColon) {
  EXPECT_THAT(Complete("testprog disk get --label env:"), ElementsAre("prod", "dev"));
  EXPECT_THAT(Complete("testprog disk get --label env:p"), ElementsAre("prod"));
  EXPECT_THAT(Complete("testprog disk get --label t"), ElementsAre("team:core"));
}

TEST_F(BashCompletionTest, Positionals) {
  EXPECT_THAT(Complete("testprog disk get "), ElementsAre("d1", "d2"));
  EXPECT_THAT(Complete("testprog disk get --all d"), ElementsAre("d1", "d2"));
  EXPECT_THAT(Complete("testprog disk get d1 "), IsEmpty());
}

TEST_F(BashCompletionTest, FileNames) {
  // A flag without a completion function: file names of the working directory.
  EXPECT_THAT(Complete("testprog disk get --config "),
              ::testing::UnorderedElementsAre("a.yaml", "b.txt", "c.yaml", "sub"));
  EXPECT_THAT(Complete("testprog disk get --config a"), ElementsAre("a.yaml"));
  // Files filtered by extension, and directories.
  EXPECT_THAT(Complete("testprog files --in "),
              ::testing::UnorderedElementsAre("a.yaml", "c.yaml", "sub"));
}

TEST_F(BashCompletionTest, CandidatesAreQuotedForTheLine) {
  EXPECT_THAT(Complete("testprog disk get --name my"), ElementsAre("my\\ disk"));
}

TEST_F(BashCompletionTest, TypedWordsAreNeverEvaluated) {
  const fs::path marker = work_ / "pwned";
  Complete("testprog disk get $(touch pwned) ");
  Complete("testprog disk get `touch pwned` --format ");
  Complete("testprog disk get --format=$(touch${IFS}pwned)");
  EXPECT_FALSE(fs::exists(marker));
}

TEST(CompletionScriptsTest, EveryShellGetsItsScript) {
  for (bool descriptions : {true, false}) {
    const std::string request = descriptions ? "__complete " : "__completeNoDesc ";
    EXPECT_THAT(
        BashCompletionScript("my-tool", descriptions),
        ::testing::AllOf(HasSubstr("complete -F __my_tool_complete my-tool"), HasSubstr(request)));
    EXPECT_THAT(ZshCompletionScript("my-tool", descriptions),
                ::testing::AllOf(::testing::StartsWith("#compdef my-tool\n"),
                                 HasSubstr("compdef _my_tool my-tool"), HasSubstr(request)));
    EXPECT_THAT(FishCompletionScript("my-tool", descriptions),
                ::testing::AllOf(HasSubstr("complete -c my-tool -f -a '(__my_tool_complete)'"),
                                 HasSubstr(request)));
    EXPECT_THAT(
        PowerShellCompletionScript("my-tool", descriptions),
        ::testing::AllOf(HasSubstr("Register-ArgumentCompleter -CommandName 'my-tool' -Native"),
                         HasSubstr("'" + request.substr(0, request.size() - 1) + "'")));
  }
}

TEST(CompletionScriptsTest, ScriptsParse) {
  // Each script at least parses in its shell, where that shell is installed.
  const struct {
    const char* shell;
    std::string (*script)(std::string_view, bool);
    const char* check;
  } shells[] = {
      {"bash", BashCompletionScript, "bash -n"},
      {"zsh", ZshCompletionScript, "zsh -n"},
      {"fish", FishCompletionScript, "fish --no-execute"},
  };
  for (const auto& s : shells) {
    if (std::system(("command -v " + std::string(s.shell) + " >/dev/null 2>&1").c_str()) != 0)
      continue;
    std::string tmpl = (fs::temp_directory_path() / "cli-script-XXXXXX").string();
    const int fd = mkstemp(tmpl.data());
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(tmpl) << s.script("testprog", true);
    EXPECT_EQ(std::system((std::string(s.check) + " " + tmpl).c_str()), 0) << s.shell;
    std::remove(tmpl.c_str());
  }
}

TEST(CompletionCommandTest, PrintsTheScriptForTheRootsName) {
  const std::string bash = RunShell(Testbin() + " completion bash");
  EXPECT_THAT(bash, HasSubstr("\"$prog\" __complete \"${args[@]}\" \"$cur\""));
  const std::string no_desc = RunShell(Testbin() + " completion bash --no-descriptions");
  EXPECT_THAT(no_desc, HasSubstr("\"$prog\" __completeNoDesc \"${args[@]}\" \"$cur\""));
  EXPECT_THAT(RunShell(Testbin() + " completion zsh"), HasSubstr("#compdef testprog"));
  EXPECT_THAT(RunShell(Testbin() + " completion fish"), HasSubstr("complete -c testprog"));
  EXPECT_THAT(RunShell(Testbin() + " completion powershell"), HasSubstr("-CommandName 'testprog'"));
}

TEST(CompletionCommandTest, ProtocolOverTheRealProgram) {
  EXPECT_EQ(RunShell(Testbin() + " __complete disk get --format '' 2>/dev/null"),
            "json\tJSON\nyaml\tYAML\n:4\n");
  EXPECT_EQ(RunShell(Testbin() + " __completeNoDesc disk get '' 2>&1 >/dev/null"),
            "Completion ended with directive: NoFileComp\n");
  EXPECT_EQ(RunShell(Testbin() + " __complete prefix '' 2>/dev/null"), "key=\n:6\n");
}

}  // namespace
}  // namespace quorix::cli
