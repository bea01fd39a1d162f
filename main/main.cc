// The quorix command. For now it knows only its name and version; the command tree
// is assembled here as the command groups arrive.
#include <cstdio>
#include <string_view>

#include "cli/internal/version/build_info.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "help") {
      std::printf("quorix %s: the command-line client of the platform\n\nUsage:\n  quorix [flags]\n\nFlags:\n  -h, --help      help for quorix\n  -v, --version   version for quorix\n", quorix::cli::version::kVersion);
      return 0;
    }
    if (arg == "--version" || arg == "-v" || arg == "version") {
      std::printf("quorix %s\n", quorix::cli::version::kVersion);
      return 0;
    }
  }
  std::printf("quorix %s\n", quorix::cli::version::kVersion);
  return 0;
}
