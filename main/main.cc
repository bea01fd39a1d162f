// The quorix command.
#include "cli/core/executable_path.h"
#include "main/entry.h"

int main(int argc, char** argv) {
  quorix::cli::InitExecutablePath(argc > 0 ? argv[0] : "");
  return quorix::entry::Run(argc, argv);
}
