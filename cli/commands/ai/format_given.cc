#include "cli/commands/ai/format_given.h"

#include "cli/globals/global_options.h"

namespace quorix::cli::ai {

const io::OutputFormat* GivenFormat(Command& cmd) {
  const flags::Flag* format = cmd.Flags().Lookup("format");
  if (format == nullptr || !format->Changed()) return nullptr;
  return Globals().format;
}

}  // namespace quorix::cli::ai
