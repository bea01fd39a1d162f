// Pages of the global template listing for the fake platform to answer with.
//
//   platform_->Respond(testing::kTemplateList,
//                      testing::TemplatePage({testing::Template(id, "Jupyter", "")}, ""));
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_TEMPLATE_PAGES_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_TEMPLATE_PAGES_H_

#include <string>
#include <utility>
#include <vector>

#include "quorix/applications/v1alpha1/vmapp_template.pb.h"
#include "quorix/applications/v1alpha1/vmapp_template_service.pb.h"

namespace quorix::cli::ai::testing {

inline constexpr char kTemplateList[] = "/quorix.applications.v1alpha1.VmAppTemplateService/List";

/// A template with its ID, display name and description.
inline ::quorix::applications::v1alpha1::VmAppTemplate Template(std::string id, std::string name,
                                                                std::string description) {
  ::quorix::applications::v1alpha1::VmAppTemplate t;
  t.mutable_metadata()->set_id(std::move(id));
  t.mutable_metadata()->set_name(std::move(name));
  t.mutable_status()->set_description(std::move(description));
  return t;
}

/// One page of `items` with the token of the next one (empty: the last page).
inline ::quorix::applications::v1alpha1::ListVmAppTemplatesResponse TemplatePage(
    std::vector<::quorix::applications::v1alpha1::VmAppTemplate> items, std::string next) {
  ::quorix::applications::v1alpha1::ListVmAppTemplatesResponse page;
  for (auto& t : items) *page.add_items() = std::move(t);
  page.set_next_page_token(std::move(next));
  return page;
}

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_TEMPLATE_PAGES_H_
