#include "base/fs/save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/fs/dirs.h"
#include "base/fs/path_error.h"
#include "base/fs/rewrite_file.h"
#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/kept_file.h"
#include "vosdk/config/testing/other_users.h"
#include "vosdk/config/testing/shared_files.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs::save_test {
namespace {

using quorix::IsOk;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::FileMode;
using vosdk::config::testing::ForeignFolder;
using vosdk::config::testing::KeptFile;
using vosdk::config::testing::KeptOf;
using vosdk::config::testing::LayOut;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::RunAs;
using vosdk::config::testing::SharedFileCase;
using vosdk::config::testing::SharedFileCases;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

TEST(AtomicWriteTest, ReplacesWithTheGivenModeAndLeavesNoTemporaryFile) {
  TempHome home;
  const std::string path = home.Path("f.yaml");
  WriteFile(path, "old content that is longer");
  ::chmod(path.c_str(), 0644);
  ASSERT_THAT(WriteFileAtomic(path, "new", 0600), IsOk());
  EXPECT_EQ(*ReadFile(path), "new");
  EXPECT_EQ(FileMode(path), 0600u);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(home.Dir())) ++entries;
  EXPECT_EQ(entries, 1u);
}

// A dotfiles checkout linked into place: the link stays, its target gets the content and
// keeps its mode, and the temporary file was made beside the target.
TEST(AtomicWriteTest, GoesThroughSymbolicLinks) {
  TempHome home;
  ASSERT_THAT(MakeDirs(home.Path("dotfiles/sub"), 0755), IsOk());
  ASSERT_THAT(MakeDirs(home.Path("conf"), 0755), IsOk());
  const std::string target = home.Path("dotfiles/sub/config.yaml");
  WriteFile(target, "old");
  ::chmod(target.c_str(), 0640);
  // A relative link to a relative link to the file.
  ASSERT_EQ(::symlink("../dotfiles/sub/config.yaml", home.Path("conf/mid").c_str()), 0);
  ASSERT_EQ(::symlink("conf/mid", home.Path("config.yaml").c_str()), 0);
  ASSERT_THAT(WriteFileAtomic(home.Path("config.yaml"), "new", 0640), IsOk());
  EXPECT_TRUE(std::filesystem::is_symlink(home.Path("config.yaml")));
  EXPECT_TRUE(std::filesystem::is_symlink(home.Path("conf/mid")));
  EXPECT_EQ(*ReadFile(target), "new");
  EXPECT_EQ(FileMode(target), 0640u);
  EXPECT_EQ(EntryNames(home.Path("dotfiles/sub")), std::set<std::string>{"config.yaml"});

  // A dangling link names the file to create.
  ASSERT_EQ(::symlink("dotfiles/new.yaml", home.Path("dangling").c_str()), 0);
  ASSERT_THAT(WriteFileAtomic(home.Path("dangling"), "made", 0600), IsOk());
  EXPECT_TRUE(std::filesystem::is_symlink(home.Path("dangling")));
  EXPECT_EQ(*ReadFile(home.Path("dotfiles/new.yaml")), "made");
}

// Temporary files left by writers that are gone (a dead pid, or a pid reused by a process
// that started after the file was written, such as this one) are removed by the next write;
// those of a live writer, and other files, are not: names of another file, and the user's
// own names that come near the form (of no writer, however old).
TEST(AtomicWriteTest, RemovesTheTemporaryFilesOfWritersThatAreGone) {
  TempHome home;
  const std::string path = home.Path("config.yaml");
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string own = std::to_string(::getpid());
  const std::string dead = "config.yaml.tmp-" + std::to_string(child) + "-0123456789abcdef";
  const std::string reused = "config.yaml.tmp-" + own + "-0000000000000000";
  const std::string live = "config.yaml.tmp-" + own + "-00c0ffee00c0ffee";
  const std::set<std::string> kept = {
      live,
      "config.yaml.tmp-x-1",
      "config.yaml.tmp-" + std::to_string(child) + "-0",
      "config.yaml.tmp-" + std::to_string(child) + "-notes",
      "config.yaml.tmp-" + std::to_string(child) + "-0123456789ABCDEF",
      "config.yaml.tmp-" + std::to_string(child) + "-0123456789abcdef.orig",
      "other.yaml.tmp-" + std::to_string(child) + "-0123456789abcdef"};
  for (const std::string& name : kept) WriteFile(home.Path(name), "token");
  WriteFile(home.Path(dead), "token");
  WriteFile(home.Path(reused), "token");
  // Written a day ago, long before this process started.
  const struct timeval old[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
  for (const std::string& name : kept) {
    if (name != live) ASSERT_EQ(::utimes(home.Path(name).c_str(), old), 0);
  }
  ASSERT_EQ(::utimes(home.Path(reused).c_str(), old), 0);

  ASSERT_THAT(WriteFileAtomic(path, "data", 0600), IsOk());
  EXPECT_EQ(*ReadFile(path), "data");
  std::set<std::string> expected = kept;
  expected.insert("config.yaml");
  EXPECT_EQ(EntryNames(home.Dir()), expected);
}

// Every write gets a temporary name of its own, 0600 before its mode is set.
TEST(AtomicWriteTest, UsesAPrivateTemporaryFileOfItsOwn) {
  TempHome home;
  std::vector<std::pair<std::string, unsigned>> seen;
  const SaveOptions options{.before_rename = [&](const std::string& temp, const std::string&) {
    struct stat st;
    ::stat(temp.c_str(), &st);
    seen.emplace_back(temp, st.st_mode & 07777);
  }};
  ::umask(0);
  ASSERT_THAT(WriteFileAtomic(home.Path("f"), "1", 0600, options), IsOk());
  ASSERT_THAT(WriteFileAtomic(home.Path("f"), "2", 0600, options), IsOk());
  ::umask(022);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].first, seen[1].first);
  EXPECT_THAT(seen[0].first, ::testing::MatchesRegex(".*/f\\.tmp-" + std::to_string(::getpid()) +
                                                     "-[0-9a-f]{16}"));
  EXPECT_EQ(seen[0].second, 0600u);
}

TEST(AtomicWriteTest, IntoAMissingDirectoryFails) {
  TempHome home;
  quorix::Status s = WriteFileAtomic(home.Path("no/dir/f"), "x", 0600);
  ASSERT_FALSE(s);
  EXPECT_TRUE(IsNotExist(s.error()));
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
    const std::set<std::string> names = EntryNames(dir);
    const KeptFile before = KeptOf(path);
    const std::string told = RewriteAs(c.writer, c.groups, path);
    EXPECT_EQ(KeptOf(path), before);
    EXPECT_EQ(EntryNames(dir), names);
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

// The owner's own file, read-only in the owner's own folder, is refused for a user who is
// not root, though a new file could be renamed over it: only a user who may write the file
// changes it. It keeps its content and its inode.
TEST(AtomicWriteTest, TheOwnersReadOnlyFileIsRefused) {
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

// Another user who may write the file writes it in place (it may not give a new file the
// owner's name), killed with the copy made: a member of the file's group, a writer through
// a group the file's ACL names. The copy is that user's, of the group it writes through
// with the set-group-ID bit (which tells a later writer the membership), and open for
// reading to exactly the users who may read the file: the owner, of no group the file
// names, reads it, and a user the file is closed to does not.
TEST(AtomicWriteTest, AnotherWritersCopyIsOpenToTheFilesReadersAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  if (::access("/usr/bin/setfacl", X_OK) != 0) GTEST_SKIP() << "setfacl is not installed";
  constexpr uid_t kOwner = 2000;
  constexpr gid_t kGroup = 2100;
  constexpr gid_t kAclGroup = 2300;
  struct Case {
    const char* what;
    uid_t writer;
    gid_t through;
    const char* acl;  // for setfacl -m, or none
    mode_t copy_mode;
  };
  const Case cases[] = {
      {"member of the file's group", 2001, kGroup, nullptr, 02640},
      {"writer through an ACL group", 3002, kAclGroup, "g:2300:rw", 02640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForeignFolder folder(kOwner, kGroup, 0777);
    ASSERT_FALSE(folder.dir.empty());
    const std::string path = folder.Place("config.yaml", "old\n", kOwner, kGroup, 0660);
    ASSERT_FALSE(path.empty());
    if (c.acl != nullptr) {
      ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
      const std::string set = std::string("/usr/bin/setfacl -m ") + c.acl + " " + path;
      if (std::system(set.c_str()) != 0) GTEST_SKIP() << "no ACLs here";
    }
    const std::string killed = RunAs(c.writer, {c.through}, [&]() -> std::string {
      const SaveOptions options{.before_rename = [](const std::string&, const std::string&) {
        ::kill(::getpid(), SIGKILL);
      }};
      quorix::Status s = WriteFileAtomic(path, "new, longer than the old\n", 0660, options);
      return s ? "saved" : s.error().Message();
    });
    ASSERT_EQ(killed, "<child ended: 9>");
    std::string copy;
    for (const std::string& name : EntryNames(folder.dir)) {
      if (name.starts_with("config.yaml.bak-")) copy = folder.dir + "/" + name;
    }
    ASSERT_FALSE(copy.empty()) << ::testing::PrintToString(EntryNames(folder.dir));
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.writer);
    EXPECT_EQ(st.st_gid, c.through);
    EXPECT_EQ(st.st_mode & 07777, c.copy_mode) << std::oct << st.st_mode;
    auto reads = [&](uid_t uid, std::vector<gid_t> groups) {
      return RunAs(uid, std::move(groups),
                   [&]() -> std::string { return ReadFile(copy).value_or("<unread>"); });
    };
    EXPECT_EQ(reads(kOwner, {}), "old\n");
    EXPECT_EQ(reads(c.writer, {c.through}), "old\n");
    EXPECT_EQ(reads(4000, {}), "<unread>");
    EXPECT_EQ(reads(4000, {kGroup}), "old\n");
  }
}

}  // namespace
}  // namespace quorix::fs::save_test
