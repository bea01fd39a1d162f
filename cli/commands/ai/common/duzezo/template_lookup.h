// The Duzezo templates a Duzezo is made from: the global VM-application templates of kind
// "duzezo". Users name one by its short name, the platform by its ID:
//
//   jupyter  <->  vmapptemplate-g00duzezo-jupyter
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TEMPLATE_LOOKUP_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TEMPLATE_LOOKUP_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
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

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TEMPLATE_LOOKUP_H_
