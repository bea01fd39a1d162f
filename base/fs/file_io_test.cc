#include "base/fs/file_io.h"

#include <fcntl.h>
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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "base/error_matchers.h"
#include "base/fs/path_error.h"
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
                  copy + ": put that copy back in its place (cp -- " + copy + " " + path +
                  " && rm -- " + copy + ") or remove it");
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
            std::to_string(kMember) + ":" + std::to_string(kGroup) + " " + std::to_string(02640));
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

// A killed write in place of `path` as `uid` (of `groups`), killed with the file torn;
// the copy it left, or "" when there is none.
std::string CopyOfAKilledWrite(uid_t uid, std::vector<gid_t> groups, const std::string& path,
                               const std::string& text) {
  const std::string report = RunAs(uid, std::move(groups), [&]() -> std::string {
    SetBeforeRenameHookForTesting(
        [](const std::string&, const std::string&) { ::kill(::getpid(), SIGKILL); });
    quorix::Status s = WriteFileAtomic(path, text, 0600);
    return s ? "written" : s.error().Message();
  });
  if (report.find("<child ended: 9>") == std::string::npos) return "";
  const std::string dir = DirName(path);
  for (const std::string& name : vosdk::config::testing::EntryNames(dir)) {
    if (name.find(".bak-") != std::string::npos) return dir + "/" + name;
  }
  return "";
}

// The restore a message advises: the words between "(" and ")" after "back in its place".
std::string AdvisedRestore(const std::string& message) {
  const std::string from = "back in its place (";
  const size_t start = message.find(from);
  if (start == std::string::npos) return "";
  const size_t end = message.rfind(")");
  return message.substr(start + from.size(), end - start - from.size());
}

// A member of the file's group, who may write it, is killed writing it in place (in a
// shared folder whose group new files take, and with no account record that names the
// member): its copy counts for everyone. Root, the owner and the member are each told of
// it, and a read error of the torn file names it.
TEST(FileIoTest, AGroupMembersKilledWriteIsNamedToEveryone) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  constexpr uid_t kOwner = 2000;
  constexpr gid_t kGroup = 2100;
  constexpr uid_t kMember = 2001;
  ForeignFolder folder(kOwner, kGroup, 02775);
  ASSERT_FALSE(folder.dir.empty());
  const std::string old_text = "profiles:\n    a:\n        endpoint: api.a.test\n";
  const std::string path = folder.Place("config.yaml", old_text, kOwner, kGroup, 0664);
  ASSERT_FALSE(path.empty());
  const std::string copy = CopyOfAKilledWrite(kMember, {kGroup}, path, "x: 1\n");
  ASSERT_FALSE(copy.empty()) << ::testing::PrintToString(
      vosdk::config::testing::EntryNames(folder.dir));
  EXPECT_EQ(ReadFile(copy), old_text);
  EXPECT_NE(ReadFile(path), old_text);
  const std::string advice = "(cp -- " + copy + " " + path + " && rm -- " + copy + ")";
  struct Reader {
    uid_t uid;
    std::vector<gid_t> groups;
  };
  for (const Reader& reader :
       {Reader{0, {}}, Reader{kOwner, {kGroup}}, Reader{kMember, {kGroup}}}) {
    SCOPED_TRACE(reader.uid);
    const std::string report = RunAs(reader.uid, reader.groups, [&]() -> std::string {
      quorix::Status s = CheckInterruptedWrites(path);
      if (s) return "not named";
      if (!s.error().Is<InterruptedWriteError>()) return "not of its kind";
      return s.error().Message() + "\n" +
             WithLeftCopy(path, quorix::Error("invalid multiline plain key")).Message();
    });
    EXPECT_THAT(report, ::testing::HasSubstr("kept in " + copy +
                                             ": put that copy back in its "
                                             "place " +
                                             advice + " or remove it"));
    EXPECT_THAT(report, ::testing::HasSubstr(
                            "invalid multiline plain key; an earlier write of " + path +
                            " was cut short, and its content before that write is kept in " + copy +
                            ": if the file is incomplete, put that copy back in its "
                            "place " +
                            advice + ", otherwise remove the copy"));
  }
  EXPECT_EQ(ReadFile(copy), old_text);
}

// Files named as copies that users put beside the file in a folder open to them (one whose
// group new files take): one counts as a copy only where its owner could write the file,
// by the file's mode or ACL. A user outside the file's group cannot pass for a member: the
// set-group-ID bit it gives its file, as a member's copy has it, is not kept.
TEST(FileIoTest, AFileNamedAsACopyCountsOnlyWhereItsOwnerCouldWriteTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  constexpr uid_t kOwner = 2000;
  constexpr gid_t kGroup = 2100;
  constexpr uid_t kMember = 2001;
  constexpr uid_t kOutsider = 2002;
  struct Case {
    const char* name;
    mode_t file_mode;
    bool acl_names_the_outsider;  // user:2002:rw-
    uid_t planter;
    std::vector<gid_t> groups;
    bool counts;
  };
  const Case cases[] = {
      {"a member, the group may write", 0664, false, kMember, {kGroup}, true},
      {"a member, the group may not write", 0644, false, kMember, {kGroup}, false},
      {"an outsider, passing for a member", 0664, false, kOutsider, {}, false},
      {"an outsider the ACL lets write", 0644, true, kOutsider, {}, true},
      {"an outsider, the others may write", 0666, false, kOutsider, {}, true},
      {"the owner", 0600, false, kOwner, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForeignFolder folder(kOwner, kGroup, 02777);
    ASSERT_FALSE(folder.dir.empty());
    const std::string path = folder.Place("config.yaml", "old\n", kOwner, kGroup, c.file_mode);
    ASSERT_FALSE(path.empty());
    if (c.acl_names_the_outsider) {
      const std::string acl = "u::rw-,u:" + std::to_string(kOutsider) + ":rw-,g::r--,m::rw-,o::r--";
      if (std::system(("setfacl -m '" + acl + "' " + path).c_str()) != 0) {
        GTEST_SKIP() << "no ACLs here";
      }
    }
    // Named as a writer whose pid no process can have (above any pid_max) left it.
    const std::string planted = folder.dir + "/config.yaml.bak-4194305-0000000000000000";
    const std::string made = RunAs(c.planter, c.groups, [&]() -> std::string {
      const int fd = ::open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 || ::write(fd, "planted\n", 8) != 8 || ::fchmod(fd, 02640) != 0) return "made";
      ::close(fd);
      return "";
    });
    ASSERT_EQ(made, "");
    // Told the same whoever looks.
    for (const uid_t reader : {uid_t{0}, kOwner}) {
      const std::string report = RunAs(reader, {}, [&]() -> std::string {
        quorix::Status s = CheckInterruptedWrites(path);
        if (s) return "ignored";
        return s.error().Is<InterruptedWriteError>() &&
                       s.error().As<InterruptedWriteError>()->copy == planted
                   ? "counted"
                   : s.error().Message();
      });
      EXPECT_EQ(report, c.counts ? "counted" : "ignored") << reader;
    }
    EXPECT_EQ(ReadFile(planted), "planted\n");
    EXPECT_EQ(ReadFile(path), "old\n");
  }
}

// The advised restore, run through the shell, writes the copy's content into the file
// itself: both names of a linked file read it, the file keeps its inode and mode, and the
// copy is gone. The folder's name needs quoting.
TEST(FileIoTest, TheAdvisedRestoreKeepsEveryNameOfTheFile) {
  TempHome home;
  const std::string dir = home.Path("dot files 'x' $HOME");
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/config.yaml";
  const std::string old_text = "profiles:\n    a:\n        endpoint: api.a.test\n";
  vosdk::config::testing::WriteFile(path, old_text);
  ::chmod(path.c_str(), 0640);
  const std::string other = home.Path("other.yaml");
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::string copy = CopyOfAKilledWrite(0, {}, path, "x: 1\n");
  ASSERT_FALSE(copy.empty());
  ASSERT_NE(ReadFile(other), old_text);

  const std::string message =
      WithLeftCopy(path, quorix::Error("invalid multiline plain key")).Message();
  const std::string restore = AdvisedRestore(message);
  ASSERT_FALSE(restore.empty()) << message;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", restore.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << restore;
  EXPECT_EQ(ReadFile(path), old_text);
  EXPECT_EQ(ReadFile(other), old_text);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_THAT(CheckInterruptedWrites(path), IsOk());
  EXPECT_THAT(WriteFileAtomic(other, "y: 2\n", 0600), IsOk());
}

}  // namespace
}  // namespace quorix::fs
