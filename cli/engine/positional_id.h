// Where a method command puts a positional ID: the command's `--id` flag, its own or the
// alias of the request's ID field that help lists as the "id" argument (a log export's
// `--id` for `export_operation_id`). A command without one has no place for the word, so
// it is refused before anything is called, with what the command takes instead: a word
// dropped in silence would send a request without what the user meant it to hold.
//
//   auto positional = io::ParsePositionalArgs(args);
//   if (Status s = PlacePositionalId(cmd, positional->id, *request_flags); !s) return s;
#ifndef QUORIX_CLI_ENGINE_POSITIONAL_ID_H_
#define QUORIX_CLI_ENGINE_POSITIONAL_ID_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/engine/request_flags.h"

namespace quorix::cli::engine {

/// Sets `--id` to the positional `id` (reconciled with a given `--id` as io::GetResourceID
/// does; nothing for an empty one). Without an `--id` flag a non-empty `id` is an
/// invalid-argument error: "unexpected argument %q: <command> takes no ID, only input
/// data (json or yaml); use --x" with the flags of IdentifyingFlags (no "use" without
/// any), the word as QuotedExcerpt shows it, or "(its text is not shown)" when
/// the request takes a secret.
Status PlacePositionalId(const CommandRun& cmd, std::string_view id, const RequestFlags& request);

/// The flags that take what a positional ID would name, as help shows them ("--name"):
/// the string fields `name` and `*_id` of the request and of its top-level `metadata`,
/// `name` first, then the others in declaration order; else `--parent-id`; else the
/// request's own other string fields (no page token) when there are at most three.
std::vector<std::string> IdentifyingFlags(const RequestFlags& request);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_POSITIONAL_ID_H_
