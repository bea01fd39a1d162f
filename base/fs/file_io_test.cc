#include "base/fs/file_io.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "base/error_matchers.h"
#include "base/fs/rewrite_file.h"
#include "vosdk/config/testing/kept_file.h"
#include "vosdk/config/testing/shared_files.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using vosdk::config::testing::FileMode;
using vosdk::config::testing::KeptFile;
using vosdk::config::testing::KeptOf;
using vosdk::config::testing::LayOut;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::SharedFileCase;
using vosdk::config::testing::SharedFileCases;
using vosdk::config::testing::TempHome;

TEST(FileIoTest, AMissingFileIsNotExist) {
  TempHome home;
  const std::string path = home.Path("nope");
  quorix::Result<std::string> r = ReadWholeFile(path, kConfigFile);
  ASSERT_FALSE(r);
  EXPECT_TRUE(IsNotExist(r.error()));
  EXPECT_THAT(r, IsErrorWithMessage("open " + path + ": no such file or directory"));
  // Nothing to refuse before a rewrite makes it.
  EXPECT_THAT(CheckFileFits(path, kConfigFile), IsOk());
}

// A small kind, so that the bound is reached with a few bytes.
constexpr FileKind kTiny{"tiny file", 16};

// What stands where a small regular file belongs: each is refused by the check and by the
// read, which neither blocks (the FIFO has no writer) nor reads past the bound.
TEST(FileIoTest, WhatIsNoFileOfItsKindIsRefused) {
  TempHome home;
  const std::string fifo = home.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = home.Path("sparse");
  {
    // Far past any bound, yet it takes no room on disk.
    std::ofstream(sparse).close();
    std::filesystem::resize_file(sparse, std::uintmax_t{8} << 30);
  }
  const std::string over = home.Path("over");
  vosdk::config::testing::WriteFile(over, std::string(17, 'x'));
  const std::string link = home.Path("link");
  std::filesystem::create_symlink("/dev/zero", link);
  struct Case {
    std::string path;
    FileKind kind;
    std::string message;
  };
  const Case cases[] = {
      {home.Dir(), kTiny, "read " + home.Dir() + ": not a regular file but a directory"},
      {"/dev/zero", kTiny, "read /dev/zero: not a regular file but a character device"},
      {link, kTiny, "read " + link + ": not a regular file but a character device"},
      {fifo, kTiny, "read " + fifo + ": not a regular file but a FIFO"},
      {over, kTiny, "read " + over + ": larger than 16 bytes, the most a tiny file may hold"},
      {sparse, kConfigFile,
       "read " + sparse + ": larger than 16 MiB, the most a configuration file may hold"},
      {sparse, kStateFile,
       "read " + sparse + ": larger than 64 KiB, the most a state file may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    quorix::Status checked = CheckFileFits(c.path, c.kind);
    ASSERT_FALSE(checked);
    EXPECT_TRUE(checked.error().Is<UnfitFileError>());
    EXPECT_EQ(checked.error().Message(), c.message);
    quorix::Result<std::string> read = ReadWholeFile(c.path, c.kind);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().Is<UnfitFileError>());
    EXPECT_EQ(read.error().Message(), c.message);
  }
}

TEST(FileIoTest, AFileAtItsBoundIsReadWhole) {
  TempHome home;
  const std::string path = home.Path("full");
  vosdk::config::testing::WriteFile(path, std::string(16, 'x'));
  EXPECT_THAT(CheckFileFits(path, kTiny), IsOk());
  EXPECT_EQ(ReadWholeFile(path, kTiny).value_or("<failed>"), std::string(16, 'x'));
}

// A kind that takes any file reads a pipe to its end, and stops one byte past the bound
// of one that does not end.
TEST(FileIoTest, AKindOfAnyFileReadsAPipeUpToItsBound) {
  constexpr FileKind kAnyTiny{"tiny text", 16, /*any_file=*/true};
  TempHome home;
  const std::string fifo = home.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo) << "from a pipe"; });
  EXPECT_EQ(ReadWholeFile(fifo, kAnyTiny).value_or("<failed>"), "from a pipe");
  writer.join();

  quorix::Result<std::string> zero = ReadWholeFile("/dev/zero", kAnyTiny);
  ASSERT_FALSE(zero);
  EXPECT_TRUE(zero.error().Is<UnfitFileError>());
  EXPECT_EQ(zero.error().Message(),
            "read /dev/zero: larger than 16 bytes, the most a tiny text may hold");
}

TEST(FileIoTest, AtomicWriteReplacesWithTheGivenModeAndLeavesNoTemporaryFile) {
  TempHome home;
  const std::string path = home.Path("f.yaml");
  vosdk::config::testing::WriteFile(path, "old content that is longer");
  ::chmod(path.c_str(), 0644);
  ASSERT_THAT(WriteFileAtomic(path, "new", 0600), IsOk());
  EXPECT_EQ(*ReadFile(path), "new");
  EXPECT_EQ(FileMode(path), 0600u);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(home.Dir())) ++entries;
  EXPECT_EQ(entries, 1u);
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// A dotfiles checkout linked into place: the link stays, its target gets the content and
// keeps its mode, and the temporary file was made beside the target.
TEST(FileIoTest, AtomicWriteGoesThroughSymbolicLinks) {
  TempHome home;
  ASSERT_THAT(MakeDirs(home.Path("dotfiles/sub"), 0755), IsOk());
  ASSERT_THAT(MakeDirs(home.Path("conf"), 0755), IsOk());
  const std::string target = home.Path("dotfiles/sub/config.yaml");
  vosdk::config::testing::WriteFile(target, "old");
  ::chmod(target.c_str(), 0640);
  // A relative link to a relative link to the file.
  ASSERT_EQ(::symlink("../dotfiles/sub/config.yaml", home.Path("conf/mid").c_str()), 0);
  ASSERT_EQ(::symlink("conf/mid", home.Path("config.yaml").c_str()), 0);
  ASSERT_THAT(WriteFileAtomic(home.Path("config.yaml"), "new", 0640), IsOk());
  EXPECT_TRUE(std::filesystem::is_symlink(home.Path("config.yaml")));
  EXPECT_TRUE(std::filesystem::is_symlink(home.Path("conf/mid")));
  EXPECT_EQ(*ReadFile(target), "new");
  EXPECT_EQ(FileMode(target), 0640u);
  EXPECT_EQ(Entries(home.Path("dotfiles/sub")), std::set<std::string>{"config.yaml"});

  // A dangling link names the file to create.
  ASSERT_EQ(::symlink("dotfiles/new.yaml", home.Path("dangling").c_str()), 0);
  ASSERT_THAT(WriteFileAtomic(home.Path("dangling"), "made", 0600), IsOk());
  EXPECT_TRUE(std::filesystem::is_symlink(home.Path("dangling")));
  EXPECT_EQ(*ReadFile(home.Path("dotfiles/new.yaml")), "made");
}

// Temporary files left by writers that are gone (a dead pid, or a pid reused by a process
// that started after the file was written, such as this one) are removed by the next write;
// those of a live writer, and other files, are not.
TEST(FileIoTest, AtomicWriteRemovesTheTemporaryFilesOfWritersThatAreGone) {
  TempHome home;
  const std::string path = home.Path("config.yaml");
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string own = std::to_string(::getpid());
  const std::string dead = "config.yaml.tmp-" + std::to_string(child) + "-0";
  const std::string reused = "config.yaml.tmp-" + own + "-0";  // the old counter names
  const std::string live = "config.yaml.tmp-" + own + "-00c0ffee00c0ffee";
  for (const std::string& name : {dead, reused, live, std::string("config.yaml.tmp-x-1"),
                                  std::string("other.yaml.tmp-" + std::to_string(child) + "-0")}) {
    vosdk::config::testing::WriteFile(home.Path(name), "token");
  }
  // Written a day ago, long before this process started.
  const struct timeval old[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
  ASSERT_EQ(::utimes(home.Path(reused).c_str(), old), 0);

  ASSERT_THAT(WriteFileAtomic(path, "data", 0600), IsOk());
  EXPECT_EQ(*ReadFile(path), "data");
  EXPECT_EQ(Entries(home.Dir()),
            (std::set<std::string>{"config.yaml", live, "config.yaml.tmp-x-1",
                                   "other.yaml.tmp-" + std::to_string(child) + "-0"}));
}

// Every write gets a temporary name of its own, 0600 before its mode is set.
TEST(FileIoTest, AtomicWriteUsesAPrivateTemporaryFileOfItsOwn) {
  TempHome home;
  static std::vector<std::pair<std::string, unsigned>> seen;
  seen.clear();
  SetBeforeRenameHookForTesting([](const std::string& temp, const std::string&) {
    struct stat st;
    ::stat(temp.c_str(), &st);
    seen.emplace_back(temp, st.st_mode & 07777);
  });
  ::umask(0);
  ASSERT_THAT(WriteFileAtomic(home.Path("f"), "1", 0600), IsOk());
  ASSERT_THAT(WriteFileAtomic(home.Path("f"), "2", 0600), IsOk());
  SetBeforeRenameHookForTesting(nullptr);
  ::umask(022);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].first, seen[1].first);
  EXPECT_THAT(seen[0].first, ::testing::MatchesRegex(".*/f\\.tmp-" + std::to_string(::getpid()) +
                                                     "-[0-9a-f]{16}"));
  EXPECT_EQ(seen[0].second, 0600u);
}

TEST(FileIoTest, AtomicWriteIntoAMissingDirectoryFails) {
  TempHome home;
  quorix::Status s = WriteFileAtomic(home.Path("no/dir/f"), "x", 0600);
  ASSERT_FALSE(s);
  EXPECT_TRUE(IsNotExist(s.error()));
}

TEST(FileIoTest, MakeDirsCreatesParentsWithTheMode) {
  TempHome home;
  ::umask(022);
  ASSERT_THAT(MakeDirs(home.Path("a/b/c"), 0750), IsOk());
  EXPECT_EQ(FileMode(home.Path("a/b/c")), 0750u);
  EXPECT_EQ(FileMode(home.Path("a")), 0750u);
  ASSERT_THAT(MakeDirs(home.Path("a/b/c"), 0750), IsOk());
  vosdk::config::testing::WriteFile(home.Path("file"), "");
  EXPECT_THAT(MakeDirs(home.Path("file"), 0750),
              IsErrorWithMessage("mkdir " + home.Path("file") + ": not a directory"));
}

TEST(FileIoTest, DirName) {
  EXPECT_EQ(DirName("/a/b/c"), "/a/b");
  EXPECT_EQ(DirName("/a"), "/");
  EXPECT_EQ(DirName("a"), ".");
  EXPECT_EQ(DirName("a//b"), "a");
}

// Runs `body` in a child process as `uid` with the groups `groups` (root itself for 0);
// the text `body` returns, passed back through a pipe ("" for success).
std::string RunAs(uid_t uid, std::vector<gid_t> groups, const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return "<pipe>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    if (uid != 0 && (::setgroups(groups.size(), groups.data()) != 0 ||
                     ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)) {
      ::_exit(100);
    }
    const std::string told = body();
    (void)!::write(ends[1], told.data(), told.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string told;
  char buffer[512];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<child ended: " + std::to_string(status) + ">";
  return told;
}

Change Appending(std::string line) {
  return [line](const std::optional<std::string>& current)
             -> quorix::Result<std::optional<std::string>> { return current.value_or("") + line; };
}

std::string RewriteAs(uid_t uid, std::vector<gid_t> groups, const std::string& path) {
  return RunAs(uid, std::move(groups), [&] {
    quorix::Status s = RewriteFile(path, Appending("new\n"));
    return s ? std::string() : s.error().Message();
  });
}

// A folder of root's that every user may enter, in the machine's /tmp (a test's own
// temporary folder is closed to other users), with a folder `d` in it for each case.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    std::string pattern = "/tmp/quorix-save-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    ::chmod(base_.c_str(), 0755);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!base_.empty()) std::filesystem::remove_all(base_, ignored);
  }
  std::string base_;
};

// Each save is the old file with new content: owner, group, mode, ACL, attributes and
// links as they were, both names of a linked file seeing it; or, for a user who may not
// write the file, whoever may write its folder, a refusal with nothing changed. By the
// owner, by root and by another user in a group folder, a sticky one among them; nothing
// stays beside the file.
TEST_F(SaveTest, ASaveKeepsTheFileOrIsRefused) {
  const std::vector<SharedFileCase> cases = SharedFileCases();
  for (const SharedFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = base_ + "/" + std::to_string(&c - cases.data());
    if (!LayOut(c, dir, "config.yaml", "old\n")) continue;
    const std::string path = dir + "/config.yaml";
    const std::set<std::string> names = vosdk::config::testing::EntryNames(dir);
    const KeptFile before = KeptOf(path);
    const std::string told = RewriteAs(c.writer, c.groups, path);
    EXPECT_EQ(KeptOf(path), before);
    EXPECT_EQ(vosdk::config::testing::EntryNames(dir), names);
    if (c.written) {
      EXPECT_EQ(told, "");
      EXPECT_EQ(ReadFile(path), "old\nnew\n");
      if (c.linked) EXPECT_EQ(ReadFile(path + ".other"), "old\nnew\n");
    } else {
      EXPECT_EQ(told, "open " + path + ": permission denied");
      EXPECT_EQ(ReadFile(path), "old\n");
    }
  }
}

// A write in place killed while the file is torn (the new content written, the old one's
// tail not yet cut) leaves the copy of the old content beside it. The next writer refuses,
// naming both, and changes nothing; once the user has put the copy back, writes go on. A
// copy that holds what the file holds (a writer killed before it touched the file) is
// removed and the write goes on.
TEST(FileIoTest, AWriteInPlaceCutShortLeavesItsCopyAndStopsTheNextWriter) {
  TempHome home;
  const std::string path = home.Path("config.yaml");
  const std::string old_text = "profiles:\n    a:\n        endpoint: api.a.test\n";
  vosdk::config::testing::WriteFile(path, old_text);
  // Linked: the write is made in place.
  ASSERT_EQ(::link(path.c_str(), home.Path("other.yaml").c_str()), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    SetBeforeRenameHookForTesting(
        [](const std::string&, const std::string&) { ::kill(::getpid(), SIGKILL); });
    (void)RewriteFile(
        path, [](const std::optional<std::string>&) -> quorix::Result<std::optional<std::string>> {
          return "x: 1\n";
        });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::string torn = *ReadFile(path);
  EXPECT_NE(torn, old_text);
  std::string copy;
  for (const std::string& name : vosdk::config::testing::EntryNames(home.Dir())) {
    if (name.starts_with("config.yaml.bak-" + std::to_string(child) + "-")) copy = home.Path(name);
  }
  ASSERT_FALSE(copy.empty()) << ::testing::PrintToString(
      vosdk::config::testing::EntryNames(home.Dir()));
  EXPECT_EQ(ReadFile(copy), old_text);

  for (int attempt = 0; attempt < 2; ++attempt) {
    quorix::Status s = RewriteFile(path, Appending("new\n"));
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.error().Is<InterruptedWriteError>());
    EXPECT_EQ(s.error().Message(),
              "write " + path +
                  ": an earlier write of the file was cut short and may have left "
                  "it incomplete; its content before that write is kept in " +
                  copy + ": put that copy back in its place or remove it");
    EXPECT_EQ(ReadFile(path), torn);
  }
  EXPECT_FALSE(WriteFileAtomic(path, "y\n", 0600));

  // Put back as cp would (the file stays linked): the copy now holds what the file holds.
  vosdk::config::testing::WriteFile(path, old_text);
  ASSERT_THAT(RewriteFile(path, Appending("new\n")), IsOk());
  EXPECT_EQ(ReadFile(home.Path("other.yaml")), old_text + "new\n");
  EXPECT_EQ(vosdk::config::testing::EntryNames(home.Dir()),
            (std::set<std::string>{"config.yaml", "other.yaml"}));
}

// An open folder of the machine's /tmp owned by `uid`:`gid` with `mode`, removed with it (a
// test's own temporary folder is closed to other users).
struct ForeignFolder {
  ForeignFolder(uid_t uid, gid_t gid, mode_t mode) {
    base = "/tmp/quorix-saves-XXXXXX";
    if (::mkdtemp(base.data()) == nullptr || ::chmod(base.c_str(), 0755) != 0) base.clear();
    dir = base + "/d";
    if (::mkdir(dir.c_str(), mode) != 0 || ::chown(dir.c_str(), uid, gid) != 0 ||
        ::chmod(dir.c_str(), mode) != 0) {
      dir.clear();
    }
  }
  ~ForeignFolder() {
    if (!base.empty()) std::filesystem::remove_all(base);
  }
  // Makes `name` in the folder holding `text`, of `uid`:`gid` with `mode`; its path, or ""
  // when it could not be made so.
  std::string Place(const std::string& name, const std::string& text, uid_t uid, gid_t gid,
                    mode_t mode) const {
    const std::string path = dir + "/" + name;
    vosdk::config::testing::WriteFile(path, text);
    if (::chown(path.c_str(), uid, gid) != 0 || ::chmod(path.c_str(), mode) != 0) return "";
    return path;
  }
  std::string base;
  std::string dir;
};

// The owner's own file, read-only in the owner's own folder, is refused for a user who is
// not root, though a new file could be renamed over it: only a user who may write the file
// changes it. It keeps its content and its inode.
TEST(FileIoTest, TheOwnersReadOnlyFileIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  constexpr uid_t kUser = 65534;
  ForeignFolder folder(kUser, kUser, 0755);
  ASSERT_FALSE(folder.dir.empty());
  const std::string path = folder.Place("config.yaml", "old\n", kUser, kUser, 0444);
  ASSERT_FALSE(path.empty());
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::string report = RunAs(kUser, {}, [&]() -> std::string {
    quorix::Status s = WriteFileAtomic(path, "new\n", 0444);
    if (s) return "written";
    return s.error().Message();
  });
  EXPECT_EQ(report, "open " + path + ": permission denied");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(path), "old\n");
}

// A member of the file's group writes it in place (it may not give a new file the owner's
// name): the copy is that user's, open to the file's group only where it is the copy's
// group too, never to a group or to others the file is closed to.
std::string copy_seen;

TEST(FileIoTest, AGroupMembersCopyIsOpenToNoOneTheFileIsClosedTo) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  constexpr uid_t kOwner = 2000;
  constexpr gid_t kGroup = 2100;
  constexpr uid_t kMember = 2001;
  ForeignFolder folder(kOwner, kGroup, 0770);
  ASSERT_FALSE(folder.dir.empty());
  const std::string path = folder.Place("config.yaml", "old\n", kOwner, kGroup, 0660);
  ASSERT_FALSE(path.empty());
  const std::string report = RunAs(kMember, {kGroup}, [&]() -> std::string {
    SetBeforeRenameHookForTesting([](const std::string& copy, const std::string&) {
      struct stat st {};
      ::stat(copy.c_str(), &st);
      copy_seen = std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
                  std::to_string(st.st_mode & 07777);
    });
    quorix::Status s = WriteFileAtomic(path, "new\n", 0660);
    if (!s) return s.error().Message();
    return copy_seen;
  });
  EXPECT_EQ(report,
            std::to_string(kMember) + ":" + std::to_string(kGroup) + " " + std::to_string(0640));
  EXPECT_EQ(ReadFile(path), "new\n");
  EXPECT_EQ(vosdk::config::testing::EntryNames(folder.dir), std::set<std::string>{"config.yaml"});
}

// In a folder open to all (sticky), another user puts a file named as a copy beside the
// owner's file: it is no copy of the file. Writes go on and it is left as it is.
TEST(FileIoTest, AnotherUsersFileNamedAsACopyIsIgnored) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  constexpr uid_t kOwner = 2000;
  constexpr uid_t kOther = 2001;
  ForeignFolder folder(0, 0, 01777);
  ASSERT_FALSE(folder.dir.empty());
  const std::string path = folder.Place("config.yaml", "old\n", kOwner, kOwner, 0600);
  // Named as writers whose pids no process can have (above any pid_max) left them.
  const std::string planted =
      folder.Place("config.yaml.bak-4194305-0000000000000000", "theirs\n", kOther, kOther, 0644);
  // And one of the owner's that is a second name of another file.
  const std::string elsewhere = folder.Place("elsewhere", "linked\n", kOwner, kOwner, 0600);
  const std::string linked = path + ".bak-4194306-0000000000000000";
  ASSERT_FALSE(path.empty() || planted.empty() || elsewhere.empty());
  ASSERT_EQ(::link(elsewhere.c_str(), linked.c_str()), 0);
  const std::string report = RunAs(kOwner, {}, [&]() -> std::string {
    if (quorix::Status s = CheckInterruptedWrites(path); !s) return s.error().Message();
    quorix::Status s = WriteFileAtomic(path, "new\n", 0600);
    return s ? "" : s.error().Message();
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(ReadFile(path), "new\n");
  EXPECT_EQ(ReadFile(planted), "theirs\n");
  EXPECT_EQ(ReadFile(linked), "linked\n");
}

}  // namespace
}  // namespace quorix::fs
