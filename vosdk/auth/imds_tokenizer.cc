#include "vosdk/auth/imds_tokenizer.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/json_check.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "base/text_position.h"
#include "vosdk/auth/token.h"
#include "vosdk/http/url.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::auth {
namespace {

using quorix::Result;
using std::chrono::steady_clock;

std::chrono::nanoseconds Since(steady_clock::time_point start) {
  return steady_clock::now() - start;
}

// What keeps `body` from being one JSON value, and where: "line %d, column %d: <why>".
std::optional<std::string> JsonFaultOf(std::string_view body) {
  constexpr std::string_view kNotJson = "the answer is not JSON: ";
  if (quorix::Status utf8 = quorix::CheckDocumentUtf8(body); !utf8) {
    return std::string(kNotJson) + utf8.error().Message();
  }
  const std::optional<quorix::JsonFault> fault = quorix::CheckJson(body);
  if (!fault) return std::nullopt;
  const quorix::TextPosition at = quorix::TextPositionAt(body, fault->pos);
  return fmt::format("{}line {}, column {}: {}", kNotJson, at.line, at.column, fault->problem);
}

}  // namespace

struct IMDSTokenizer::Attempt {
  std::optional<Result<::vosdk::auth::BearerToken>> result;  // set when final
  bool retryable = false;
};

IMDSTokenizer::IMDSTokenizer(std::string endpoint)
    // The metadata service's link-local address goes direct under the rule (proxy.h).
    : endpoint_(std::move(endpoint)),
      client_(http::NewClient(conn::ProxyRule(processenv::Variables()))) {}

void IMDSTokenizer::SetLogger(quorix::log::Logger logger) {
  std::lock_guard lock(logger_mu_);
  logger_ = std::move(logger);
}

quorix::log::Logger IMDSTokenizer::GetLogger() const {
  std::lock_guard lock(logger_mu_);
  return logger_;
}

quorix::log::Value IMDSTokenizer::LogValue() const {
  return quorix::log::Value::Group{{"type", "IMDSTokenizer"}, {"endpoint", endpoint_}};
}

Result<BearerToken> IMDSTokenizer::BearerToken(const conn::CallContext& ctx) {
  const steady_clock::time_point start = steady_clock::now();
  for (int index = 0;; ++index) {
    Attempt attempt = Try(ctx, start, index);
    if (attempt.result) return std::move(*attempt.result);
    // Retryable: wait 200 ms, then 400 ms, unless the context ends first.
    if (!ctx.SleepFor(std::chrono::duration_cast<conn::CallContext::Clock::duration>(
            base_backoff_ * (index + 1)))) {
      metrics_.TokenAcquireError(ctx, this, Since(start), index + 1);
      return quorix::Fail(ctx.Err().error());
    }
  }
}

IMDSTokenizer::Attempt IMDSTokenizer::Try(const conn::CallContext& ctx,
                                          steady_clock::time_point start, int index) {
  Attempt attempt;
  http::Request request{.method = "GET", .url = endpoint_, .headers = {{"Metadata", "true"}}};
  if (Result<http::Url> url = http::ParseUrl(endpoint_); !url) {
    metrics_.TokenAcquireError(ctx, this, Since(start), index + 1);
    attempt.result = quorix::Fail(quorix::Error::Wrap("build IMDS token request", url.error()));
    return attempt;
  }
  Result<http::StreamedResponse> response = client_->Do(ctx, request);
  if (!response) {
    metrics_.TokenAcquireError(ctx, this, Since(start), index + 1);
    attempt.result = quorix::Fail(quorix::Error::Wrap("request IMDS token", response.error()));
    return attempt;
  }
  const int status = response->status;
  if (status == 200) {
    attempt.result = Decode(ctx, *response, start, index);
    return attempt;
  }
  const bool last = index + 1 >= max_attempts_;
  if ((status == 429 || status >= 500) && !last) {
    if (quorix::Status closed = response->body->Close(); !closed) {
      GetLogger().Warn(
          "failed to close retryable IMDS response body",
          {{"error", closed.error()}, {"attempt", index + 1}, {"status_code", status}});
    }
    attempt.retryable = true;
    return attempt;
  }
  attempt.result = quorix::Fail(ErrorAnswer(ctx, *response, start, index));
  return attempt;
}

Result<BearerToken> IMDSTokenizer::Decode(const conn::CallContext& ctx,
                                          http::StreamedResponse& response,
                                          steady_clock::time_point start, int index) {
  // One byte past the bound tells an answer too large for any token it may hold.
  Result<std::string> body = http::ReadAtMost(*response.body, kIMDSTokenBodyLimit + 1);
  const quorix::Status closed = response.body->Close();
  std::optional<quorix::Error> failure;
  ::vosdk::auth::BearerToken token;
  if (!body) {
    failure = body.error();
  } else if (body->size() > kIMDSTokenBodyLimit) {
    failure = quorix::Error("the answer is larger than 1 MiB");
  } else if (std::optional<std::string> fault = JsonFaultOf(*body)) {
    failure = quorix::Error(*fault);
  } else {
    try {
      const nlohmann::json doc = nlohmann::json::parse(*body);
      if (!doc.is_object())
        throw std::runtime_error("cannot decode " + std::string(doc.type_name()) + " into a token");
      if (auto it = doc.find("access_token"); it != doc.end() && !it->is_null()) {
        if (!it->is_string())
          throw std::runtime_error("access_token: cannot decode " + std::string(it->type_name()) +
                                   " into a string");
        token.token = it->get<std::string>();
      }
      if (auto it = doc.find("expires_at"); it != doc.end() && !it->is_null()) {
        if (!it->is_string())
          throw std::runtime_error("expires_at: cannot decode " + std::string(it->type_name()) +
                                   " into a time");
        Result<quorix::Timestamp> at = quorix::ParseRFC3339(it->get<std::string>());
        if (!at) throw std::runtime_error("expires_at: " + at.error().Message());
        token.expires_at =
            TimePoint(std::chrono::duration_cast<TimePoint::duration>(at->time_since_epoch()));
      }
    } catch (const std::exception& e) {
      failure = quorix::Error(e.what());
    }
    if (!failure) {
      if (quorix::Status sendable = CheckIssuedToken(token); !sendable) failure = sendable.error();
    }
  }
  if (failure) {
    metrics_.TokenAcquireError(ctx, this, Since(start), index + 1);
    quorix::Error cause =
        closed
            ? *failure
            : quorix::Error::Join({*failure, quorix::Error::Wrap("close IMDS token response body",
                                                                 closed.error())});
    return quorix::Fail(quorix::Error::Wrap("decode IMDS token response", cause));
  }
  if (!closed) {
    GetLogger().Warn("failed to close IMDS token response body",
                     {{"error", closed.error()}, {"attempt", index + 1}});
  }
  metrics_.TokenAcquireSuccess(ctx, this, Since(start), index + 1, token, clock_());
  return token;
}

quorix::Error IMDSTokenizer::ErrorAnswer(const conn::CallContext& ctx,
                                         http::StreamedResponse& response,
                                         steady_clock::time_point start, int index) {
  const int status = response.status;
  // One byte past the limit tells a longer body.
  Result<std::string> head = http::ReadAtMost(*response.body, kIMDSErrorBodyLimit + 1);
  const quorix::Status rest = http::Discard(*response.body);
  const quorix::Status closed = response.body->Close();
  metrics_.TokenAcquireError(ctx, this, Since(start), index + 1);
  if (!head || !rest) {
    std::vector<quorix::Error> failures;
    if (!head) failures.push_back(head.error());
    if (!rest) failures.push_back(rest.error());
    GetLogger().Warn("failed to read IMDS error response body",
                     {{"error", quorix::Error::Join(failures)},
                      {"attempt", index + 1},
                      {"status_code", status}});
  }
  if (!closed) {
    GetLogger().Warn("failed to close IMDS error response body",
                     {{"error", closed.error()}, {"attempt", index + 1}, {"status_code", status}});
  }
  if (!head)
    return quorix::Error(
        fmt::format("IMDS token request failed: HTTP {}; could not read response body", status));
  std::string text = std::move(*head);
  if (text.size() > kIMDSErrorBodyLimit) {
    text.resize(kIMDSErrorBodyLimit);
    text += "... (truncated)";
  }
  return quorix::Error(fmt::format("IMDS token request failed: HTTP {}: {}", status, text));
}

quorix::Status IMDSTokenizer::HandleError(const conn::CallContext& ctx,
                                          const ::vosdk::auth::BearerToken& token,
                                          const quorix::Error& err) {
  Result<::vosdk::auth::BearerToken> fresh = BearerToken(ctx);
  if (!fresh) return quorix::Fail(quorix::Error::Join({fresh.error(), err}));
  if (fresh->token == token.token) return quorix::Fail(err);
  return quorix::Ok();
}

Result<std::shared_ptr<IMDSTokenizer>> NewIMDSTokenizer(
    std::string endpoint, const std::vector<std::shared_ptr<const Option>>& options) {
  if (endpoint.empty()) return quorix::Fail("empty IMDS endpoint");
  auto tokenizer = std::make_shared<IMDSTokenizer>(std::move(endpoint));
  ApplyOptions(options, tokenizer.get());
  return tokenizer;
}

}  // namespace vosdk::auth
