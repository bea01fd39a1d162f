// Interned strings: one stored copy per distinct text, kept for the life of the process.
//
// Annotation keys are a handful of texts set on thousands of flags and commands; interned,
// each set stores a view instead of a copy.
#ifndef QUORIX_CLI_FLAGS_INTERNED_H_
#define QUORIX_CLI_FLAGS_INTERNED_H_

#include <string_view>

namespace quorix::cli {

/// A view of the process-wide copy of `text`; equal texts give the same view.
std::string_view Intern(std::string_view text);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_FLAGS_INTERNED_H_
