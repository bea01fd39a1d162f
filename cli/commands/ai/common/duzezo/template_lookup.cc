#include "cli/commands/ai/common/duzezo/template_lookup.h"

#include <fmt/format.h>

#include <set>
#include <utility>

#include "base/error.h"
#include "base/text.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::ai {
namespace {

namespace apps = ::quorix::applications::v1alpha1;

constexpr std::string_view kTemplateType = "vmapptemplate";
constexpr std::string_view kTemplateRoutingCode = "g00";
constexpr std::string_view kWeakIdPrefix = "duzezo-";
constexpr std::string_view kTemplateKind = "duzezo";

}  // namespace

Result<std::string> ResolveDuzezoTemplateId(std::string_view argument) {
  if (argument.starts_with(kTemplateIdPrefix)) return std::string(argument);
  const std::string weak = std::string(kWeakIdPrefix) + std::string(argument);
  auto valid = vosdk::vrid::NewWeakID(weak);
  if (!valid) {
    return Fail(errors::NewInvalidArgumentError(
        Error::Wrap("invalid Duzezo template name " + Quote(argument), std::move(valid).error())));
  }
  return fmt::format("{}-{}{}", kTemplateType, kTemplateRoutingCode, weak);
}

std::string DuzezoTemplateName(std::string_view id) {
  auto parsed = vosdk::vrid::Parse(id);
  if (!parsed) return std::string(id);
  const std::string& weak = parsed->weak_id.String();
  if (parsed->type.String() != kTemplateType ||
      parsed->routing_code.String() != kTemplateRoutingCode || !parsed->reserved.String().empty() ||
      !weak.starts_with(kWeakIdPrefix) || weak.size() == kWeakIdPrefix.size()) {
    return std::string(id);
  }
  return weak.substr(kWeakIdPrefix.size());
}

Result<std::vector<apps::VmAppTemplate>> ListGlobalDuzezoTemplates(
    const vosdk::conn::CallContext& ctx,
    ::vosdk::services::applications::v1alpha1::VmAppTemplateService& client) {
  apps::ListVmAppTemplatesRequest request;
  request.set_kind(std::string(kTemplateKind));
  request.set_global_only(true);
  std::vector<apps::VmAppTemplate> templates;
  std::set<std::string> seen = {""};
  while (true) {
    auto page = client.List(ctx, request, {});
    if (!page) return Fail(errors::NewExtraCallError(std::move(page).error()));
    for (apps::VmAppTemplate& item : *page->mutable_items()) {
      const std::string& id = item.metadata().id();
      if (DuzezoTemplateName(id) == id) continue;
      templates.push_back(std::move(item));
    }
    const std::string& next = page->next_page_token();
    if (next.empty()) break;
    if (!seen.insert(next).second) {
      return Fail(errors::NewInternalError(
          Error("the service repeated the page token " + Quote(next) + " of an earlier page")));
    }
    request.set_page_token(next);
  }
  return templates;
}

}  // namespace quorix::cli::ai
