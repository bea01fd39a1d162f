// The oneof exclusion lists that name the enclosing oneofs innermost first, in the
// schema's order, as some packages write them (`ExclusionLists::kEnclosingOneofsInnermostFirst`).
#ifndef QUORIX_CLI_ENGINE_ONEOF_EXCLUSIONS_H_
#define QUORIX_CLI_ENGINE_ONEOF_EXCLUSIONS_H_

#include <string>
#include <vector>

#include "cli/engine/flag_levels.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::engine {

/// A oneof member as an entry of the other members' exclusion lists: its flags' names, or,
/// past three flags, one "<member's flag prefix>-... flags group" entry.
std::vector<std::string> OneofMemberEntries(const OneofMember& m);

/// Gives every flag below `root` that lies in a oneof member its
/// `quorix_annotation_mutually_exclusive_flag` list: for each enclosing oneof, innermost
/// first, its other members in declaration order, each by its flags' names in definition
/// order, or, past three flags, by one "<member's flag prefix>-... flags group" entry. The
/// flags are looked up in `command_flags` by name; the flags of a oneof's only member get
/// no entries from it.
void AnnotateExclusionsInnermostFirst(const Level& root, flags::FlagSet& command_flags);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_ONEOF_EXCLUSIONS_H_
