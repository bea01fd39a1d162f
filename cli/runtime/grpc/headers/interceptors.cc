#include "cli/runtime/grpc/headers/interceptors.h"

#include <string>
#include <utility>
#include <vector>

#include "cli/runtime/grpc/headers/container.h"
#include "cli/runtime/grpc/headers/request_metadata.h"
#include "quorix/common/v1/warning.pb.h"

namespace quorix::cli::headers {
namespace {

using vosdk::conn::CallContext;
using vosdk::conn::CallOptions;
using vosdk::conn::Metadata;
using vosdk::conn::UnaryCall;
using vosdk::conn::UnaryNext;

class RegionRoutingFailover : public vosdk::conn::UnaryInterceptor {
 public:
  explicit RegionRoutingFailover(bool skip) : skip_(skip) {}

  Status Intercept(const CallContext& ctx, const UnaryCall& call, const CallOptions& options,
                   const UnaryNext& next) const override {
    if (skip_) return next(ctx, call, options);
    return next(ContextWithRegionRoutingFailover(ctx), call, options);
  }

 private:
  bool skip_;
};

// A value list as one log attribute: "[a b]".
std::string ListText(const std::vector<std::string_view>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ' ';
    out += values[i];
  }
  out += ']';
  return out;
}

class IncomingHeaders : public vosdk::conn::UnaryInterceptor {
 public:
  explicit IncomingHeaders(log::Logger logger) : logger_(std::move(logger)) {}

  Status Intercept(const CallContext& ctx, const UnaryCall& call, const CallOptions& options,
                   const UnaryNext& next) const override {
    auto header = std::make_shared<Metadata>();
    auto trailer = std::make_shared<Metadata>();
    CallOptions with_capture =
        vosdk::conn::AppendOption(options, vosdk::conn::CaptureHeader(header));
    with_capture.push_back(vosdk::conn::CaptureTrailer(trailer));
    Status result = next(ctx, call, with_capture);

    log::Logger logger = logger_;
    bool any = false;
    for (std::string_view key : {kRequestIDKey, kTraceIDKey, kTraceURLKey}) {
      std::vector<std::string_view> values = header->Get(key);
      if (values.empty()) continue;
      logger = logger.With({{std::string(key), ListText(values)}});
      if (!values.front().empty()) any = true;
    }
    logger.Info(any ? "got headers from the service" : "did not receive headers from the service");

    std::shared_ptr<quorix::common::v1::Warnings> warnings;
    std::vector<std::string_view> values = trailer->Get(kWarningsKey);
    if (!values.empty()) {
      warnings = std::make_shared<quorix::common::v1::Warnings>();
      for (std::string_view value : values) {
        quorix::common::v1::Warnings one;
        if (!one.ParseFromArray(value.data(), static_cast<int>(value.size()))) {
          logger_.Error("failed to unmarshal trailers",
                        {{"error", "invalid serialized quorix.common.v1.Warnings message"}});
          continue;
        }
        for (auto& w : *one.mutable_warnings()) *warnings->add_warnings() = std::move(w);
      }
    }

    if (auto container = ContainerFromContext(ctx)) {
      container->AddHeaders(std::string(header->First(kRequestIDKey)),
                            std::string(header->First(kTraceIDKey)),
                            std::string(header->First(kTraceURLKey)));
      container->AddTrailers(std::move(warnings));
    }
    return result;
  }

 private:
  log::Logger logger_;
};

}  // namespace

std::shared_ptr<const vosdk::conn::UnaryInterceptor> RegionRoutingFailoverUnaryClientInterceptor(
    bool skip) {
  return std::make_shared<const RegionRoutingFailover>(skip);
}

std::shared_ptr<const vosdk::conn::UnaryInterceptor> IncomingHeadersUnaryClientInterceptor(
    log::Logger logger) {
  return std::make_shared<const IncomingHeaders>(std::move(logger));
}

vosdk::conn::UnaryChain CLIInterceptors(log::Logger logger) {
  return {RegionRoutingFailoverUnaryClientInterceptor(false),
          IncomingHeadersUnaryClientInterceptor(std::move(logger))};
}

}  // namespace quorix::cli::headers
