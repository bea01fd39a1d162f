// quorix with a second `version` command: a tree that must not start.
#include "cli/core/command.h"
#include "main/entry.h"

int main(int argc, char** argv) {
  return quorix::entry::Run(argc, argv, [](quorix::cli::Command& root) {
    root.AddCommand(std::make_unique<quorix::cli::Command>("version"));
  });
}
