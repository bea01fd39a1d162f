// `ai duzezo template list`: the Duzezo templates (see template_lookup.h) as a table.
//
//   quorix ai duzezo template list
//   Name     Display Name  Description
//   jupyter  Jupyter Lab   A notebook server
#ifndef QUORIX_CLI_COMMANDS_AI_DUZEZO_TEMPLATES_H_
#define QUORIX_CLI_COMMANDS_AI_DUZEZO_TEMPLATES_H_

#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands/ai/common/duzezo/template_lookup.h"
#include "cli/core/command.h"
#include "cli/output/output_format.h"
#include "quorix/applications/v1alpha1/vmapp_template.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/services/quorix/applications/v1alpha1/services.h"

namespace quorix::cli::ai {

/// The table of `templates` (short name, display name, description), aligned; an
/// internal error when the output fails.
Status WriteDuzezoTemplateTable(
    std::ostream& out, std::span<const ::quorix::applications::v1alpha1::VmAppTemplate> templates);

/// What `template list` runs on.
struct TemplateListDeps {
  std::shared_ptr<::vosdk::services::applications::v1alpha1::VmAppTemplateService> client;
  vosdk::conn::CallContext ctx;
  /// --format when it was given: the templates as one list response in it.
  const io::OutputFormat* format = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
};

/// Lists the templates: in the given format, else as the table, else (none) the line
/// "No Duzezo templates" on the error stream.
Status RunDuzezoTemplateList(const TemplateListDeps& deps);

/// The `template` group with its `list` command.
std::unique_ptr<Command> DuzezoTemplateCmd();

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DUZEZO_TEMPLATES_H_
