// The process's command line, recorded once by main: the line a run takes when no other was
// set (Command::SetArgs), and what help for aliases and the warnings read of it.
//
//   SetProcessArgs(argc, argv);
//   ProcessArgs()[0];   // the program name, as the process was started
#ifndef QUORIX_CLI_CORE_PROCESS_ARGS_H_
#define QUORIX_CLI_CORE_PROCESS_ARGS_H_

#include <string>
#include <vector>

namespace quorix::cli {

/// Records the process's command line, program name first.
void SetProcessArgs(int argc, const char* const* argv);
/// The process's command line as recorded, program name first (empty when not recorded).
const std::vector<std::string>& ProcessArgs();

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_PROCESS_ARGS_H_
