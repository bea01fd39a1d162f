// The texts this build was stamped with. Their definitions are written by CMake from the
// QUORIX_* settings into a file of their own (build_info.cc.in), so a new stamp compiles
// that one file again, not everything that reads the stamp.
#ifndef QUORIX_CLI_APP_VERSION_BUILD_INFO_H_
#define QUORIX_CLI_APP_VERSION_BUILD_INFO_H_

namespace quorix::cli::version {

/// "<unknown>" for a build that carries no version.
extern const char kBuildMarker[];
/// The semantic version of this build.
extern const char kVersion[];
/// When it was built: "2026-10-22T08-23-45Z" (UTC; "-" between the time's parts).
extern const char kBuildTime[];

}  // namespace quorix::cli::version

#endif  // QUORIX_CLI_APP_VERSION_BUILD_INFO_H_
