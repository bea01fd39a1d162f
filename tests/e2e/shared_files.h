// The folders and files several users share, laid out for the tests of every writer of a
// file: a file with an ACL and an attribute, a file with a second link, another user's file
// in a group folder (closed to the group, or open to it in a sticky folder, or opened to a
// user by its ACL). Each case says who writes and whether the write may change the file;
// the test then holds the writer (and kubectl, where it writes the same file) to it: the
// result of a write is the old file with new content (vosdk/config/testing/kept_file.h),
// or a refusal with nothing changed.
//
//   for (const SharedFileCase& c : SharedFileCases()) {
//     NobodysHome home;
//     if (!LayOut(c, home.Path(".quorix"), "config.yaml", text)) continue;
//     RunResult r = RunWriter(c, home, cli_, QuorixBinary(), args);
//   }
#ifndef QUORIX_TESTS_E2E_SHARED_FILES_H_
#define QUORIX_TESTS_E2E_SHARED_FILES_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/other_user.h"

namespace quorix::e2e {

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
std::vector<SharedFileCase> SharedFileCases();

/// Makes the folder `dir` (its parents must exist) and the file `dir/name` holding `text` as
/// `c` lays them out; false when this machine's files take no ACLs or user attributes.
bool LayOut(const SharedFileCase& c, const std::string& dir, const std::string& name,
            const std::string& text);

/// Runs `program` with `args` as `c`'s writer with the environment of `like`, HOME `home`.
RunResult RunWriter(const SharedFileCase& c, const NobodysHome& home, const CliRunner& like,
                    const std::string& program, const std::vector<std::string>& args);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_SHARED_FILES_H_
