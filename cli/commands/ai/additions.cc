// The makers of the AI commands that AddCustomCommands places. Filling a member is all it
// takes for its command to join the tree at its place; an empty one adds nothing.
#include <memory>
#include <string>

#include "cli/commands/ai/ai_commands.h"
#include "cli/commands/ai/create/create_command.h"
#include "cli/commands/ai/create/wizard/interactive_create.h"
#include "cli/commands/ai/duzezo/duzezo_commands.h"
#include "cli/commands/ai/jobrun/job_run.h"
#include "cli/commands/ai/list/list_command.h"
#include "cli/commands/ai/ssh/duzezo_ssh.h"
#include "cli/commands/ai/ssh/ssh_command.h"
#include "cli/commands/common/msp/logs_command.h"

namespace quorix::cli::ai {

TreeAdditions ProgramAdditions() {
  TreeAdditions additions;
  additions.interactive_create = [] { return InteractiveCreateCmd(); };
  additions.static_create = [](bool endpoint) { return CreateCmd(endpoint); };
  // `logs <id>` of ai, job and endpoint; the duzezo group's joins through `duzezo`, with
  // msp::WorkloadLogs and a map of its own ({"duzezo", DuzezoParentGetter()}).
  additions.logs = &msp::Logs;
  additions.ssh = [](std::string_view kind) {
    return SshCommandFor(std::string(kind), FetchJobOrEndpoint(std::string(kind)));
  };
  additions.job_run = [] { return RunCmd(); };
  // duzezo: create, list, template, logs and ssh of the duzezo group (list and ssh from
  // their own folders). Made last, as it
  // takes the logs maker above for the Duzezo's own `logs`.
  additions.duzezo = [logs = additions.logs](Command& duzezo) {
    DuzezoAdditions more;
    more.list = &NewDuzezoListCommand;
    more.ssh = &DuzezoSshCmd;
    if (logs) {
      more.logs = [logs] {
        return logs("default", "vmapp_id", {{"duzezo", DuzezoParentGetter()}});
      };
    }
    AddDuzezoCommands(duzezo, more);
  };
  return additions;
}

}  // namespace quorix::cli::ai
