// A direct reader of usage-entry JSON: the text a request schema is carried in is read
// straight into an Entry, without a JSON document in between (the largest request's help
// spent a fifth of its time building and walking that document).
//
//   std::optional<Entry> e = ReadEntryDirect(text);   // nullopt: let the JSON reader decide
//
// It reads only the entry's own shape, exactly as the JSON reader would: the known keys,
// each at most once, strings with every JSON escape and valid UTF-8. Anything else (an
// unknown or repeated key, a malformed text, very deep nesting) gives nullopt, and the
// caller reads the text with the JSON reader, which reports the error or decides.
#ifndef QUORIX_CLI_USAGE_ENTRY_READER_H_
#define QUORIX_CLI_USAGE_ENTRY_READER_H_

#include <optional>
#include <string_view>

#include "cli/usage/entry_record.h"

namespace quorix::cli::usage {

/// The entry in `text`, or nullopt when the text is anything but a well-formed entry in
/// the shape the writers produce.
std::optional<Entry> ReadEntryDirect(std::string_view text);

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_ENTRY_READER_H_
