#include "cli/commands/ai/common/duzezo/raverere_scripts.h"

#include <string>
#include <vector>

#include "cli/commands/ai/common/duzezo/raverere_paths.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/shell_quote.h"

namespace quorix::cli::ai {

std::string RaverereBootstrapScript(std::string_view workspace, std::string_view dir) {
  const std::string editable = JoinContainerPath(workspace, kRaverereWorkspaceDir);
  std::string script = "mkdir -p " + ShellQuote(editable) + " || exit $?";
  const std::pair<const char*, const char*> copies[] = {
      {kRaverereCommandFile, kRaverereEditableCommandFile},
      {kRaverereRerunFile, kRaverereRerunFile},
  };
  for (const auto& [source_name, target_name] : copies) {
    const std::string source = ShellQuote(JoinContainerPath(dir, source_name));
    const std::string target = ShellQuote(JoinContainerPath(editable, target_name));
    script += "\nif [ ! -e " + target + " ]; then\n  cp " + source + " " + target +
              " || exit $?\n  chmod u+rw " + target + " || exit $?\nfi";
  }
  return script;
}

std::string RaverereHelper(std::string_view workspace, std::string_view dir) {
  const std::string command_file = JoinContainerPath(
      JoinContainerPath(workspace, kRaverereWorkspaceDir), kRaverereEditableCommandFile);
  return "#!/bin/sh\n" + RaverereBootstrapScript(workspace, dir) +
         "\n"
         "if [ \"${1:-}\" != run ]; then\n"
         "  printf '%s\\n' 'Usage: raverere run' >&2\n"
         "  exit 2\n"
         "fi\n"
         "command_file=" +
         ShellQuote(command_file) +
         "\n"
         "if [ ! -f \"$command_file\" ]; then\n"
         "  printf 'Editable RaverEre command %s is not a regular file.\\n' \"$command_file\" "
         ">&2\n"
         "  exit 2\n"
         "fi\n"
         "printf 'Running editable Job command from %s:\\n' \"$command_file\" >&2\n"
         "while IFS= read -r line || [ -n \"$line\" ]; do\n"
         "  printf '  %s\\n' \"$line\" >&2\n"
         "done < \"$command_file\"\n"
         "sh \"$command_file\"\n"
         "status=$?\n"
         "printf 'RaverEre command exited with status %s\\n' \"$status\" >&2\n"
         "exit \"$status\"\n";
}

std::string DuzezoRunImpl::RaverereBootstrapScript() const {
  return ai::RaverereBootstrapScript(workspace_path, raverere_directory);
}

}  // namespace quorix::cli::ai
