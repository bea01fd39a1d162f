// A home of another user than the test's own (root), as `sudo -E` hands the user's HOME to
// a run as root: a folder of the account nobody in the machine's /tmp (a test's own
// temporary folder is closed to other users), and runs of a program as nobody, or as
// another user, in it.
//
//   NobodysHome home;
//   cli.SetEnv("HOME", home.Dir());                      // root, in nobody's home
//   RunResult mine = home.Run(cli, QuorixBinary(), {"profile", "list"});
#ifndef QUORIX_TESTS_E2E_OTHER_USER_H_
#define QUORIX_TESTS_E2E_OTHER_USER_H_

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {

/// The account nobody's uid and gid.
inline constexpr uid_t kNobody = 65534;

/// See the file comment. Making files of another user needs root: tests skip otherwise.
class NobodysHome {
 public:
  NobodysHome();
  ~NobodysHome();
  NobodysHome(const NobodysHome&) = delete;
  NobodysHome& operator=(const NobodysHome&) = delete;

  /// The home, nobody's, mode 0755; empty when it could not be made.
  const std::string& Dir() const { return home_; }
  std::string Path(std::string_view relative) const;

  /// Gives the home and everything in it to nobody (what the test wrote there as root).
  void GiveAll() const;

  /// A path of `program` that nobody can run, beside the home: a checkout under a folder
  /// closed to others (`mktemp -d`) keeps the build's own path from nobody, and a file
  /// written for nobody's programs (a kubeconfig's exec plugin) names the path it ran as.
  /// Made once, on first use; runs side by side may ask for it and run it.
  std::string Reachable(const std::string& program) const;

  /// Runs `program` with `args` as nobody (of nobody's group alone) with the environment
  /// of `like` and this home. The files the environment names that nobody may not read (the
  /// test CA, in the test's own folder) are copied beside the home, once each and whole
  /// before any run reads the copy: runs side by side read it while others start.
  RunResult Run(const CliRunner& like, const std::string& program,
                const std::vector<std::string>& args) const;

  /// The same as the user `uid`, of the group of that number and of `groups` besides.
  RunResult RunAs(uid_t uid, const std::vector<gid_t>& groups, const CliRunner& like,
                  const std::string& program, const std::vector<std::string>& args) const;

  /// Starts `program` as RunAs runs it and returns at once (CliRunner::Start), for one that
  /// holds something while the test acts: the files the environment names are not copied,
  /// so it reaches no platform.
  std::unique_ptr<CliProcess> StartAs(uid_t uid, const std::vector<gid_t>& groups,
                                      const CliRunner& like, const std::string& program,
                                      const std::vector<std::string>& args) const;

 private:
  // The copy of `source` beside the home, made on first use.
  std::string CopyForAll(const std::string& source) const;

  std::string dir_;   // root's, 0755: the home and the copies beside it
  std::string home_;  // dir_/home
  mutable std::mutex copies_mu_;
  mutable std::map<std::string, std::string> copies_;     // source -> its copy in dir_
  mutable std::map<std::string, std::string> reachable_;  // program -> its path in dir_
};

/// Runs `program` with `args` as `writer` (root itself for 0, with HOME `home`; another user
/// through home.RunAs) with the environment of `like`.
RunResult RunInHomeAs(uid_t writer, const std::vector<gid_t>& groups, const NobodysHome& home,
                      const CliRunner& like, const std::string& program,
                      const std::vector<std::string>& args);

/// The owner of `path` (its links not followed), or -1 when there is nothing.
uid_t OwnerOf(const std::string& path);

/// What another user may put at a name in a folder all may write: none of them a file
/// that an open reads or writes at once.
enum class Plant { kFifo, kFolder, kSocket };
/// "a FIFO", "a folder", "a socket".
std::string PlantName(Plant plant);

/// Makes `plant` at `path` (a socket bound and closed, so that no one listens at it), then
/// gives it to `uid` and its group of that number, as that user would have made it (in a
/// sticky folder, one that no other user but root can remove); false where it cannot.
bool PlantAs(uid_t uid, Plant plant, const std::string& path);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_OTHER_USER_H_
