// Who owns the files the client makes and replaces. A run as root that was handed the
// user's home (sudo keeping HOME) must leave the user's files the user's: a replacement gets
// the owner and group of the file it replaces, and a file or folder made new in a folder of
// another user gets that folder's owner and group. Ownership is only ever given through a
// descriptor of a file the client made itself, never through a path another user could
// point elsewhere meanwhile.
#ifndef QUORIX_BASE_FS_FILE_OWNER_H_
#define QUORIX_BASE_FS_FILE_OWNER_H_

#include <sys/types.h>

#include <optional>
#include <string>

namespace quorix::fs {

/// A file's owner and group.
struct FileOwner {
  uid_t uid;
  gid_t gid;
};

/// The owner a file made new in the folder `dir` gets: the folder's, when another user
/// owns it; none when it is this process's (effective) user's or cannot be looked at, and
/// the system's own choice stands.
std::optional<FileOwner> OwnerOfNewFileIn(const std::string& dir);

/// Gives the open file `fd` the owner `owner` where it has another: 0, or the errno value
/// of the failure. A process that may not give a file away (no root) keeps it its own, with
/// the owner's group where it is one of its groups: that refusal is no failure.
int GiveOwner(int fd, const FileOwner& owner);

/// "ann (uid 1000)", or "uid 1000" for a user without an account record.
std::string UserText(uid_t uid);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_FILE_OWNER_H_
