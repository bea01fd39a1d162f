#include "vosdk/services/client/filter.h"

#include "vosdk/services/client/invoke.h"

namespace vosdk::services::client::internal {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

PageWalker::PageWalker(std::shared_ptr<iface::SDKWithParentID> sdk, const Method& list,
                       conn::CallContext ctx, std::unique_ptr<Message> request,
                       conn::CallOptions options, const Message& response_prototype,
                       int items_field)
    : sdk_(std::move(sdk)),
      list_(&list),
      ctx_(std::move(ctx)),
      request_(std::move(request)),
      options_(std::move(options)),
      response_prototype_(&response_prototype),
      items_field_(items_field) {}

void PageWalker::Run(
    const std::function<bool(const Message* item, const quorix::Error* error)>& visit) {
  const FieldDescriptor* items =
      response_prototype_->GetDescriptor()->FindFieldByNumber(items_field_);
  const FieldDescriptor* next =
      response_prototype_->GetDescriptor()->FindFieldByName("next_page_token");
  const FieldDescriptor* token = request_->GetDescriptor()->FindFieldByName("page_token");
  for (;;) {
    std::unique_ptr<Message> page(response_prototype_->New());
    auto connection = Invoke(*sdk_, *list_, ctx_, *request_, request_.get(), page.get(), options_);
    if (!connection) {
      visit(nullptr, &connection.error());
      return;
    }
    const auto* r = page->GetReflection();
    for (int i = 0, n = r->FieldSize(*page, items); i < n; ++i) {
      if (!visit(&r->GetRepeatedMessage(*page, items, i), nullptr)) return;
    }
    std::string next_token = r->GetString(*page, next);
    if (next_token.empty()) return;
    request_->GetReflection()->SetString(request_.get(), token, std::move(next_token));
  }
}

}  // namespace vosdk::services::client::internal
