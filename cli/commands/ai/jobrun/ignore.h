// What `ai job run` leaves out of a package: the built-in caches, virtual environments and
// version-control directories, the built-in name patterns, and the patterns of the root's
// ignore file. The ignore file holds one pattern a line:
//
//   # comment             skipped, as are empty lines
//   data/                 directories named data at any depth (a trailing "/": directories only)
//   /build                the entry named build at the root only (a leading "/": rooted)
//   src/gen               that relative path only (a "/" inside: rooted)
//   *.ckpt                names; "*", "?", "[a-z]", "[^a]" and "\" escapes; whole-name match
//   !keep.txt             no effect (there is no negation): the load warns about it
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_IGNORE_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_IGNORE_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::ai {

/// The ignore file's name; only the root's is read, and none is packaged.
inline constexpr char kIgnoreFileName[] = ".quorixignore";

/// One pattern line.
struct IgnorePattern {
  /// The pattern without the one trailing and the one leading "/".
  std::string glob;
  /// The line ended in "/": directories only.
  bool dir_only = false;
  /// The line began with "/" or holds a "/": matched against the whole relative path.
  bool rooted = false;
};

/// The patterns of an ignore file, in line order.
struct IgnoreMatcher {
  std::vector<IgnorePattern> patterns;
  /// Lines that have no effect, worded for the user.
  std::vector<std::string> warnings;

  /// Whether a pattern leaves out `rel` (its last element `name`).
  bool Match(std::string_view rel, std::string_view name, bool is_dir) const;
};

/// The patterns of an ignore file's text.
IgnoreMatcher ParseIgnoreFile(std::string_view text);

/// The root's ignore file; no file gives no patterns. A file that cannot be read is an
/// invalid-argument error "read .quorixignore: <cause>".
Result<IgnoreMatcher> LoadIgnoreFile(const std::string& root);

/// Whether `pattern` matches the whole of `text` ("*" and "?" never match "/"). A
/// malformed pattern (an unclosed class, a trailing "\") matches nothing.
bool GlobMatch(std::string_view pattern, std::string_view text);

/// Whether the walk skips the directory `rel` (and all beneath it).
bool IsIgnoredDir(std::string_view rel, std::string_view name, const IgnoreMatcher& matcher);
/// Whether the walk leaves out the regular file `rel`.
bool IsIgnoredFile(std::string_view rel, std::string_view name, const IgnoreMatcher& matcher);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_IGNORE_H_
