// quorix with the logging commands under its logging group, as the entry will add them.
#include "cli/core/command.h"
#include "cli/custom/quorix/logging/logging_commands.h"
#include "main/entry.h"

int main(int argc, char** argv) {
  return quorix::entry::Run(argc, argv, [](quorix::cli::Command& root) {
    (void)quorix::cli::custom::logging::AddToRoot(root);
  });
}
