#include "o11y/lokiapi/client.h"

#include <fmt/format.h>
#include <strings.h>

#include <chrono>

#include "base/text.h"
#include "vosdk/processenv/process_env.h"

namespace o11y::lokiapi {

using http::HeaderValues;
using quorix::Fail;
using quorix::Ok;

namespace {

inline constexpr vosdk::conn::ContextKey<Url> kServerUrlKey;

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

ClientOption WithClient(std::shared_ptr<http::Transport> transport) {
  return [transport = std::move(transport)](ClientConfig& cfg) {
    if (transport) cfg.client = transport;
  };
}

CallContext WithServerURL(const CallContext& ctx, Url url) {
  return ctx.WithValue(kServerUrlKey, std::move(url));
}

Result<std::unique_ptr<Client>> NewClient(std::string_view server_url,
                                          std::shared_ptr<SecuritySource> sec,
                                          std::vector<ClientOption> options) {
  Result<Url> url = ParseUrl(server_url);
  if (!url) return Fail(url.error());
  while (!url->path.empty() && url->path.back() == '/') url->path.pop_back();

  std::unique_ptr<Client> c(new Client());
  c->server_url_ = std::move(*url);
  c->sec_ = std::move(sec);
  for (const ClientOption& option : options) option(c->cfg_);
  // The SDK's environment's proxies where the caller hands no transport of its run's.
  if (!c->cfg_.client) {
    c->cfg_.client = http::NewTransport(vosdk::conn::ProxyRule(vosdk::processenv::Variables()));
  }
  if (!c->cfg_.tracer_provider) c->cfg_.tracer_provider = otel::GlobalTracerProvider();
  if (!c->cfg_.meter_provider) c->cfg_.meter_provider = otel::GlobalMeterProvider();
  c->tracer_ = c->cfg_.tracer_provider->GetTracer(kInstrumentationName, kInstrumentationVersion);
  std::shared_ptr<otel::Meter> meter =
      c->cfg_.meter_provider->GetMeter(kInstrumentationName, kInstrumentationVersion);
  std::string prefix = std::string(kInstrumentationName) + ".";
  auto requests = meter->NewInt64Counter(
      {prefix + "client.request_count", "{count}", "Outgoing request count total"});
  if (!requests) return Fail(requests.error());
  auto errors =
      meter->NewInt64Counter({prefix + "client.errors_count", "{count}", "Outgoing errors total"});
  if (!errors) return Fail(errors.error());
  auto duration = meter->NewFloat64Histogram(
      {prefix + "client.duration", "ms", "Outgoing end to end duration"});
  if (!duration) return Fail(duration.error());
  c->requests_ = std::move(*requests);
  c->errors_ = std::move(*errors);
  c->duration_ = std::move(*duration);
  return c;
}

Result<http::Response> Client::Send(const CallContext& ctx, const Operation& op,
                                    const Outgoing& out, std::string& stage) {
  stage = "BuildURL";
  const Url* from_ctx = ctx.Value(kServerUrlKey);
  const Url& base = from_ctx != nullptr ? *from_ctx : server_url_;
  // Only scheme, user information, host and path: the server URL's query and fragment
  // never reach a request.
  Url url;
  url.scheme = base.scheme;
  url.userinfo = base.userinfo;
  url.host = base.host;
  url.has_authority = base.has_authority;
  url.path = base.path + out.path;

  if (op.has_query) {
    stage = "EncodeQueryParams";
    url.query = EncodeQuery(out.query);
  }

  stage = "EncodeRequest";
  http::Request req;
  req.method = "GET";
  req.url = url.String();
  req.context = ctx;

  stage = "EncodeHeaderParams";
  for (const auto& [name, value] : out.headers) {
    // A line break would let a value smuggle in headers of its own.
    if (HasLineBreak(value)) {
      return Fail(
          Error::Wrap("encode header", Error(fmt::format("value of {} holds a line break", name))));
    }
    req.headers.emplace_back(name, value);
  }

  stage = "Security:IAMToken";
  Result<IAMToken> token = sec_ ? sec_->GetIAMToken(ctx, op.name) : Fail(ErrSkipClientSecurity());
  if (!token) {
    Error e = Error::Wrap("security source \"IAMToken\"", token.error());
    if (!e.Is<SkipClientSecurityError>()) return Fail(Error::Wrap("security \"IAMToken\"", e));
  } else {
    if (HasLineBreak(token->api_key)) {
      return Fail(Error::Wrap("security \"IAMToken\"", Error("the credential holds a line break")));
    }
    // The bearer token travels only under TLS, or in the clear to this machine itself.
    bool safe = url.scheme == "https" || (url.scheme == "http" && IsLoopbackHost(url.Hostname()));
    if (!safe) {
      return Fail(Error::Wrap("security \"IAMToken\"",
                              Error(fmt::format("refusing to send the credential to {} without TLS",
                                                quorix::Quote(url.scheme + "://" + url.host)))));
    }
    std::erase_if(req.headers, [](const auto& h) {
      return h.first.size() == 13 && strncasecmp(h.first.c_str(), "Authorization", 13) == 0;
    });
    req.headers.emplace_back("Authorization", token->api_key);
  }

  stage = "SendRequest";
  Result<http::Response> resp = cfg_.client->RoundTrip(req);
  if (!resp) return Fail(Error::Wrap("do request", resp.error()));
  return resp;
}

Status Client::Traced(const CallContext& caller, const Operation& op, const Outgoing& out,
                      const std::function<Status(const http::Response&)>& decode) {
  otel::Attributes attributes = {{"oas.operation", std::string(op.id)},
                                 {"http.request.method", "GET"},
                                 {"http.route", std::string(op.route)}};
  auto started = std::chrono::steady_clock::now();
  requests_->Add(caller, 1, attributes);
  auto [ctx, span] = tracer_->Start(caller, op.name, attributes, otel::SpanKind::kClient);

  std::string stage;
  // ctx by an init-capture: clang before 16 captures no structured binding.
  Status result = [&, &ctx = ctx]() -> Status {
    Result<http::Response> resp = Send(ctx, op, out, stage);
    if (!resp) return Fail(resp.error());
    stage = "DecodeResponse";
    Status decoded = decode(*resp);
    if (!decoded) return Fail(Error::Wrap("decode response", decoded.error()));
    return Ok();
  }();

  if (!result) {
    span->RecordError(result.error());
    span->SetErrorStatus(stage);
    errors_->Add(ctx, 1, attributes);
  }
  span->End();
  double elapsed_ms = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now() - started)
                                              .count()) /
                      1e6;
  duration_->Record(ctx, elapsed_ms, attributes);
  return result;
}

}  // namespace o11y::lokiapi
