#include "cli/runtime/grpc/headers/container.h"

#include <utility>

namespace quorix::cli::headers {
namespace {

using vosdk::conn::CallContext;

const vosdk::conn::ContextKey<std::shared_ptr<Container>> kContainerKey;

}  // namespace

void Container::AddHeaders(std::string request_id, std::string trace_id, std::string trace_url) {
  std::lock_guard lock(mu_);
  const size_t index = header_count_++;
  if (request_id.empty() && trace_id.empty() && trace_url.empty()) return;
  headers_.emplace_back(index,
                        Headers{std::move(request_id), std::move(trace_id), std::move(trace_url)});
}

void Container::AddTrailers(std::shared_ptr<quorix::common::v1::Warnings> warnings) {
  std::lock_guard lock(mu_);
  const size_t index = trailer_count_++;
  if (warnings == nullptr) return;
  trailers_.emplace_back(index, Trailers{std::move(warnings)});
}

void Container::AddOwnWarnings(std::shared_ptr<quorix::common::v1::Warnings> warnings) {
  std::lock_guard lock(mu_);
  const size_t index = trailer_count_++;
  if (warnings == nullptr) return;
  trailers_.emplace_back(index, Trailers{std::move(warnings), true});
}

std::vector<Headers> Container::GetHeaders() const {
  std::lock_guard lock(mu_);
  std::vector<Headers> all(header_count_);
  for (const auto& [index, headers] : headers_) all[index] = headers;
  return all;
}

std::vector<Trailers> Container::GetTrailers() const {
  std::lock_guard lock(mu_);
  std::vector<Trailers> all(trailer_count_);
  for (const auto& [index, trailers] : trailers_) all[index] = trailers;
  return all;
}

CallContext ContextWithContainer(const CallContext& ctx, std::shared_ptr<Container> container) {
  return ctx.WithValue(kContainerKey, std::move(container));
}

std::shared_ptr<Container> ContainerFromContext(const CallContext& ctx) {
  const auto* found = ctx.Value(kContainerKey);
  return found != nullptr ? *found : nullptr;
}

}  // namespace quorix::cli::headers
