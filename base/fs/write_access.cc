#include "base/fs/write_access.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/fs/file_calls.h"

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
constexpr uint16_t kRead = 0x04;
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
  FileCalls& calls = Calls();
  const ssize_t size = calls.Fgetxattr(fd, "system.posix_acl_access", nullptr, 0);
  if (size > 0 && static_cast<size_t>(size) <= kMaxAcl) {
    acl.resize(static_cast<size_t>(size));
    const ssize_t n = calls.Fgetxattr(fd, "system.posix_acl_access", acl.data(), acl.size());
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
  return Allows(uid, groups, kWrite);
}

bool FileAccess::MayRead(uid_t uid, const std::vector<gid_t>& groups) const {
  return Allows(uid, groups, kRead);
}

bool FileAccess::Allows(uid_t uid, const std::vector<gid_t>& groups, uint16_t bit) const {
  // Root may read and write any file (the execute bit is no question here).
  if (uid == 0) return true;
  const mode_t owner_bit = bit == kWrite ? S_IWUSR : S_IRUSR;
  // The owner's bits are those of the ACL's owner entry.
  if (uid == owner_) return (mode_ & owner_bit) != 0;
  if (unreadable_acl_) return false;
  if (entries_.empty()) {
    if (Member(group_, groups)) return (mode_ & (owner_bit >> 3)) != 0;
    return (mode_ & (owner_bit >> 6)) != 0;
  }
  uint16_t mask = 0x07;
  for (const Entry& e : entries_) {
    if (e.tag == kMask) mask = e.perm;
  }
  for (const Entry& e : entries_) {
    if (e.tag == kUser && e.id == uid) return (e.perm & mask & bit) != 0;
  }
  bool in_a_group = false;
  for (const Entry& e : entries_) {
    const bool named = (e.tag == kGroupObj && Member(group_, groups)) ||
                       (e.tag == kGroup && Member(static_cast<gid_t>(e.id), groups));
    if (!named) continue;
    if ((e.perm & mask & bit) != 0) return true;
    in_a_group = true;
  }
  // A group entry that names the user refuses, whatever the others may.
  if (in_a_group) return false;
  for (const Entry& e : entries_) {
    if (e.tag == kOther) return (e.perm & bit) != 0;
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

FileAccess::Grant FileAccess::GrantFor(uid_t owner, gid_t group, Right right) const {
  const uint16_t bit = right == Right::kWrite ? kWrite : kRead;
  // What the other file grants each user and group that may: read and write for a lock,
  // read for a copy.
  const uint16_t granted = right == Right::kWrite ? (kRead | kWrite) : kRead;
  auto allows = [&](uid_t uid, const std::vector<gid_t>& groups) {
    return Allows(uid, groups, bit);
  };
  // The users and groups this file names; every answer below is this file's own check,
  // asked of one of them or of a user it names nowhere.
  std::vector<uint32_t> users;
  std::vector<uint32_t> groups;
  auto add = [](std::vector<uint32_t>& ids, uint32_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  if (owner_ != owner) add(users, owner_);
  if (group_ != group) add(groups, group_);
  if (!unreadable_acl_) {
    for (const Entry& e : entries_) {
      if (e.tag == kUser && e.id != owner) add(users, e.id);
      if (e.tag == kGroup && e.id != group) add(groups, e.id);
    }
  }
  // A user this file names nowhere, nor root.
  uid_t anyone = static_cast<uid_t>(-2);
  while (anyone == owner || std::find(users.begin(), users.end(), anyone) != users.end()) --anyone;
  const bool others = allows(anyone, {});
  const bool own_group = allows(anyone, {group});
  Grant grant{static_cast<mode_t>(0600 | (own_group ? (granted << 3) : 0) | (others ? granted : 0)),
              {}};
  // The mode says it all where this file names no other user or group than the other
  // file's owner and group, or where every one it names gets the others' answer, as the
  // other file's own group does.
  bool alike = own_group == others;
  for (uint32_t id : users) alike = alike && allows(id, {}) == others;
  for (uint32_t id : groups) alike = alike && allows(anyone, {static_cast<gid_t>(id)}) == others;
  if ((users.empty() && groups.empty()) || alike) return grant;
  std::sort(users.begin(), users.end());
  std::sort(groups.begin(), groups.end());
  std::vector<char>& bytes = grant.acl;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto entry = [&](uint16_t tag, bool may, uint32_t id) {
    put(tag, 2);
    put(may ? granted : 0, 2);
    put(id, 4);
  };
  constexpr uint32_t kNoId = 0xFFFFFFFF;
  put(kAclVersion, 4);
  put(kUserObj, 2);
  put(kRead | kWrite, 2);
  put(kNoId, 4);
  // Each named user by its own answer, those who may not included: a user this file
  // refuses is refused the other file too, whatever group it is in.
  for (uint32_t id : users) entry(kUser, allows(id, {}), id);
  entry(kGroupObj, own_group, kNoId);
  for (uint32_t id : groups) entry(kGroup, allows(anyone, {static_cast<gid_t>(id)}), id);
  entry(kMask, true, kNoId);
  entry(kOther, others, kNoId);
  return grant;
}

FileWriters::FileWriters(std::string path, int fd, const struct stat& st)
    : path_(std::move(path)), looked_(true), exists_(S_ISREG(st.st_mode)), st_(st) {
  if (exists_ && (st.st_mode & 0022) != 0) access_.emplace(FileAccess::Of(fd));
}

FileWriters::FileWriters(std::string path, const struct stat& found) : path_(std::move(path)) {
  if (!S_ISREG(found.st_mode)) return;
  looked_ = true;
  exists_ = true;
  st_ = found;
}

void FileWriters::Look() {
  if (looked_) return;
  looked_ = true;
  exists_ = ::stat(path_.c_str(), &st_) == 0 && S_ISREG(st_.st_mode);
}

bool FileWriters::Exists() {
  Look();
  return exists_;
}

const struct stat& FileWriters::Found() {
  Look();
  return st_;
}

const FileAccess& FileWriters::Access() {
  Look();
  if (!access_) {
    // Neither the group class (an ACL's mask) nor the others may write: the owner alone
    // may, whatever an ACL holds.
    if ((st_.st_mode & 0022) == 0) {
      access_.emplace(st_, std::vector<char>{});
    } else {
      int fd;
      do fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      while (fd < 0 && errno == EINTR);
      if (fd >= 0) {
        access_.emplace(FileAccess::Of(fd));
        ::close(fd);
      } else {
        access_.emplace(st_, std::vector<char>{});
      }
    }
  }
  return *access_;
}

bool FileWriters::MayWrite(uid_t uid, const std::vector<gid_t>& groups) {
  if (!Exists()) return true;
  return Access().MayWrite(uid, groups);
}

bool FileWriters::MadeByWriter(const struct stat& found) {
  if (!Exists()) return true;
  if (found.st_uid == st_.st_uid || found.st_uid == 0) return true;
  std::vector<gid_t> groups = GroupsOf(found.st_uid);
  if ((found.st_mode & S_ISGID) != 0) groups.push_back(found.st_gid);
  return Access().MayWrite(found.st_uid, groups);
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
