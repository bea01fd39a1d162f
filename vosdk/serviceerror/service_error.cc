#include "vosdk/serviceerror/service_error.h"

#include <google/protobuf/any.pb.h>

#include "google/rpc/status.pb.h"
#include "vosdk/conn/header_reader.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk::serviceerror {
namespace {

constexpr std::string_view kRequestIDHeader = "x-request-id";

std::vector<std::shared_ptr<const Detail>> CollectDetails(
    const quorix::Error& err, std::span<const google::protobuf::Any> extra) {
  std::vector<std::shared_ptr<const Detail>> details;
  if (const conn::RpcStatus* st = conn::StatusOf(err); st && !st->details.empty()) {
    google::rpc::Status status;
    if (status.ParseFromString(st->details)) {
      for (const auto& any : status.details()) {
        if (auto d = NewDetailFromAny(any)) details.push_back(std::move(*d));
      }
    }
  }
  for (const auto& any : extra) {
    if (auto d = NewDetailFromAny(any)) details.push_back(std::move(*d));
  }
  return details;
}

quorix::Error Make(const quorix::Error& err, std::vector<std::shared_ptr<const Detail>> details,
                   std::string request_id) {
  Error kind(err);
  kind.details = std::move(details);
  kind.request_id = std::move(request_id);
  std::string text = kind.FormatDetails();
  return quorix::Error::Of(std::move(kind), quorix::Error::WithCause(std::move(text), err));
}

std::string Indent(std::string_view text) {
  std::string out = "  ";
  for (char c : text) {
    out += c;
    if (c == '\n') out += "  ";
  }
  return out;
}

// A failed call's service error, out of the way of the successful call's code.
[[gnu::cold, gnu::noinline]] quorix::Status Failure(const quorix::Error& err,
                                                    const conn::HeaderReader& header) {
  return quorix::Fail(FromRPCError(err, header.header()));
}

class ServiceErrorLayer : public conn::UnaryInterceptor {
 public:
  quorix::Status Intercept(const conn::CallContext& ctx, const conn::UnaryCall& call,
                           const conn::CallOptions& options,
                           const conn::UnaryNext& next) const override {
    const conn::HeaderReader header(call, options);
    quorix::Status result = next(ctx, call, header.options());
    if (result) [[likely]] {
      return result;
    }
    return Failure(result.error(), header);
  }
};

}  // namespace

std::string Error::FormatDetails(const DetailFormatter& formatter) const {
  std::string request_part;
  if (!request_id.empty()) request_part = "request = " + request_id;
  std::string cause_part;
  if (!details.empty()) {
    std::string texts;
    for (size_t i = 0; i < details.size(); ++i) {
      std::string text;
      if (formatter) text = formatter(*details[i]);
      if (text.empty()) text = details[i]->String();
      if (i > 0) texts += '\n';
      texts += Indent(text);
    }
    cause_part =
        (details.size() == 1 ? "caused by service error:\n" : "caused by service errors:\n") +
        texts;
  }
  std::string out = wrapped.Message();
  if (request_part.empty() && cause_part.empty()) return out;
  const bool multiline = !cause_part.empty() || out.find('\n') != std::string::npos;
  if (!request_part.empty()) {
    out += multiline ? '\n' : ' ';
    out += request_part;
  }
  if (!cause_part.empty()) {
    out += '\n';
    out += cause_part;
  }
  return out;
}

quorix::Error FromRPCError(const quorix::Error& err, const conn::Metadata& header,
                           std::span<const google::protobuf::Any> extra) {
  if (err.Is<Error>()) return err;
  return Make(err, CollectDetails(err, extra), std::string(header.First(kRequestIDHeader)));
}

quorix::Error FromError(const quorix::Error& err, std::span<const google::protobuf::Any> extra) {
  if (err.Is<Error>()) return err;
  auto details = CollectDetails(err, extra);
  if (details.empty()) return err;
  return Make(err, std::move(details), {});
}

std::shared_ptr<const conn::UnaryInterceptor> UnaryClientInterceptor() {
  return std::make_shared<const ServiceErrorLayer>();
}

}  // namespace vosdk::serviceerror
