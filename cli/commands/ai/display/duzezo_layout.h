// The readable layout of a Duzezo, as its `get` and create print it: the Duzezo (ID, name,
// state, message, age), its public URLs, container, resources, workspace, volumes,
// instances, labels (sorted by key) and metadata. Absent messages read as empty fields;
// write errors on the output are not reported.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_DUZEZO_LAYOUT_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_DUZEZO_LAYOUT_H_

#include <iosfwd>

#include "base/text.h"
#include "quorix/ai/v1/duzezo.pb.h"

namespace quorix::cli::ai {

/// Writes the layout of `duzezo` to `out`, with its age at `now`, its states coloured when
/// `color` (ColorsOn).
void PrintDuzezo(std::ostream& out, const ::quorix::ai::v1::Duzezo& duzezo, Timestamp now,
                 bool color);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_DUZEZO_LAYOUT_H_
