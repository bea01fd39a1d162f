#include "cli/commands/tunnel/ssh_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"
#include "tests/buildtree/build_tree.h"
#include "tests/golden/golden_file.h"
#include "vosdk/config/testing/loose_modes.h"

namespace quorix::cli::tunnel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr char kExe[] = "/usr/local/bin/quorix";

std::string Block(std::string_view exe = kExe) {
  auto block = GeneratedBlock("quorix", exe);
  EXPECT_THAT(block, IsOk());
  return block ? *block : "";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string Testdata() { return testing::SourceTreePath(QUORIX_TUNNEL_TESTDATA); }

TEST(GeneratedBlockTest, IsTheSixLinesWithTheQuotedAbsolutePath) {
  EXPECT_EQ(Block("/opt/my tools/quorix"),
            "# BEGIN quorix-tunnel managed block (quorix tunnel ssh-config)\n"
            "Host *.tunnel.*.quorix.cloud\n"
            "    Port 443\n"
            "    ProxyCommand \"/opt/my tools/quorix\" tunnel connect --stdio %h:%p\n"
            "    ServerAliveInterval 30\n"
            "# END quorix-tunnel managed block\n");
}

TEST(GeneratedBlockTest, WritesThePathAsSSHAndTheShellReadIt) {
  const std::string cwd = fs::current_path().string();
  struct Case {
    std::string exe;
    std::string in_block;
  };
  for (const Case& c : std::vector<Case>{
           {"bin/../tools/./quorix", cwd + "/tools/quorix"},
           {"/opt//x/quorix", "/opt/x/quorix"},
           // ssh expands % tokens in ProxyCommand: a literal % is written twice.
           {"/opt/100%h/quorix", "/opt/100%%h/quorix"},
       }) {
    EXPECT_THAT(Block(c.exe), HasSubstr("ProxyCommand \"" + c.in_block + "\" tunnel")) << c.exe;
  }
}

TEST(GeneratedBlockTest, RefusesPathsTheQuotedWordCannotCarry) {
  for (const char* exe : {"/opt/a\"b/quorix", "/opt/$HOME/quorix", "/opt/a`id`/quorix",
                          "/opt/a\\b/quorix", "/opt/a\nHost */quorix", "/opt/a\rb/quorix"}) {
    EXPECT_THAT(GeneratedBlock("quorix", exe),
                IsErrorWithMessage(HasSubstr("cannot stand in an ssh_config ProxyCommand")))
        << exe;
  }
}

TEST(IsMarkerLineTest, TrimsUnicodeSpaceAndComparesExactly) {
  struct Case {
    std::string line;
    bool marker;
  };
  for (const Case& c : std::vector<Case>{
           {"# BEGIN quorix-tunnel managed block\n", true},
           {"  \t# BEGIN quorix-tunnel managed block (quorix tunnel ssh-config)\n", true},
           {"# BEGIN quorix-tunnel managed block\r\n", true},
           {"\u00a0\u3000# BEGIN quorix-tunnel managed block", true},
           {"# begin quorix-tunnel managed block\n", false},
           {"#BEGIN quorix-tunnel managed block\n", false},
           {"x # BEGIN quorix-tunnel managed block\n", false},
           {"# BEGIN quorix-tunnel managed\n", false},
       }) {
    EXPECT_EQ(IsMarkerLine(c.line, kBeginMarker), c.marker) << c.line;
  }
}

TEST(StripBlocksTest, RemovesEveryBlockAndKeepsTheRest) {
  const std::string b = Block();
  EXPECT_EQ(*StripBlocks("a\n" + b + "b\n" + b + "c"), "a\nb\nc");
  EXPECT_EQ(*StripBlocks(b), "");
  EXPECT_EQ(*StripBlocks("no newline at the end"), "no newline at the end");
}

TEST(StripBlocksTest, RefusesABrokenStructure) {
  const std::string begin = std::string(kBeginMarker) + "\n";
  const std::string end = std::string(kEndMarker) + "\n";
  struct Case {
    std::string content;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {begin + "x\n" + begin + end,
            "quorix begin marker found inside a managed block, please edit file manually"},
           {"x\n" + end,
            "quorix end marker found without a begin marker, please edit file manually"},
           {"x\n" + begin + "Host y\n", "quorix end marker not found, please edit file manually"},
       }) {
    EXPECT_THAT(StripBlocks(c.content), IsErrorWithMessage(c.error)) << c.content;
  }
}

// The block lands above the first Host or Match entry, below the options and Include
// lines that lead the file (which would otherwise belong to the block's Host), and an
// earlier block wherever it stood is gone.
TEST(RenderInstallTest, PlacesTheBlockBelowTheLeadingGlobalSection) {
  for (const char* name : {"ssh-global-include-old-block", "ssh-old-block-on-top", "ssh-hosts-only",
                           "ssh-globals-only-crlf", "ssh-empty"}) {
    const std::string input = ReadFile(fs::path(Testdata()) / (std::string(name) + ".in"));
    auto rendered = RenderInstall(input, Block());
    ASSERT_THAT(rendered, IsOk()) << name;
    EXPECT_EQ(*rendered, testing::Golden(Testdata(), std::string(name) + ".golden", *rendered))
        << name;
    // Installing again changes nothing.
    EXPECT_EQ(*RenderInstall(*rendered, Block()), *rendered) << name;
  }
}

class RunSSHConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "ssh-config-test-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    dir_ = root_ / ".ssh";
  }
  void TearDown() override { fs::remove_all(root_); }

  Status Run(SSHConfigOptions o = {}) {
    out_.str("");
    RunIO io;
    io.out = &out_;
    io.err = &err_;
    return RunSSHConfig(o, {.config_dir = [this]() -> Result<std::string> { return dir_.string(); },
                            .cli_name = "quorix",
                            .executable = kExe,
                            .io = io});
  }
  fs::path config() const { return dir_ / "config"; }
  static mode_t Mode(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
  }

  fs::path root_;
  fs::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(RunSSHConfigTest, CreatesThePrivateDirectoryAndFile) {
  ASSERT_THAT(Run(), IsOk());
  EXPECT_EQ(ReadFile(config()), Block());
  EXPECT_EQ(Mode(dir_), 0700u);
  EXPECT_EQ(Mode(config()), 0600u);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(RunSSHConfigTest, ARerunWritesNothing) {
  fs::create_directories(dir_);
  WriteFile(config(), "Host work\n    User ann\n");
  ASSERT_THAT(Run(), IsOk());
  EXPECT_EQ(ReadFile(config()), Block() + "Host work\n    User ann\n");
  struct stat before {};
  ::stat(config().c_str(), &before);
  ASSERT_THAT(Run(), IsOk());
  struct stat after {};
  ::stat(config().c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

// Every bit that lets others in is dropped by a write, the block's addition and its
// removal alike.
TEST_F(RunSSHConfigTest, ALooserModeBecomesPrivate) {
  fs::create_directories(dir_);
  for (mode_t mode : vosdk::config::testing::LooseModes()) {
    WriteFile(config(), "Host work\n");
    ::chmod(config().c_str(), mode);
    ASSERT_THAT(Run(), IsOk());
    EXPECT_EQ(Mode(config()), 0600u) << "added at " << std::oct << mode;
    ::chmod(config().c_str(), mode);
    ASSERT_THAT(Run({.remove = true}), IsOk());
    EXPECT_EQ(ReadFile(config()), "Host work\n");
    EXPECT_EQ(Mode(config()), 0600u) << "removed at " << std::oct << mode;
  }
}

TEST_F(RunSSHConfigTest, RemoveTakesOutExactlyTheBlock) {
  fs::create_directories(dir_);
  const std::string rest = "User ann\n\nHost work\n    Port 2222\n";
  WriteFile(config(), "User ann\n" + Block() + "\nHost work\n    Port 2222\n");
  ASSERT_THAT(Run({.remove = true}), IsOk());
  EXPECT_EQ(ReadFile(config()), rest);
}

TEST_F(RunSSHConfigTest, RemoveWithoutABlockOrFileTouchesNothing) {
  ASSERT_THAT(Run({.remove = true}), IsOk());
  EXPECT_FALSE(fs::exists(dir_));
  fs::create_directories(dir_);
  WriteFile(config(), "Host work\n");
  ::chmod(config().c_str(), 0644);
  ASSERT_THAT(Run({.remove = true}), IsOk());
  EXPECT_EQ(Mode(config()), 0644u);
  EXPECT_FALSE(fs::exists(dir_ / "config.lock"));
}

TEST_F(RunSSHConfigTest, PrintTouchesNoDirectory) {
  SSHConfigOptions o{.print_only = true};
  RunIO io;
  io.out = &out_;
  io.err = &err_;
  ASSERT_THAT(RunSSHConfig(o, {.config_dir = []() -> Result<std::string> {
                                 return Fail(Error("$HOME is not defined"));
                               },
                               .cli_name = "quorix",
                               .executable = kExe,
                               .io = io}),
              IsOk());
  EXPECT_EQ(out_.str(), Block());
}

TEST_F(RunSSHConfigTest, ALinkedConfigIsWrittenThroughToItsTarget) {
  fs::create_directories(dir_);
  const fs::path target = root_ / "dotfiles-ssh-config";
  WriteFile(target, "Host work\n");
  fs::create_symlink(target, config());
  ASSERT_THAT(Run(), IsOk());
  EXPECT_TRUE(fs::is_symlink(config()));
  EXPECT_EQ(ReadFile(target), Block() + "Host work\n");
}

TEST_F(RunSSHConfigTest, FailuresLeaveTheFileAsItWas) {
  fs::create_directories(dir_);
  const std::string broken = std::string(kBeginMarker) + "\nHost x\n";
  WriteFile(config(), broken);
  EXPECT_THAT(Run(), IsErrorWithMessage("quorix end marker not found, please edit file manually"));
  EXPECT_THAT(Run({.remove = true}),
              IsErrorWithMessage("quorix end marker not found, please edit file manually"));
  EXPECT_EQ(ReadFile(config()), broken);
}

TEST_F(RunSSHConfigTest, FileSystemFailuresAreInternalErrors) {
  // `config` is a directory: it cannot be read.
  fs::create_directories(config());
  Status s = Run();
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(s, IsErrorWithMessage(HasSubstr("cannot read " + config().string() + ": ")));
  fs::remove_all(dir_);
  // The directory's place is taken by a file: it cannot be made.
  WriteFile(dir_, "not a directory");
  s = Run();
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(s, IsErrorWithMessage(HasSubstr("cannot ")));
}

}  // namespace
}  // namespace quorix::cli::tunnel
