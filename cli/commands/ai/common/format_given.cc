#include "cli/commands/ai/common/format_given.h"

#include "cli/core/command_run.h"

namespace quorix::cli::ai {

const io::OutputFormat* GivenFormat(const CommandRun& cmd, const io::OutputFormat* format) {
  const flags::Flag* flag = cmd.RunFlags().Lookup("format");
  if (flag == nullptr || !flag->Changed()) return nullptr;
  return format;
}

}  // namespace quorix::cli::ai
