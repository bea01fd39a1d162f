// Texts of the infrastructure configuration language: quoted strings and identifiers.
//
// A quoted string escapes `"`, `\`, line breaks, tabs and other control characters, and
// doubles the template openers "${" and "%{", so a value (an ID, a path, a client ID) is
// always read back as exactly its text and never as an interpolation.
#ifndef QUORIX_CLI_OUTPUT_TERRAFORM_HCL_TEXT_H_
#define QUORIX_CLI_OUTPUT_TERRAFORM_HCL_TEXT_H_

#include <string>
#include <string_view>

namespace quorix::cli::terraform {

/// `text` as a quoted string of the configuration language.
std::string QuoteHCL(std::string_view text);

/// Whether `name` may stand unquoted as a resource type name: lower-case letters, digits
/// and "_", beginning with a letter.
bool IsResourceTypeName(std::string_view name);

}  // namespace quorix::cli::terraform

#endif  // QUORIX_CLI_OUTPUT_TERRAFORM_HCL_TEXT_H_
