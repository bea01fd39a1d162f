#include "cli/core/run_terminals.h"

#include <unistd.h>

namespace quorix::cli {
namespace {

const ContextKey<StandardTerminals> kTerminalsKey;

}  // namespace

bool DescriptorIsTerminal(int fd) { return isatty(fd) == 1; }

StandardTerminals AskStandardTerminals(bool (*is_terminal)(int fd)) {
  return {.out = is_terminal(STDOUT_FILENO), .err = is_terminal(STDERR_FILENO)};
}

Context WithStandardTerminals(const Context& ctx, StandardTerminals terminals) {
  return ctx.WithValue(kTerminalsKey, terminals);
}

const StandardTerminals* StandardTerminalsOf(const Context& ctx) {
  return ctx.Value(kTerminalsKey);
}

}  // namespace quorix::cli
