#include "base/shell_word.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/quote.h"

namespace quorix {
namespace {

// What `shell` prints for `printf %s <word>`: the bytes it reads the word back as.
std::string ReadBack(const char* shell, const std::string& word) {
  int out[2];
  if (::pipe(out) != 0) return "<no pipe>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const std::string command = "printf %s " + word;
    ::execl(shell, shell, "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<failed: " + got + ">";
  return got;
}

// Names a user may give a file, or another user who may write the folder may plant: each
// is one word that the shells read back as the same bytes, and that shows as it is where a
// message escapes what a terminal acts on.
TEST(ShellWordTest, EveryNameReadsBackAsItsBytesAndShowsAsItIs) {
  const std::vector<std::string> names = {
      "/home/ann/.quorix/config.yaml",
      "/home/ann/my config.yaml",
      " leading and trailing ",
      "it's",
      "''",
      "say \"hi\"",
      "$HOME/${USER}/$(id)",
      "`id`",
      "back\\slash\\",
      "line\nbreak\n",
      "tab\there",
      "ünïcödé/日本語.yaml",
      "-c.yaml",
      "--c.yaml",
      "c\x1b[31m.yaml",
      "\x1b",
      "carriage\rreturn",
      "del\x7f",
      "bell\a and \x01 and \x1f",
      "c1 \xc2\x9b controls",
      "not utf-8 \xff\xfe\x80",
      "bidi \xe2\x80\xae override",
      "glob * ? [a] ~ & | ; < > ( ) { } ! #",
      "",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(Quote(name));
    const std::string word = ShellWord(name);
    EXPECT_EQ(EscapeControls(word), word) << word;
    // Nor does it hold a byte that a message quoting it would escape (a tab among them),
    // but the line break, which a message keeps.
    std::string shown = word;
    std::erase(shown, '\n');
    EXPECT_EQ(EscapeUnprintable(shown), shown) << word;
    EXPECT_EQ(ReadBack("/bin/dash", word), name) << word;
    EXPECT_EQ(ReadBack("/bin/bash", word), name) << word;
  }
}

TEST(ShellWordTest, WordsAreAsShortAsTheyCanBeRead) {
  EXPECT_EQ(ShellWord("/home/ann/.quorix/config.yaml"), "/home/ann/.quorix/config.yaml");
  EXPECT_EQ(ShellWord("a=b,c:d@e%f+g"), "a=b,c:d@e%f+g");
  EXPECT_EQ(ShellWord("my config"), "'my config'");
  EXPECT_EQ(ShellWord("it's"), "'it'\\''s'");
  EXPECT_EQ(ShellWord("c\x1b[31m"), "'c'\"$(printf '\\033')\"'[31m'");
  EXPECT_EQ(ShellWord("\r\x7f"), "\"$(printf '\\015\\177')\"");
  EXPECT_EQ(ShellWord("tab\there"), "'tab'\"$(printf '\\011')\"'here'");
  EXPECT_EQ(ShellWord("\t"), "\"$(printf '\\011')\"");
  EXPECT_EQ(ShellWord("a\nb"), "'a\nb'");
  EXPECT_EQ(ShellWord(""), "''");
}

}  // namespace
}  // namespace quorix
