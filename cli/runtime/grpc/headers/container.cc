#include "cli/runtime/grpc/headers/container.h"

#include <utility>

namespace quorix::cli::headers {
namespace {

using vosdk::conn::CallContext;

const vosdk::conn::ContextKey<std::shared_ptr<Container>> kContainerKey;

}  // namespace

void Container::AddHeaders(std::string request_id, std::string trace_id, std::string trace_url) {
  std::lock_guard lock(mu_);
  headers_.push_back({std::move(request_id), std::move(trace_id), std::move(trace_url)});
}

void Container::AddTrailers(std::shared_ptr<quorix::common::v1::Warnings> warnings) {
  std::lock_guard lock(mu_);
  trailers_.push_back({std::move(warnings)});
}

std::vector<Headers> Container::GetHeaders() const {
  std::lock_guard lock(mu_);
  return headers_;
}

std::vector<Trailers> Container::GetTrailers() const {
  std::lock_guard lock(mu_);
  return trailers_;
}

CallContext ContextWithContainer(const CallContext& ctx, std::shared_ptr<Container> container) {
  return ctx.WithValue(kContainerKey, std::move(container));
}

std::shared_ptr<Container> ContainerFromContext(const CallContext& ctx) {
  const auto* found = ctx.Value(kContainerKey);
  return found != nullptr ? *found : nullptr;
}

}  // namespace quorix::cli::headers
