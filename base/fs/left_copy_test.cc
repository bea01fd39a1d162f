#include "base/fs/left_copy.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/fs/dirs.h"
#include "base/fs/rewrite_file.h"
#include "base/fs/save.h"
#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/other_users.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs::left_copy_test {
namespace {

using quorix::IsOk;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::ForeignFolder;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::RunAs;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// Users without account records: the file's owner, a member of its group, the group, and
// a user outside it.
constexpr uid_t kOwner = 2000;
constexpr uid_t kMember = 2001;
constexpr uid_t kOutsider = 2002;
constexpr gid_t kGroup = 2100;

constexpr char kOldText[] = "profiles:\n    a:\n        endpoint: api.a.test\n";

// A save that kills its process where it stops before the rename: in a write in place,
// with the file torn.
SaveOptions KilledAtTheCut() {
  return {
      .before_rename = [](const std::string&, const std::string&) { ::kill(::getpid(), SIGKILL); }};
}

Change Appending(std::string line) {
  return [line](const std::optional<std::string>& current)
             -> quorix::Result<std::optional<std::string>> { return current.value_or("") + line; };
}

// A write in place killed while the file is torn (the new content written, the old one's
// tail not yet cut) leaves the copy of the old content beside it. The next writer refuses,
// naming both, and changes nothing; once the user has put the copy back, writes go on. A
// copy that holds what the file holds (a writer killed before it touched the file) is
// removed and the write goes on.
TEST(LeftCopyTest, AWriteInPlaceCutShortLeavesItsCopyAndStopsTheNextWriter) {
  TempHome home;
  const std::string path = home.Path("config.yaml");
  WriteFile(path, kOldText);
  // Linked: the write is made in place.
  ASSERT_EQ(::link(path.c_str(), home.Path("other.yaml").c_str()), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    RewriteOptions options;
    options.save = KilledAtTheCut();
    (void)RewriteFile(
        path,
        [](const std::optional<std::string>&) -> quorix::Result<std::optional<std::string>> {
          return "x: 1\n";
        },
        options);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::string torn = *ReadFile(path);
  EXPECT_NE(torn, kOldText);
  std::string copy;
  for (const std::string& name : EntryNames(home.Dir())) {
    if (name.starts_with("config.yaml.bak-" + std::to_string(child) + "-")) copy = home.Path(name);
  }
  ASSERT_FALSE(copy.empty()) << ::testing::PrintToString(EntryNames(home.Dir()));
  EXPECT_EQ(ReadFile(copy), kOldText);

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
  WriteFile(path, kOldText);
  ASSERT_THAT(RewriteFile(path, Appending("new\n")), IsOk());
  EXPECT_EQ(ReadFile(home.Path("other.yaml")), std::string(kOldText) + "new\n");
  EXPECT_EQ(EntryNames(home.Dir()), (std::set<std::string>{"config.yaml", "other.yaml"}));
}

// In a folder open to all (sticky), another user puts a file named as a copy beside the
// owner's file: it is no copy of the file. Writes go on and it is left as it is.
TEST(LeftCopyTest, AnotherUsersFileNamedAsACopyIsIgnored) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  constexpr uid_t kOther = kMember;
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
    quorix::Status s = WriteFileAtomic(path, text, 0600, KilledAtTheCut());
    return s ? "written" : s.error().Message();
  });
  if (report.find("<child ended: 9>") == std::string::npos) return "";
  const std::string dir = DirName(path);
  for (const std::string& name : EntryNames(dir)) {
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
TEST(LeftCopyTest, AGroupMembersKilledWriteIsNamedToEveryone) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  ForeignFolder folder(kOwner, kGroup, 02775);
  ASSERT_FALSE(folder.dir.empty());
  const std::string path = folder.Place("config.yaml", kOldText, kOwner, kGroup, 0664);
  ASSERT_FALSE(path.empty());
  const std::string copy = CopyOfAKilledWrite(kMember, {kGroup}, path, "x: 1\n");
  ASSERT_FALSE(copy.empty()) << ::testing::PrintToString(EntryNames(folder.dir));
  EXPECT_EQ(ReadFile(copy), kOldText);
  EXPECT_NE(ReadFile(path), kOldText);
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
  EXPECT_EQ(ReadFile(copy), kOldText);
}

// A writer through a group, killed writing the file in place, keeps its copy in that group
// with the set-group-ID bit, whatever group the folder gives new files: the file's group
// for a member of it, in a folder of no group of the writer's and in one whose group new
// files take (another group's); the group an ACL lets write for a writer through it. None
// of the writers has an account record that names its membership: the mark tells it, and
// the copy counts for root and the owner alike.
TEST(LeftCopyTest, AGroupWritersCopyKeepsThatGroupWithTheMark) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  constexpr gid_t kFolderGroup = 2200;
  constexpr gid_t kAclGroup = 2300;
  constexpr uid_t kAclGroupWriter = 3002;
  struct Case {
    const char* what;
    gid_t folder_group;
    mode_t folder_mode;
    mode_t file_mode;
    const char* acl;  // for setfacl -m, or none
    uid_t writer;
    gid_t through;
  };
  const Case cases[] = {
      {"a member, a folder of the owner's group", kOwner, 0777, 0664, nullptr, kMember, kGroup},
      {"a member, a folder of another group's", kFolderGroup, 02777, 0664, nullptr, kMember,
       kGroup},
      {"through an ACL group, a folder of the file's group", kGroup, 02777, 0640, "g:2300:rw-",
       kAclGroupWriter, kAclGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForeignFolder folder(kOwner, c.folder_group, c.folder_mode);
    ASSERT_FALSE(folder.dir.empty());
    const std::string path = folder.Place("config.yaml", kOldText, kOwner, kGroup, c.file_mode);
    ASSERT_FALSE(path.empty());
    if (c.acl != nullptr &&
        std::system(("setfacl -m '" + std::string(c.acl) + "' " + path).c_str()) != 0) {
      GTEST_SKIP() << "no ACLs here";
    }
    const std::string copy = CopyOfAKilledWrite(c.writer, {c.through}, path, "x: 1\n");
    ASSERT_FALSE(copy.empty()) << ::testing::PrintToString(EntryNames(folder.dir));
    struct stat st {};
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.writer);
    EXPECT_EQ(st.st_gid, c.through);
    EXPECT_NE(st.st_mode & S_ISGID, 0u) << std::oct << st.st_mode;
    EXPECT_EQ(ReadFile(copy), kOldText);
    for (const uid_t reader : {uid_t{0}, kOwner}) {
      const std::string report = RunAs(reader, {}, [&]() -> std::string {
        quorix::Status s = CheckInterruptedWrites(path);
        if (s) return "ignored";
        const auto* cut = s.error().As<InterruptedWriteError>();
        return cut != nullptr && cut->copy == copy ? "counted" : s.error().Message();
      });
      EXPECT_EQ(report, "counted") << reader;
    }
  }
}

// Files named as copies that users put beside the file in a folder open to them (one whose
// group new files take): one counts as a copy only where its owner could write the file,
// by the file's mode or ACL. A user outside the file's group cannot pass for a member: the
// set-group-ID bit it gives its file, as a member's copy has it, is not kept.
TEST(LeftCopyTest, AFileNamedAsACopyCountsOnlyWhereItsOwnerCouldWriteTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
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
TEST(LeftCopyTest, TheAdvisedRestoreKeepsEveryNameOfTheFile) {
  TempHome home;
  const std::string dir = home.Path("dot files 'x' $HOME");
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/config.yaml";
  WriteFile(path, kOldText);
  ::chmod(path.c_str(), 0640);
  const std::string other = home.Path("other.yaml");
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::string copy = CopyOfAKilledWrite(0, {}, path, "x: 1\n");
  ASSERT_FALSE(copy.empty());
  ASSERT_NE(ReadFile(other), kOldText);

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
  EXPECT_EQ(ReadFile(path), kOldText);
  EXPECT_EQ(ReadFile(other), kOldText);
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
}  // namespace quorix::fs::left_copy_test
