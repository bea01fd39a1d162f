// The folders made for a file that is about to be written, taken away again when the
// write fails, so that only a file that is written leaves folders behind.
//
//   Result<MadeFolders> made = MadeFolders::Make("sub/dir", 0755);   // makes sub, sub/dir
//   if (Status saved = Save("sub/dir/kc"); !saved) made->Remove();   // both go again
#ifndef QUORIX_CLI_COMMANDS_DE8V_MADE_FOLDERS_H_
#define QUORIX_CLI_COMMANDS_DE8V_MADE_FOLDERS_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/result.h"

namespace quorix::cli::de8v {

/// See the file comment.
class MadeFolders {
 public:
  /// Makes the folders of `dir` that are missing, outermost first, with `mode` (through
  /// fs::MakeDirs: a folder made in another user's folder becomes theirs), and keeps which
  /// it made. Nothing to make: none made. A failure removes the ones made before it.
  static Result<MadeFolders> Make(const std::string& dir, mode_t mode);

  /// Removes the folders made, innermost first, each only while it is empty (what another
  /// process put in one meanwhile keeps it and those around it).
  void Remove();

  /// The folders made, outermost first.
  const std::vector<std::string>& made() const { return made_; }

 private:
  std::vector<std::string> made_;
};

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_MADE_FOLDERS_H_
