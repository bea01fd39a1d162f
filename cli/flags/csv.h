// Comma-separated values with the quoting of RFC 4180, as list and map flags write them.
//
// A field in double quotes may hold commas, line breaks and doubled quotes (""), which
// stand for one quote. ReadCsvRecord reads the first record of a text; WriteCsvRecord
// writes one record without its line end.
#ifndef QUORIX_CLI_FLAGS_CSV_H_
#define QUORIX_CLI_FLAGS_CSV_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::flags {

/// The fields of the first record of `text` (leading empty lines are skipped; an empty
/// text gives no fields). A quote inside an unquoted field, or a quoted field that is not
/// closed or is followed by anything but a comma or the line end, is an error:
/// `parse error on line L, column C: bare " in non-quoted field` or
/// `... extraneous or missing " in quoted-field`.
Result<std::vector<std::string>> ReadCsvRecord(std::string_view text);

/// One record: fields joined by commas; a field is quoted when it holds a comma, a quote,
/// a carriage return or a line feed, or begins with white space. No line end is added.
std::string WriteCsvRecord(std::span<const std::string> fields);

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_CSV_H_
