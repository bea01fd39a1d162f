#include "base/fs/write_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quorix::fs {
namespace {

// The layout of `system.posix_acl_access`: a version, then entries of a tag, permissions
// and an id, all little-endian.
constexpr uint32_t kAclVersion = 2;
constexpr size_t kAclHeader = 4;
constexpr size_t kAclEntry = 8;
constexpr uint16_t kUserObj = 0x01;
constexpr uint16_t kUser = 0x02;
constexpr uint16_t kGroupObj = 0x04;
constexpr uint16_t kGroup = 0x08;
constexpr uint16_t kMask = 0x10;
constexpr uint16_t kOther = 0x20;
constexpr uint16_t kWrite = 0x02;
// The most an attribute value takes on Linux (XATTR_SIZE_MAX).
constexpr size_t kMaxAcl = 64 * 1024;

uint32_t LittleEndian(const char* at, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = bytes; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(at[i]);
  return v;
}

bool Member(gid_t gid, const std::vector<gid_t>& groups) {
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

}  // namespace

FileAccess FileAccess::Of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return FileAccess(st, {});
  std::vector<char> acl;
  const ssize_t size = ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0);
  if (size > 0 && static_cast<size_t>(size) <= kMaxAcl) {
    acl.resize(static_cast<size_t>(size));
    const ssize_t n = ::fgetxattr(fd, "system.posix_acl_access", acl.data(), acl.size());
    acl.resize(n > 0 ? static_cast<size_t>(n) : 0);
    // Changed in between: judged by what cannot be misread, the owner's bits.
    if (n <= 0) acl.assign(1, '\0');
  } else if (size > 0 || (size < 0 && errno == ERANGE)) {
    acl.assign(1, '\0');
  }
  return FileAccess(st, acl);
}

FileAccess::FileAccess(const struct stat& st, const std::vector<char>& acl)
    : owner_(st.st_uid), group_(st.st_gid), mode_(st.st_mode) {
  if (acl.empty()) return;
  if (acl.size() < kAclHeader || (acl.size() - kAclHeader) % kAclEntry != 0 ||
      LittleEndian(acl.data(), 4) != kAclVersion) {
    unreadable_acl_ = true;
    return;
  }
  for (size_t at = kAclHeader; at < acl.size(); at += kAclEntry) {
    entries_.push_back({static_cast<uint16_t>(LittleEndian(acl.data() + at, 2)),
                        static_cast<uint16_t>(LittleEndian(acl.data() + at + 2, 2)),
                        LittleEndian(acl.data() + at + 4, 4)});
  }
}

bool FileAccess::MayWrite(uid_t uid, const std::vector<gid_t>& groups) const {
  if (uid == 0) return true;
  // The owner's bits are those of the ACL's owner entry.
  if (uid == owner_) return (mode_ & S_IWUSR) != 0;
  if (unreadable_acl_) return false;
  if (entries_.empty()) {
    if (Member(group_, groups)) return (mode_ & S_IWGRP) != 0;
    return (mode_ & S_IWOTH) != 0;
  }
  uint16_t mask = 0x07;
  for (const Entry& e : entries_) {
    if (e.tag == kMask) mask = e.perm;
  }
  for (const Entry& e : entries_) {
    if (e.tag == kUser && e.id == uid) return (e.perm & mask & kWrite) != 0;
  }
  bool in_a_group = false;
  for (const Entry& e : entries_) {
    const bool named = (e.tag == kGroupObj && Member(group_, groups)) ||
                       (e.tag == kGroup && Member(static_cast<gid_t>(e.id), groups));
    if (!named) continue;
    if ((e.perm & mask & kWrite) != 0) return true;
    in_a_group = true;
  }
  // A group entry that names the user refuses, whatever the others may.
  if (in_a_group) return false;
  for (const Entry& e : entries_) {
    if (e.tag == kOther) return (e.perm & kWrite) != 0;
  }
  return false;
}

std::optional<gid_t> FileAccess::WritingGroup(uid_t uid, const std::vector<gid_t>& groups) const {
  if (uid == 0 || uid == owner_ || unreadable_acl_) return std::nullopt;
  if (entries_.empty()) {
    if (Member(group_, groups) && (mode_ & S_IWGRP) != 0) return group_;
    return std::nullopt;
  }
  uint16_t mask = 0x07;
  for (const Entry& e : entries_) {
    if (e.tag == kMask) mask = e.perm;
  }
  for (const Entry& e : entries_) {
    if (e.tag == kUser && e.id == uid) return std::nullopt;
  }
  for (const Entry& e : entries_) {
    if ((e.perm & mask & kWrite) == 0) continue;
    if (e.tag == kGroupObj && Member(group_, groups)) return group_;
    if (e.tag == kGroup && Member(static_cast<gid_t>(e.id), groups)) {
      return static_cast<gid_t>(e.id);
    }
  }
  return std::nullopt;
}

FileAccess::Writers FileAccess::WritersFor(uid_t owner, gid_t group) const {
  Writers w;
  if (unreadable_acl_) return w;
  uint16_t mask = 0x07;
  for (const Entry& e : entries_) {
    if (e.tag == kMask) mask = e.perm;
  }
  auto add = [](std::vector<uint32_t>& ids, uint32_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  // This file's owner may write it by its owner's bits.
  if (owner_ != owner && (mode_ & S_IWUSR) != 0) add(w.users, owner_);
  bool group_writes = entries_.empty() && (mode_ & S_IWGRP) != 0;
  w.others = (mode_ & S_IWOTH) != 0;
  for (const Entry& e : entries_) {
    const bool writes = (e.perm & (e.tag == kOther ? 0x07 : mask) & kWrite) != 0;
    if (!writes) continue;
    if (e.tag == kUser && e.id != owner) add(w.users, e.id);
    if (e.tag == kGroupObj) group_writes = true;
    if (e.tag == kGroup) {
      if (e.id == group) {
        w.owning_group = true;
      } else {
        add(w.groups, e.id);
      }
    }
  }
  if (group_writes) {
    if (group_ == group) {
      w.owning_group = true;
    } else {
      add(w.groups, group_);
    }
  }
  // Any other user may write: so may the members of the other file's group, who would not
  // be others there. (Those of a group this file refuses while others may write it are not
  // refused again.)
  if (w.others) w.owning_group = true;
  std::sort(w.users.begin(), w.users.end());
  std::sort(w.groups.begin(), w.groups.end());
  return w;
}

mode_t FileAccess::WritersMode(uid_t owner, gid_t group) const {
  const Writers w = WritersFor(owner, group);
  return 0600 | (w.owning_group ? 0060 : 0) | (w.others ? 0006 : 0);
}

std::vector<char> FileAccess::WritersAcl(uid_t owner, gid_t group) const {
  const Writers w = WritersFor(owner, group);
  if (w.users.empty() && w.groups.empty()) return {};
  std::vector<char> bytes;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  };
  constexpr uint16_t kReadWrite = 0x06;
  constexpr uint32_t kNoId = 0xFFFFFFFF;
  put(kAclVersion, 4);
  entry(kUserObj, kReadWrite, kNoId);
  for (uint32_t id : w.users) entry(kUser, kReadWrite, id);
  entry(kGroupObj, w.owning_group ? kReadWrite : 0, kNoId);
  for (uint32_t id : w.groups) entry(kGroup, kReadWrite, id);
  entry(kMask, kReadWrite, kNoId);
  entry(kOther, w.others ? kReadWrite : 0, kNoId);
  return bytes;
}

std::vector<gid_t> GroupsOfThisProcess() {
  std::vector<gid_t> groups(1, ::getegid());
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return groups;
  groups.resize(1 + static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data() + 1);
  groups.resize(1 + static_cast<size_t>(got > 0 ? got : 0));
  return groups;
}

std::vector<gid_t> GroupsOf(uid_t uid) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd record {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_name == nullptr) {
    return {};
  }
  std::vector<gid_t> groups(32);
  for (int attempt = 0; attempt < 4; ++attempt) {
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<size_t>(count));
      return groups;
    }
    // Too few slots: `count` is the number wanted.
    groups.resize(static_cast<size_t>(std::max(count, static_cast<int>(groups.size()) * 2)));
  }
  return {found->pw_gid};
}

}  // namespace quorix::fs
