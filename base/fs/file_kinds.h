// The kinds of file the program reads, each with the most bytes one may hold: every read
// of a whole file names its kind (ReadWholeFile), so that a device, a FIFO or a huge file
// where a small file belongs is refused at once instead of being read until memory runs
// out. Every bound is set here, and only here.
#ifndef QUORIX_BASE_FS_FILE_KINDS_H_
#define QUORIX_BASE_FS_FILE_KINDS_H_

#include <cstddef>
#include <string_view>

namespace quorix::fs {

/// A kind of file: what it is called in errors, its bound, and whether only a regular
/// file may hold it.
struct FileKind {
  std::string_view name;
  size_t max_bytes;
  /// A pipe or a device may stand for it (a value the user points at, such as a prompt's
  /// answer read from a file); otherwise only a regular file is read.
  bool any_file = false;
};

inline constexpr size_t kKiB = 1024;
inline constexpr size_t kMiB = 1024 * kKiB;

/// The client's configuration, a kubeconfig, the Docker and SSH configuration, SSH known
/// hosts, a shared storage configuration: text a person keeps, with a few embedded
/// certificates at most.
inline constexpr FileKind kConfigFile{"configuration file", 16 * kMiB};
/// The credentials cache, service-account keys, token files, SSH private keys.
inline constexpr FileKind kCredentialsFile{"credentials file", 4 * kMiB};
/// Trusted TLS roots in PEM (a system's whole bundle is a few hundred KiB).
inline constexpr FileKind kTlsRootsFile{"TLS roots file", 16 * kMiB};
/// The client's own state in its directory (the version check's time, the feedback
/// record): a few lines.
inline constexpr FileKind kStateFile{"state file", 64 * kKiB};
/// An ignore file of a job's directory: patterns, one a line.
inline constexpr FileKind kIgnoreFile{"ignore file", 1 * kMiB};
/// A job's run configuration: a request the platform takes in one message.
inline constexpr FileKind kRunConfigFile{"run configuration", 4 * kMiB};
/// A request text the user points at (a prompt's answer "file://…", the text an editor
/// left), which may come through a pipe: the largest request the platform takes.
inline constexpr FileKind kRequestText{"request text", 4 * kMiB, /*any_file=*/true};
/// A document the program generates or is given to convert (an OpenAPI document, a
/// generated Terraform configuration).
inline constexpr FileKind kGeneratedDocument{"document", 256 * kMiB};
/// A record of the system (/proc): a few lines.
inline constexpr FileKind kSystemRecord{"system record", 1 * kMiB};

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_FILE_KINDS_H_
