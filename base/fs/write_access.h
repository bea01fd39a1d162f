// Whether a given user may write a file, judged from the file's owner, mode and ACL rather
// than by trying: for a file found beside another (the copy a write in place keeps), which
// counts only when its owner could have written the file it copies. Anyone who may write a
// folder can put a file of any name in it; a user who may write the file itself can tear
// it anyway.
//
//   FileAccess access = FileAccess::Of(fd);
//   if (access.MayWrite(copy.st_uid, GroupsOf(copy.st_uid))) ...
//
// The rules are the system's own for a process of that user: the owner's bits for the
// owner; an ACL entry naming the user, within the ACL's mask; then the group bits (or the
// ACL's group entries, within the mask) for a member of a group they name, which decide
// even when they refuse; then the others' bits. Root may write any file.
#ifndef QUORIX_BASE_FS_WRITE_ACCESS_H_
#define QUORIX_BASE_FS_WRITE_ACCESS_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorix::fs {

/// What decides who may write one file: its owner, group, mode and ACL.
class FileAccess {
 public:
  /// The file open as `fd` (its ACL read through it); a file whose ACL cannot be read is
  /// judged by its mode alone.
  static FileAccess Of(int fd);
  /// A file found as `st` whose ACL is `acl`, the bytes of its `system.posix_acl_access`
  /// attribute (empty: none). An ACL that cannot be read as one grants nothing beyond the
  /// owner's bits.
  FileAccess(const struct stat& st, const std::vector<char>& acl);

  /// Whether a process of `uid`, a member of `groups`, may write the file.
  bool MayWrite(uid_t uid, const std::vector<gid_t>& groups) const;

  /// The group through which a process of `uid`, a member of `groups`, may write the file:
  /// the file's own group, or one an ACL entry names, that lets it write. None where the
  /// user may write as the owner, as root, by an entry naming the user, or as any other
  /// user, or may not write at all.
  std::optional<gid_t> WritingGroup(uid_t uid, const std::vector<gid_t>& groups) const;

  /// For another file of `owner` and `group` (a lock file of this one) that every user who
  /// may write this file may read and write, and no one else: its mode, which grants its
  /// group and the others only where they may write this file, and the bytes of the
  /// `system.posix_acl_access` it needs for the writers its mode cannot name (empty: none),
  /// set after the mode where the file system takes it. The owner's bits are read and
  /// write whatever this file's are.
  mode_t WritersMode(uid_t owner, gid_t group) const;
  std::vector<char> WritersAcl(uid_t owner, gid_t group) const;

 private:
  struct Entry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id;
  };
  uid_t owner_;
  gid_t group_;
  mode_t mode_;
  // Who may write this file, as named entries of an ACL for another file of `owner` and
  // `group`: its users and groups (each once, in order), whether its owning group and the
  // others may.
  struct Writers {
    std::vector<uint32_t> users;
    std::vector<uint32_t> groups;
    bool owning_group = false;
    bool others = false;
  };
  Writers WritersFor(uid_t owner, gid_t group) const;

  std::vector<Entry> entries_;
  bool unreadable_acl_ = false;
};

/// The groups of the user `uid` in the account database: the group of its record and those
/// that list it; none for a user without a record.
std::vector<gid_t> GroupsOf(uid_t uid);

/// The groups of this process: its effective group and its supplementary groups, which need
/// no account record.
std::vector<gid_t> GroupsOfThisProcess();

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_WRITE_ACCESS_H_
