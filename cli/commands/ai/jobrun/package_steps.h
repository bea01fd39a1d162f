// The steps of PackageScript, apart so that tests can change the tree between them (a file
// that grows, a symbolic link swapped in) and so that each is tested on its own.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_PACKAGE_STEPS_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_PACKAGE_STEPS_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/result.h"
#include "cli/commands/ai/jobrun/ignore.h"
#include "cli/commands/ai/jobrun/packed_file.h"

namespace quorix::cli::ai {

/// A file as the walk saw it: which file it was, so that the archive copies that one.
struct ListedFile {
  PackedFile file;
  dev_t device = 0;
  ino_t inode = 0;
};

/// Every regular file under `root` that the exclusions leave, depth first and each
/// directory's entries in byte order; links and special files are skipped, never
/// followed. Fails as soon as the sizes add up to more than `raw_limit`
/// (invalid-argument); other failures are internal errors "scan <root>: <cause>".
Result<std::vector<ListedFile>> CollectContext(const std::string& root,
                                               const IgnoreMatcher& matcher, int64_t raw_limit);

/// The tar.gz of `files`, in their order. Each file is opened below `root` without
/// following a link at any step and must still be the file the walk listed; exactly the
/// listed size is copied (a file that has grown since is cut there, one that has shrunk
/// fails). Internal errors.
Result<std::string> BuildTarGz(const std::string& root, const std::vector<ListedFile>& files);

/// The directory for the temporary files: `configured`, else TMPDIR of `env`, else /tmp;
/// a path holding ":" gives /tmp.
std::string PackageTempDir(const std::string& configured, const Environment& env);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_PACKAGE_STEPS_H_
