// FormatNumber: a number as JSONPath templates print it (jsonpath.h).
//
//   FormatNumber(3)      // "3"
//   FormatNumber(0.5)    // "0.5"
#ifndef QUORIX_CLI_OUTPUT_JSONPATH_NUMBER_H_
#define QUORIX_CLI_OUTPUT_JSONPATH_NUMBER_H_

#include <string>

namespace quorix::cli::io::jsonpath {

/// A number as the templates print it: integral values below 2^53 in plain decimal,
/// others in the shortest form that reads back exactly.
std::string FormatNumber(double value);

}  // namespace quorix::cli::io::jsonpath

#endif  // QUORIX_CLI_OUTPUT_JSONPATH_NUMBER_H_
