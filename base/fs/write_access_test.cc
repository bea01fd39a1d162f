#include "base/fs/write_access.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

constexpr uid_t kOwner = 2000;
constexpr gid_t kGroup = 2100;
constexpr uid_t kUser = 2001;
constexpr gid_t kOtherGroup = 2200;

// An ACL entry: tag, permissions, id.
struct AclEntry {
  uint16_t tag;
  uint16_t perm;
  uint32_t id;
};
constexpr uint16_t kUserObj = 0x01, kNamedUser = 0x02, kGroupObj = 0x04, kNamedGroup = 0x08,
                   kMask = 0x10, kOther = 0x20;

// An access ACL: the owner's rw-, the entries of the users and groups it names, the
// owning group's bits, the mask and the others' bits.
struct AclOf {
  std::vector<AclEntry> named;
  uint16_t group = 4;
  uint16_t mask = 6;
  uint16_t other = 4;
};

// The bytes of `system.posix_acl_access` holding `acl`, its entries in the order of their
// tags, as the system keeps them.
std::vector<char> Acl(const AclOf& acl) {
  std::vector<AclEntry> entries = {
      {kUserObj, 6, 0}, {kGroupObj, acl.group, 0}, {kMask, acl.mask, 0}, {kOther, acl.other, 0}};
  entries.insert(entries.end(), acl.named.begin(), acl.named.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const AclEntry& a, const AclEntry& b) { return a.tag < b.tag; });
  std::vector<char> bytes;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  put(2, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return bytes;
}

// The entries the cases share: a named user, or a named group, that may write.
constexpr AclEntry kUserWrites{kNamedUser, 6, kUser};
constexpr AclEntry kGroupWrites{kNamedGroup, 6, kOtherGroup};

struct stat FileOf(mode_t mode) {
  struct stat st {};
  st.st_uid = kOwner;
  st.st_gid = kGroup;
  st.st_mode = S_IFREG | mode;
  return st;
}

// The system's rules for a user other than the one running, case by case: the owner's own
// bits, root, the group's bits deciding for a member even where the others' would allow,
// and an ACL's named entries within its mask.
TEST(WriteAccessTest, AUserMayWriteWhatTheModeAndACLLetThem) {
  struct Case {
    const char* name;
    mode_t mode;
    std::vector<char> acl;
    uid_t uid;
    std::vector<gid_t> groups;
    bool may;
  };
  const Case cases[] = {
      {"the owner", 0644, {}, kOwner, {}, true},
      {"the owner of a read-only file", 0444, {}, kOwner, {kGroup}, false},
      {"root", 0400, {}, 0, {}, true},
      {"a member, the group may write", 0664, {}, kUser, {kGroup}, true},
      {"a member, the group may not", 0644, {}, kUser, {kGroup}, false},
      {"a member, only the others may", 0646, {}, kUser, {kOtherGroup, kGroup}, false},
      {"no member, the others may", 0666, {}, kUser, {kOtherGroup}, true},
      {"no member, the others may not", 0664, {}, kUser, {}, false},
      {"named in the ACL", 0664, Acl({.named = {kUserWrites}}), kUser, {}, true},
      {"named in the ACL, the mask refuses",
       0644,
       Acl({.named = {kUserWrites}, .mask = 4}),
       kUser,
       {},
       false},
      {"named read-only, a member of a group that may",
       0664,
       Acl({.named = {{kNamedUser, 4, kUser}}, .group = 6}),
       kUser,
       {kGroup},
       false},
      {"in a named group that may",
       0664,
       Acl({.named = {kGroupWrites}}),
       kUser,
       {kGroup, kOtherGroup},
       true},
      {"in a named group, the mask refuses",
       0644,
       Acl({.named = {kGroupWrites}, .mask = 4, .other = 6}),
       kUser,
       {kOtherGroup},
       false},
      {"in no group the ACL names, the others may",
       0666,
       Acl({.named = {{kNamedGroup, 4, kOtherGroup}}, .mask = 4, .other = 6}),
       kUser,
       {},
       true},
      {"an ACL that cannot be read", 0666, std::vector<char>{'x', 'y', 'z'}, kUser, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileAccess(FileOf(c.mode), c.acl).MayWrite(c.uid, c.groups), c.may);
  }
}

// Read from a real file: its ACL counts as the system counts it.
TEST(WriteAccessTest, TheACLIsReadFromTheFile) {
  vosdk::config::testing::TempHome home;
  const std::string path = home.Path("f");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const std::vector<char> acl = Acl({.named = {kUserWrites}});
  if (::fsetxattr(fd, "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    ::close(fd);
    GTEST_SKIP() << "no ACLs here: " << errno;
  }
  const FileAccess access = FileAccess::Of(fd);
  ::close(fd);
  EXPECT_TRUE(access.MayWrite(kUser, {}));
  EXPECT_FALSE(access.MayWrite(kUser + 1, {}));
}

TEST(WriteAccessTest, AUserWithoutARecordHasNoGroups) {
  EXPECT_TRUE(GroupsOf(4194301).empty());
  const std::vector<gid_t> roots = GroupsOf(0);
  EXPECT_NE(std::find(roots.begin(), roots.end(), gid_t{0}), roots.end());
}

// The group through which a writer may write: the file's own or one its ACL names, within
// the mask; none for a writer that writes as the owner, root, a named user or anyone.
TEST(WriteAccessTest, TheWritingGroupIsTheOneThatLetsTheUserWrite) {
  const std::vector<char> masked = Acl({.named = {kGroupWrites}, .mask = 4});
  const std::vector<char> named_user = Acl({.named = {kUserWrites, kGroupWrites}});
  struct Case {
    const char* what;
    mode_t mode;
    std::vector<char> acl;
    uid_t uid;
    std::vector<gid_t> groups;
    std::optional<gid_t> group;
  };
  const Case cases[] = {
      {"member, group may write", 0664, {}, kUser, {kGroup}, kGroup},
      {"member, group may not write", 0646, {}, kUser, {kGroup}, std::nullopt},
      {"other may write", 0666, {}, kUser, {kOtherGroup}, std::nullopt},
      {"owner", 0664, {}, kOwner, {kGroup}, std::nullopt},
      {"root", 0664, {}, 0, {kGroup}, std::nullopt},
      {"ACL group", 0664, Acl({.named = {kGroupWrites}}), kUser, {kOtherGroup}, kOtherGroup},
      {"ACL group past the mask", 0644, masked, kUser, {kOtherGroup}, std::nullopt},
      {"named user first", 0664, named_user, kUser, {kOtherGroup}, std::nullopt},
      {"no group of the user", 0664, Acl({.named = {kGroupWrites}}), kUser, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileAccess access(FileOf(c.mode), c.acl);
    EXPECT_EQ(access.WritingGroup(c.uid, c.groups), c.group);
  }
}

// Another file of another owner and group (a lock file, the copy of the content) is open
// for writing, or for reading, to exactly the users who may write, or read, the file it
// serves, whether its mode or its ACL lets them or refuses them (a user the file names
// read-only stays refused in a group that may; a named writer past the mask is no writer);
// its owner aside, who made it. Where the mode can say it all, there is no ACL.
TEST(WriteAccessTest, AnotherFileIsGrantedToTheFilesWritersOrReadersAlone) {
  constexpr uid_t kLockOwner = 3002;
  constexpr gid_t kLockGroup = 3100;
  struct Case {
    const char* what;
    mode_t mode;
    std::vector<char> acl;
    gid_t lock_group;
    bool mode_alone;  // for writing
    uid_t lock_owner = kLockOwner;
  };
  const Case cases[] = {
      {"private", 0600, {}, kLockGroup, false},
      {"private, the owner's lock of another group", 0600, {}, kLockGroup, true, kOwner},
      {"group writes, the owner's lock", 0664, {}, kGroup, true, kOwner},
      {"group writes, the owner's lock of another group", 0664, {}, kLockGroup, false, kOwner},
      {"group writes, lock of another group", 0664, {}, kLockGroup, false},
      {"group writes, lock of the file's group", 0664, {}, kGroup, false},
      {"others write", 0666, {}, kLockGroup, true},
      {"others write, the group may not", 0646, {}, kGroup, false},
      {"read-only owner", 0444, {}, kLockGroup, true},
      {"ACL group", 0664, Acl({.named = {kGroupWrites}}), kLockGroup, false},
      {"ACL user", 0660, Acl({.named = {kUserWrites}, .group = 6, .other = 0}), kGroup, false},
      {"named read-only, a member of a group that may", 0664,
       Acl({.named = {{kNamedUser, 4, kUser}}, .group = 6}), kGroup, false},
      {"named writer past the mask", 0644, Acl({.named = {kUserWrites}, .group = 6, .mask = 4}),
       kGroup, false},
      {"named group past the mask, others write", 0646,
       Acl({.named = {kGroupWrites}, .mask = 4, .other = 6}), kGroup, false},
  };
  struct Who {
    uid_t uid;
    std::vector<gid_t> groups;
  };
  const Who who[] = {{kOwner, {}},
                     {kOwner, {kGroup}},
                     {kUser, {}},
                     {kUser, {kGroup}},
                     {kUser, {kOtherGroup}},
                     {kUser, {kGroup, kOtherGroup}},
                     {4000, {}},
                     {4000, {kGroup}},
                     {4000, {kOtherGroup}},
                     {4000, {kGroup, kOtherGroup}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileAccess file(FileOf(c.mode), c.acl);
    for (const FileAccess::Right right : {FileAccess::Right::kWrite, FileAccess::Right::kRead}) {
      const bool writes = right == FileAccess::Right::kWrite;
      SCOPED_TRACE(writes ? "write" : "read");
      const FileAccess::Grant grant = file.GrantFor(c.lock_owner, c.lock_group, right);
      if (writes) EXPECT_EQ(grant.acl.empty(), c.mode_alone);
      struct stat lock {};
      lock.st_uid = c.lock_owner;
      lock.st_gid = c.lock_group;
      lock.st_mode = S_IFREG | grant.mode;
      const FileAccess other(lock, grant.acl);
      for (const Who& w : who) {
        if (w.uid == c.lock_owner) continue;
        SCOPED_TRACE(::testing::PrintToString(w.uid) + " " + ::testing::PrintToString(w.groups));
        // A lock file is read and written by the file's writers alone, a copy read by its
        // readers.
        const bool may = writes ? file.MayWrite(w.uid, w.groups) : file.MayRead(w.uid, w.groups);
        EXPECT_EQ(other.MayRead(w.uid, w.groups), may);
        EXPECT_EQ(other.MayWrite(w.uid, w.groups), writes && may);
      }
      EXPECT_TRUE(other.MayWrite(c.lock_owner, {}));
    }
  }
}

// Who may write a file at a path: the owner alone for a file the group class and others
// may not write (its ACL left unread), the ACL's users where it lets them; and whether a
// file found beside it was made by one of them (the set-group-ID bit showing a membership
// no account record shows).
TEST(WriteAccessTest, TheWritersOfAFileAtAPath) {
  vosdk::config::testing::TempHome home;
  const std::string path = home.Path("f");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fchmod(fd, 0664), 0);
  const std::vector<char> acl = Acl({.named = {kUserWrites, kGroupWrites}, .group = 4});
  const bool acls = ::fsetxattr(fd, "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  ::close(fd);
  if (!acls) GTEST_SKIP() << "no ACLs here";
  FileWriters writers(path);
  ASSERT_TRUE(writers.Exists());
  const uid_t me = writers.Found().st_uid;
  EXPECT_TRUE(writers.MayWrite(me, {}));
  EXPECT_TRUE(writers.MayWrite(kUser, {}));
  EXPECT_FALSE(writers.MayWrite(4000, {writers.Found().st_gid}));
  struct stat found {};
  found.st_uid = 4000;
  found.st_gid = kOtherGroup;
  found.st_mode = S_IFREG | 0600;
  EXPECT_FALSE(writers.MadeByWriter(found));
  found.st_mode |= S_ISGID;
  EXPECT_TRUE(writers.MadeByWriter(found));
  found.st_uid = kUser;
  found.st_mode = S_IFREG | 0600;
  EXPECT_TRUE(writers.MadeByWriter(found));

  // Of mode 0644 the same ACL's named writers are past the mask: none is asked for.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  FileWriters owner_alone(path);
  EXPECT_FALSE(owner_alone.MayWrite(kUser, {}));
  EXPECT_TRUE(owner_alone.MayWrite(me, {}));
  // No file: whoever may make it.
  FileWriters none(home.Path("missing"));
  EXPECT_FALSE(none.Exists());
  EXPECT_TRUE(none.MadeByWriter(found));
}

}  // namespace
}  // namespace quorix::fs
