// Packaging of a local script directory for `ai job run`: the files under a root, less the
// built-in exclusions and the ignore file's patterns, packed into a tar.gz in memory, then
// written with a small shell runner to two owner-only temporary files that the job gets as
// injected files.
//
//   RunPackage pkg;
//   if (Status s = PackageScript(root, "main.py", &pkg); !s) {
//     // Over the compressed limit, pkg.files and pkg.compressed_bytes still tell why.
//   }
//   ... run.inject_file_strings = pkg.injects; ...
//   pkg.Cleanup();   // on every way out, once the job request has been built
//
// Inside the container the runner unpacks the archive into /app, installs
// requirements.txt when one was shipped, and runs the entry with its arguments.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_PACKAGE_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_PACKAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/fs/transient_files.h"
#include "base/result.h"
#include "cli/commands/ai/jobrun/packed_file.h"

namespace quorix::cli::ai {

/// The container paths of the archive and of the runner, and where the archive unpacks.
inline constexpr char kPackageArchiveName[] = ".quorix-code.tar.gz";
inline constexpr char kPackageArchiveContainerPath[] = "/app/.quorix-code.tar.gz";
inline constexpr char kPackageRunnerContainerPath[] = "/app/.quorix-run.sh";
inline constexpr char kPackageExtractDir[] = "/app";
/// The sizes of the listed files may add up to this many bytes.
inline constexpr int64_t kPackageRawLimit = 64 << 20;
/// The archive may be this long: the limit of one injected file.
inline constexpr int64_t kPackageCompressedLimit = 64 << 10;

/// What packaging may use; the defaults are the command's.
struct PackageSettings {
  int64_t raw_limit = kPackageRawLimit;
  int64_t compressed_limit = kPackageCompressedLimit;
  /// Where the temporary files go; empty for $TMPDIR, else /tmp. A directory whose path
  /// holds ":" is never used (the injected-file text ends its local path at the first
  /// colon): /tmp is used instead.
  std::string temp_dir;
  /// The run's environment, where TMPDIR is read.
  Environment env;
};

/// The result of packaging. Movable, not copyable; the destructor does not clean up.
class RunPackage {
 public:
  RunPackage() = default;
  RunPackage(RunPackage&& other) noexcept;
  RunPackage& operator=(RunPackage&& other) noexcept;
  RunPackage(const RunPackage&) = delete;
  RunPackage& operator=(const RunPackage&) = delete;
  ~RunPackage() = default;

  /// "<temporary archive>:/app/.quorix-code.tar.gz", "<temporary runner>:/app/.quorix-run.sh".
  std::vector<std::string> injects;
  std::string container_command = "/bin/sh";
  std::string entry = kPackageRunnerContainerPath;
  /// Every packaged file, in archive order.
  std::vector<PackedFile> files;
  /// The archive's length in bytes.
  int64_t compressed_bytes = 0;
  /// Lines of the ignore file that have no effect, for the command to print.
  std::vector<std::string> warnings;

  /// The temporary files that exist until Cleanup (archive, then runner). They are
  /// registered as transient files meanwhile: a termination signal at its default action
  /// removes them.
  const std::vector<std::string>& TemporaryFiles() const { return temporary_files_; }
  /// Removes both temporary files (if any); idempotent.
  void Cleanup();

 private:
  friend Status PackageScript(const std::string& root, const std::string& entry, RunPackage* out,
                              const PackageSettings& settings);
  std::vector<std::string> temporary_files_;
  std::vector<quorix::fs::TransientFile> registered_;
};

/// Packages `root` (an absolute directory) for the entry `entry` (a path relative to
/// `root`, in the form of PackedFile::rel). On the over-limit failure of the archive,
/// returns the error and leaves in *out only files, compressed_bytes and warnings (no
/// injects, no temporary files); other failures once the ignore file is read leave only
/// warnings. Any failure leaves no temporary file behind.
Status PackageScript(const std::string& root, const std::string& entry, RunPackage* out,
                     const PackageSettings& settings = {});

/// "\n\nLargest files:" and up to `n` rows "\n  %8s  %s" (size, path), largest first and
/// equal sizes by path; empty for no files.
std::string LargestFilesHint(const std::vector<PackedFile>& files, size_t n);

/// The runner script's text for `entry`, a path relative to `app_dir`, where the archive
/// lies (as .quorix-code.tar.gz) and is unpacked.
std::string RunnerScript(const std::string& entry, const std::string& app_dir = kPackageExtractDir);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_PACKAGE_H_
