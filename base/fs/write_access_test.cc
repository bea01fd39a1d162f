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

// A lock file of another owner and group is open for writing to exactly the users who may
// write the file it locks, whether its mode or its ACL lets them (the lock's owner aside,
// who made it).
TEST(WriteAccessTest, ALockFileIsOpenToTheFilesWritersAlone) {
  constexpr uid_t kLockOwner = 3002;
  constexpr gid_t kLockGroup = 3100;
  struct Case {
    const char* what;
    mode_t mode;
    std::vector<char> acl;
    gid_t lock_group;
  };
  const Case cases[] = {
      {"private", 0600, {}, kLockGroup},
      {"group writes, lock of another group", 0664, {}, kLockGroup},
      {"group writes, lock of the file's group", 0664, {}, kGroup},
      {"others write", 0666, {}, kLockGroup},
      {"read-only owner", 0444, {}, kLockGroup},
      {"ACL group", 0664, Acl({.named = {kGroupWrites}}), kLockGroup},
      {"ACL user", 0660, Acl({.named = {kUserWrites}, .group = 6, .other = 0}), kGroup},
  };
  struct Who {
    uid_t uid;
    std::vector<gid_t> groups;
  };
  const Who who[] = {{kOwner, {}},      {kOwner, {kGroup}},     {kUser, {}},
                     {kUser, {kGroup}}, {kUser, {kOtherGroup}}, {4000, {}},
                     {4000, {kGroup}},  {4000, {kOtherGroup}},  {4000, {kLockGroup}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileAccess file(FileOf(c.mode), c.acl);
    struct stat lock {};
    lock.st_uid = kLockOwner;
    lock.st_gid = c.lock_group;
    lock.st_mode = S_IFREG | file.WritersMode(kLockOwner, c.lock_group);
    const std::vector<char> acl = file.WritersAcl(kLockOwner, c.lock_group);
    if (!acl.empty()) lock.st_mode = (lock.st_mode & ~mode_t{0070}) | 0060;  // the ACL's mask
    const FileAccess lock_access(lock, acl);
    for (const Who& w : who) {
      SCOPED_TRACE(::testing::PrintToString(w.uid) + " " + ::testing::PrintToString(w.groups));
      EXPECT_EQ(lock_access.MayWrite(w.uid, w.groups), file.MayWrite(w.uid, w.groups));
    }
    EXPECT_TRUE(lock_access.MayWrite(kLockOwner, {}));
  }
}

}  // namespace
}  // namespace quorix::fs
