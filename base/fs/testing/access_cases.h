// The users, groups and ACL forms that the tests of who may write a file (FileAccess,
// base/fs/write_access.h) act as, one table for the unit tests of a lock file's access and
// the end-to-end tests of the program's: a file of kOwner and kGroup, laid out in each form,
// asked of each probe by the system's own check.
//
//   for (const AclCase& c : kAclCases) {
//     ... setfacl -m c.acl ...
//     for (const Probe& p : Probes()) ... RunAs(p.uid, p.groups, ...)
//   }
#ifndef QUORIX_BASE_FS_TESTING_ACCESS_CASES_H_
#define QUORIX_BASE_FS_TESTING_ACCESS_CASES_H_

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace quorix::fs::testing {

/// The file's owner and group, and the users and groups the ACL forms name: numbers alone,
/// whatever the account database holds of them. A test that expects a user's name in a
/// message acts as one UidWithoutAccount gives.
inline constexpr uid_t kOwner = 2000;
inline constexpr gid_t kGroup = 2100;
inline constexpr uid_t kMember = 2001;
inline constexpr uid_t kAclUser = 2003;
inline constexpr gid_t kAclGroup = 2300;
inline constexpr uid_t kAclGroupWriter = 3002;
/// A user the file names nowhere.
inline constexpr uid_t kAnyone = 4000;

/// One form of the file: its mode and the ACL entries set on it (setfacl -m), or none.
struct AclCase {
  const char* what;
  mode_t mode;
  const char* acl;
};

/// A member of a group that may write whom the ACL names read-only, a named writer past the
/// ACL's mask and a user who may only read are each refused by one form; named writers and
/// members of a writing group let in by another.
inline constexpr AclCase kAclCases[] = {
    {"the group writes", 0664, nullptr},
    {"a member named read-only", 0664, "u:2001:r--,u:2003:rw-,g:2300:rw-"},
    {"a named writer past the mask", 0664, "u:2001:rw-,g:2300:rw-,m::r--"},
    {"the group reads, the others write", 0646, "u:2003:rw-"},
    {"a named writer, the group and the others read", 0640, "u:2003:rw-"},
};

/// A user asked of each form, with the groups of its process.
struct Probe {
  uid_t uid;
  std::vector<gid_t> groups;
};

/// The users asked of each form: a member of the file's group, the same user out of it, the
/// ACL's named user and a member of its named group, and a user named nowhere in the file's
/// group, in no group, and in both groups.
inline const std::vector<Probe>& Probes() {
  static const std::vector<Probe> probes = {{kMember, {kGroup}},
                                            {kMember, {}},
                                            {kAclUser, {}},
                                            {kAclGroupWriter, {kAclGroup}},
                                            {kAnyone, {kGroup}},
                                            {kAnyone, {}},
                                            {kAnyone, {kAclGroup, kGroup}}};
  return probes;
}

/// The first uid from `from` up that has no account record here, so that a message that
/// names the user reads "uid <n>" wherever the test runs.
inline uid_t UidWithoutAccount(uid_t from) {
  std::vector<char> buffer(16384);
  for (uid_t uid = from;; ++uid) {
    struct passwd record {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found) == 0 && found == nullptr) {
      return uid;
    }
  }
}

}  // namespace quorix::fs::testing

#endif  // QUORIX_BASE_FS_TESTING_ACCESS_CASES_H_
