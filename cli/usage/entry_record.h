// One usage entry as a record: the shape of a request message, or of one JSON-valued
// flag's value, that its JSON carries (entry.h reads, writes and prints it).
#ifndef QUORIX_CLI_USAGE_ENTRY_RECORD_H_
#define QUORIX_CLI_USAGE_ENTRY_RECORD_H_

#include <map>
#include <string>
#include <vector>

namespace quorix::cli::usage {

/// A short marker such as "[required]".
using Tag = std::string;

/// One usage entry; every key of its JSON is left out when empty.
struct Entry {
  std::string Name;
  bool IsList = false;
  /// "structure", "map", "enum", "enum_value", "duration", "timestamp" or a scalar name.
  std::string Type;
  std::vector<Tag> Tags;
  std::vector<std::string> Comments;
  /// Sibling fields that cannot be set together with this one.
  std::vector<std::string> Oneofs;
  /// Fields of a structure; "key" and "value" of a map. Ordered by key in byte order.
  std::map<std::string, Entry> Children;
  std::vector<Entry> EnumValues;
};

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_ENTRY_RECORD_H_
