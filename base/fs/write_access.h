// Whether a given user may write (or read) a file, judged from the file's owner, mode and
// ACL rather than by trying: for what is found beside the file (the copy a write in place
// keeps, a writer's temporary name, a lock file), which counts only when its owner could
// have written the file, and for what a writer makes beside it (a lock file open to the
// file's writers alone, a copy open to its readers alone). Anyone who may write a folder
// can put a file of any name in it; a user who may write the file itself can tear it
// anyway. FileWriters is the one answer a rewrite asks for all of it.
//
//   FileWriters writers(target);
//   if (writers.MadeByWriter(copy)) ...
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
#include <string>
#include <utility>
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

  /// Whether a process of `uid`, a member of `groups`, may read the file.
  bool MayRead(uid_t uid, const std::vector<gid_t>& groups) const;

  /// What another file of `owner` and `group` is given so that exactly the users who may
  /// write this file (kWrite: a lock file of this one, read and written) or read it
  /// (kRead: the copy of its content, read) may do so to it, and no one else: derived
  /// from MayWrite or MayRead, asked of each user and group this file's mode and ACL name
  /// and of a user it names nowhere. `mode`: its permission bits (the owner's read and
  /// write, its group's and the others' as they may); `acl`: the bytes of the
  /// `system.posix_acl_access` it needs for the users and groups the mode cannot name, or
  /// must refuse (empty where every one of them gets the others' answer), set after the
  /// mode. (A member of the other file's group that this file names nowhere gets the
  /// others' answer even where a group of theirs that this file refuses would refuse them
  /// here: the other file's group entry decides for its members.)
  enum class Right { kRead, kWrite };
  struct Grant {
    mode_t mode;
    std::vector<char> acl;
  };
  Grant GrantFor(uid_t owner, gid_t group, Right right) const;

 private:
  struct Entry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id;
  };
  // The one check of MayWrite and MayRead, for the permission bit `bit`.
  bool Allows(uid_t uid, const std::vector<gid_t>& groups, uint16_t bit) const;

  uid_t owner_;
  gid_t group_;
  mode_t mode_;
  std::vector<Entry> entries_;
  bool unreadable_acl_ = false;
};

/// Who may write the file at one path, the one answer asked of everything a writer finds
/// or makes beside it: the lock file's access and whether a lock file found there is a
/// writer's (file_lock.h), the temporary names to remove (temporary_names.h), the copies a
/// save cut short left (left_copy.h). Looked at on the first question and kept: the file's
/// ACL is read only where it could let another user than the owner write, that is where
/// the mode's group class or others may (a file of mode 0600 or 0644 costs no ACL work).
class FileWriters {
 public:
  /// The file at `path` (a path with no symbolic link left to follow, as WriteTarget gives).
  explicit FileWriters(std::string path) : path_(std::move(path)) {}
  /// The same, for the file open as `fd`, found as `st`, at `path`.
  FileWriters(std::string path, int fd, const struct stat& st);
  /// The same, for the file at `path` just found as `found` (its stat, or the lstat of a
  /// file that is no link, as WriteTarget gives it): looked at no more. Where `found` is no
  /// regular file (st_mode 0: not found), it is looked at on the first question.
  FileWriters(std::string path, const struct stat& found);

  const std::string& path() const { return path_; }
  /// Whether a regular file is there; where none is, anyone who may make it is its writer.
  bool Exists();
  /// The file as found (valid where Exists()).
  const struct stat& Found();
  /// Who may write it (valid where Exists()): only the answers of MayWrite and GrantFor
  /// with Right::kWrite hold, its ACL left unread where it cannot matter to them.
  const FileAccess& Access();
  /// Whether a process of `uid`, a member of `groups`, may write it (anyone where there is
  /// no file).
  bool MayWrite(uid_t uid, const std::vector<gid_t>& groups);
  /// Whether the file found as `found` (its lstat) beside it was made by a user who may
  /// write it: its owner is the file's, root, or a user the file's mode or ACL lets write
  /// it, a member of the groups the account database gives, or of the file's group where
  /// it bears the set-group-ID bit, which the system keeps on a file only for a member of
  /// its group and which a writer through a group gives what it makes beside the file (an
  /// account record may not tell that membership). Anything else is what another user who
  /// may write the folder put there. Anything, where there is no file.
  bool MadeByWriter(const struct stat& found);

 private:
  void Look();
  std::string path_;
  bool looked_ = false;
  bool exists_ = false;
  struct stat st_ {};
  std::optional<FileAccess> access_;
};

/// The groups of the user `uid` in the account database: the group of its record and those
/// that list it; none for a user without a record.
std::vector<gid_t> GroupsOf(uid_t uid);

/// The groups of this process: its effective group and its supplementary groups, which need
/// no account record.
std::vector<gid_t> GroupsOfThisProcess();

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_WRITE_ACCESS_H_
