// The old-help template of a generated command (`quorix_help_old_template`): one fixed
// skeleton with the command's request flags inserted as a tree of blocks.
//
// The root block holds the flags of the request's top-level fields; a message field is a
// nested block headed by its name in upper camel case (" [required]" by the profile's
// required rule, a colon and the description the profile picks: its message type's, or
// the field's own first); a oneof is a group headed "<Name> one of" whose members are
// separated by "or:" lines. Within a block the nested blocks come first (in the level's
// order), then the oneof groups, then the block's own flag lines. A flag line is
// "--name <placeholder> (type)" (the name help shows: a recipe's alias that hides the
// generated name, Flag::ShownName; the help printer's placeholders and type names, for
// every package alike: "<[key1=value1[,key2=value2...]]> (string->string)", "--x  (bool)")
// with its tags, the usage text in a column one after the longest flag text of the block,
// continuation lines under it, for an enum the line "A value must be one of: " and one
// " * value" line per value, and for a JSON list, as the help printer writes it in every
// layout, an empty line, "(schema)", an empty line and the commented skeleton of its
// element. Each level is indented by two more blanks, the root by two.
//
// That is the layout `kColumnPerBlock`; under `kHelpPrinterBlocks` the same tree is handed
// to the help printer (`usage::FlagsUsageBlock`), which pads headings and flag lines to
// columns of its own; under `kFieldOrderGroups` the lines follow the schema's field order
// and align in groups.
#ifndef QUORIX_CLI_ENGINE_HELP_BLOCK_H_
#define QUORIX_CLI_ENGINE_HELP_BLOCK_H_

#include <string>

#include "cli/engine/request_flags.h"

namespace quorix::cli::engine {

/// The request-flag block; every line ends with a line break.
std::string RequestFlagsBlock(const RequestFlags& flags);

/// The whole template: the skeleton with the block inserted.
std::string OldHelpTemplate(const RequestFlags& flags);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_HELP_BLOCK_H_
