#include "cli/core/process_args.h"

namespace quorix::cli {
namespace {

std::vector<std::string>& ProcessArgsStorage() {
  static std::vector<std::string> args;
  return args;
}

}  // namespace

void SetProcessArgs(int argc, const char* const* argv) {
  ProcessArgsStorage().assign(argv, argv + argc);
}

const std::vector<std::string>& ProcessArgs() { return ProcessArgsStorage(); }

}  // namespace quorix::cli
