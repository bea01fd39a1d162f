// The folders and files several users share, laid out for the tests of every writer of a
// file: a file with an ACL and an attribute, a file with a second link, another user's file
// in a group folder (closed to the group, open to it in a sticky folder, or opened or kept
// from a user by its ACL). Each case says who writes and whether the write may change the
// file; a test holds the writer (and kubectl, where it writes the same file) to it: the
// result of a write is the old file with new content (kept_file.h), or a refusal with
// nothing changed. Laying them out needs root.
//
//   for (const SharedFileCase& c : SharedFileCases()) {
//     if (!LayOut(c, dir, "config.yaml", text)) continue;
//     ...write as c.writer, with c.groups...
//   }
#ifndef QUORIX_VOSDK_CONFIG_TESTING_SHARED_FILES_H_
#define QUORIX_VOSDK_CONFIG_TESTING_SHARED_FILES_H_

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vosdk::config::testing {

/// Users without account records: the file's owner, another user, a group both may share.
inline constexpr uid_t kFileOwner = 2000;
inline constexpr uid_t kOtherUser = 2001;
inline constexpr gid_t kSharedGroup = 2100;

struct SharedFileCase {
  std::string name;
  uid_t dir_uid;
  gid_t dir_gid;
  mode_t dir_mode;
  uid_t file_uid;
  gid_t file_gid;
  mode_t file_mode;
  std::string acl;  // setfacl's entry for the file, or none
  bool origin;      // a user.origin attribute on the file
  bool linked;      // a second link, "<file>.other", beside it
  uid_t writer;     // 0: root
  std::vector<gid_t> groups;
  bool written;  // whether the writer may change the file
};

/// The cases, by the owner, by root and by the other user.
inline std::vector<SharedFileCase> SharedFileCases() {
  struct File {
    uid_t uid;
    gid_t gid;
    mode_t mode;
  };
  // The owner's folder, or the group's.
  auto in_own = [](std::string name, File f, std::string acl, bool origin, bool linked,
                   uid_t writer) {
    return SharedFileCase{std::move(name), kFileOwner, kFileOwner, 0755,   f.uid, f.gid, f.mode,
                          std::move(acl),  origin,     linked,     writer, {},    true};
  };
  auto in_group = [](std::string name, mode_t dir_mode, File f, std::string acl, bool origin,
                     bool written) {
    return SharedFileCase{std::move(name), kFileOwner,     kSharedGroup,   dir_mode, f.uid,
                          f.gid,           f.mode,         std::move(acl), origin,   false,
                          kOtherUser,      {kSharedGroup}, written};
  };
  return {
      in_own("acl and attribute, the owner", {kFileOwner, kFileOwner, 0640}, "u:2002:r", true,
             false, kFileOwner),
      in_own("acl and attribute, root", {kFileOwner, kFileOwner, 0640}, "u:2002:r", true, false, 0),
      in_own("linked, the owner", {kFileOwner, kFileOwner, 0600}, "", true, true, kFileOwner),
      in_own("linked, root", {kFileOwner, kFileOwner, 0644}, "", false, true, 0),
      in_group("group folder, a file closed to the group", 02775, {kFileOwner, kSharedGroup, 0644},
               "", false, false),
      in_group("sticky group folder, a file open to the group", 03775,
               {kFileOwner, kSharedGroup, 0664}, "", false, true),
      in_group("group folder, a file its acl opens to the writer", 02775,
               {kFileOwner, kFileOwner, 0640}, "u:2001:rw", true, true),
      in_group("group folder, a file its acl keeps from the writer", 02775,
               {kFileOwner, kFileOwner, 0640}, "u:2001:r", false, false),
  };
}

/// Makes the folder `dir` (its parents must exist) and the file `dir/name` holding `text` as
/// `c` lays them out; false when this machine's files take no ACLs or user attributes.
inline bool LayOut(const SharedFileCase& c, const std::string& dir, const std::string& name,
                   const std::string& text) {
  const std::string path = dir + "/" + name;
  ::mkdir(dir.c_str(), 0755);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  if (::chown(dir.c_str(), c.dir_uid, c.dir_gid) != 0 || ::chmod(dir.c_str(), c.dir_mode) != 0 ||
      ::chown(path.c_str(), c.file_uid, c.file_gid) != 0 ||
      ::chmod(path.c_str(), c.file_mode) != 0) {
    return false;
  }
  if (!c.acl.empty() &&
      std::system(("setfacl -m " + c.acl + " '" + path + "' 2>/dev/null").c_str()) != 0) {
    return false;
  }
  if (c.origin && ::setxattr(path.c_str(), "user.origin", "dotfiles", 8, 0) != 0) return false;
  if (c.linked && ::link(path.c_str(), (path + ".other").c_str()) != 0) return false;
  return true;
}

}  // namespace vosdk::config::testing

#endif  // QUORIX_VOSDK_CONFIG_TESTING_SHARED_FILES_H_
