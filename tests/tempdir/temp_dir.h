// A temporary folder for tests that no way of ending leaves behind.
//
// The folder is removed when the object is destroyed, and otherwise when the process that
// made it ends: a sweeper process, started beside it, waits on a pipe whose only writers
// are that process and the children it forked without exec, and removes the folder once
// the last of them is gone, however it ended (a failed assertion, _exit, abort, SIGKILL).
// A forked child that destroys its copy of the object (exit() running static destructors,
// say) removes nothing: only the process that made the folder does.
#ifndef QUORIX_TESTS_TEMPDIR_TEMP_DIR_H_
#define QUORIX_TESTS_TEMPDIR_TEMP_DIR_H_

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quorix::testing {

class TempDir {
 public:
  /// Makes `<prefix>-XXXXXX` (mode 0700) under $TMPDIR, else /tmp; aborts when it cannot.
  explicit TempDir(std::string_view prefix);
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  /// The folder's absolute path.
  const std::string& path() const { return path_; }
  /// `relative` inside the folder.
  std::string Path(std::string_view relative) const;

 private:
  std::string path_;
  pid_t owner_ = -1;
  int guard_ = -1;  // the write end of the sweeper's pipe
};

/// The folder of the running test program (made by its main): TMPDIR and TEST_TMPDIR
/// point into it, so what a test writes there goes when the program ends.
void UseProcessTempDir();

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TEMPDIR_TEMP_DIR_H_
