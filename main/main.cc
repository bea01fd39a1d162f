// The quorix command.
#include "cli/core/executable_path.h"
#include "main/entry.h"

// Start-up registers no schema descriptors; see proto/descriptors.h.
extern "C" const bool quorix_lazy_schema_descriptors = true;

int main(int argc, char** argv) {
  quorix::cli::InitExecutablePath(argc > 0 ? argv[0] : "");
  return quorix::entry::Run(argc, argv);
}
