// Census of the process-wide descriptor pool: how many files, messages, enums, services,
// methods and extensions the generated code has registered for a part of the schema.
//
// Tests compare these counts with the schema's published figures, so a file, message
// or option lost in transcription shows up as a wrong number:
//
//   Census c = vosdk::proto::CensusOfPackage("quorix.common.v1");
//   EXPECT_EQ(c.messages, 34);
#ifndef QUORIX_VOSDK_PROTO_CENSUS_CENSUS_H_
#define QUORIX_VOSDK_PROTO_CENSUS_CENSUS_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vosdk::proto {

/// Counts over a set of registered files.
struct Census {
  int files = 0;               ///< files in the set
  int content_free_files = 0;  ///< files that declare no message, enum, service or extension
  int messages = 0;            ///< message types, nested ones counted, map entries not
  int map_entries = 0;         ///< the implicit entry messages of map fields
  int enums = 0;               ///< enum types, nested ones counted
  int services = 0;            ///< services
  int methods = 0;             ///< methods of those services
  int extensions = 0;          ///< extensions, at file level and nested in messages

  bool operator==(const Census&) const = default;
};

/// "files=8 content_free=0 messages=34 …", for test failure messages.
std::ostream& operator<<(std::ostream& out, const Census& census);

/// The paths of every file registered by generated code, sorted.
std::vector<std::string> RegisteredFiles();

/// The paths of the registered files whose package is exactly `package`, sorted.
std::vector<std::string> FilesOfPackage(std::string_view package);

/// Counts over the registered files whose package is exactly `package`.
Census CensusOfPackage(std::string_view package);

/// Counts over the registered files that lie directly in the directory `dir`
/// ("quorix/iam/v1"), not in its subdirectories.
Census CensusOfDirectory(std::string_view dir);

/// Counts over the given registered files; unknown paths are skipped.
Census CensusOfFiles(const std::vector<std::string>& paths);

}  // namespace vosdk::proto

#endif  // QUORIX_VOSDK_PROTO_CENSUS_CENSUS_H_
