// Duzezo templates: the global VM-application templates of kind "duzezo" that a Duzezo can
// be created from. Users name one by its short name, the platform by its ID:
//
//   jupyter  <->  vmapptemplate-g00duzezo-jupyter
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
#include "cli/core/command.h"
#include "cli/output/output_format.h"
#include "quorix/applications/v1alpha1/vmapp_template.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/services/quorix/applications/v1alpha1/services.h"

namespace quorix::cli::ai {

/// The prefix of every template ID.
inline constexpr std::string_view kTemplateIdPrefix = "vmapptemplate-";

/// The template ID that `argument` names: an argument beginning with "vmapptemplate-" is
/// taken as an ID unchanged; any other is a short name, which "duzezo-" must turn into a
/// valid weak ID (else the invalid-argument error "invalid Duzezo template name %q: weak
/// id %q is invalid").
Result<std::string> ResolveDuzezoTemplateId(std::string_view argument);

/// The short name of template `id`, or `id` itself when it is not the ID of a Duzezo
/// template (type vmapptemplate, routing code g00, no reserved part, a weak ID of
/// "duzezo-" and at least one character more).
std::string DuzezoTemplateName(std::string_view id);

/// Every global Duzezo template, page after page in the service's order, leaving out
/// those whose ID is no Duzezo template's. A failed call is an auxiliary-call error; a
/// page token the service repeats is an internal error, as following it would never end.
Result<std::vector<::quorix::applications::v1alpha1::VmAppTemplate>> ListGlobalDuzezoTemplates(
    const vosdk::conn::CallContext& ctx,
    ::vosdk::services::applications::v1alpha1::VmAppTemplateService& client);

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
