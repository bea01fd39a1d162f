#include "vosdk/auth/federation/authorize.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <nlohmann/json.hpp>

#include "base/percent_encoding.h"
#include "base/text.h"
#include "proto/thread.h"
#include "vosdk/auth/federation/callback_server.h"
#include "vosdk/auth/federation/pkce.h"
#include "vosdk/browser/browser.h"
#include "vosdk/configerror/config_error.h"
#include "vosdk/http/client.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::auth::federation {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;

struct SplitURL {
  std::string origin;  // scheme://authority
  std::string path;
  std::string query;
  std::string fragment;
};

Result<SplitURL> Split(std::string_view url) {
  auto invalid = [&](std::string_view why) {
    return quorix::Fail(
        config::NewError(Error(fmt::format("parse {}: {}", quorix::Quote(url), why))));
  };
  for (unsigned char c : url) {
    if (c <= ' ' || c == 0x7f) return invalid("invalid character in URL");
  }
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return invalid("missing protocol scheme");
  const size_t authority_end = url.find_first_of("/?#", scheme_end + 3);
  SplitURL out;
  out.origin = std::string(url.substr(0, authority_end));
  if (out.origin.size() == scheme_end + 3) return invalid("missing host");
  std::string_view rest =
      authority_end == std::string_view::npos ? std::string_view() : url.substr(authority_end);
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    out.fragment = std::string(rest.substr(hash));
    rest = rest.substr(0, hash);
  }
  if (const size_t q = rest.find('?'); q != std::string_view::npos) {
    out.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  out.path = std::string(rest);
  return out;
}

std::string Encode(const std::map<std::string, std::string>& values) {
  std::string out;
  for (const auto& [k, v] : values) {
    if (!out.empty()) out += '&';
    out += quorix::FormEscape(k) + "=" + quorix::FormEscape(v);
  }
  return out;
}

Status WriteOrLog(const quorix::log::Logger& logger, std::ostream* writer,
                  const std::string& text) {
  if (writer == nullptr) {
    logger.Info(text);
    return quorix::Ok();
  }
  *writer << text << '\n';
  writer->flush();
  if (!*writer) return quorix::Fail(Error::Wrap("fprintln error", Error("write failed")));
  return quorix::Ok();
}

// The browser launch: its failure, once it has ended.
struct Launch {
  std::atomic<bool> ended{false};
  std::optional<Error> failure;
};

struct CodeResult {
  std::string code;
  std::string redirect_uri;
};

Result<CodeResult> GetCode(const conn::CallContext& ctx, std::string_view client_id,
                           std::string_view authorize_url, std::string_view federation_id,
                           const quorix::log::Logger& logger, const PKCECode& verifier,
                           std::ostream* writer, bool no_browser) {
  const std::string with_scheme = WithScheme(authorize_url);
  if (Result<SplitURL> parsed = Split(with_scheme); !parsed) return quorix::Fail(parsed.error());
  Result<std::string> state = GenerateRandomString(kStateLength);
  if (!state) return quorix::Fail(state.error());
  Result<std::unique_ptr<CallbackServer>> server = CallbackServer::Listen(logger, *state);
  if (!server) return quorix::Fail(server.error());
  const std::string redirect_uri = "http://" + (*server)->address();
  Result<std::string> url = AuthorizeURL(with_scheme, client_id, federation_id, redirect_uri,
                                         *state, verifier.Challenge());
  if (!url) return quorix::Fail(url.error());

  // The launch runs beside the wait and is ended (its process killed) when the wait ends.
  // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
  auto launch_scope = ctx.WithCancel();
  auto& launch_ctx = launch_scope.first;
  auto& cancel_launch = launch_scope.second;
  auto launch = std::make_shared<Launch>();
  quorix::proto::Thread launcher;
  auto finish = [&](Result<CodeResult> result) -> Result<CodeResult> {
    cancel_launch();
    if (launcher.joinable()) launcher.join();
    if (Status s = (*server)->Shutdown(); !s) {
      if (result) return quorix::Fail(s.error());
      return quorix::Fail(Error::Join({result.error(), s.error()}));
    }
    return result;
  };

  Result<browser::Command> command = browser::NewCommand(ctx, *url, processenv::Variables());
  if (!command) {
    logger.Warn("no command found to open browser", {{"error", command.error()}});
  }
  if (no_browser || !command) {
    logger.Debug("no browser flag is found, asking user to open auth link", {{"url", *url}});
    if (Status s = WriteOrLog(logger, writer,
                              "To complete the authentication process, open the following link "
                              "in your browser: " +
                                  *url);
        !s) {
      return finish(quorix::Fail(s.error()));
    }
  } else {
    logger.Debug("open browser", {{"url", *url}});
    if (Status s = WriteOrLog(logger, writer,
                              "Switch to your browser to complete the authentication process. If "
                              "it didn't open automatically, use the following link: " +
                                  *url);
        !s) {
      return finish(quorix::Fail(s.error()));
    }
    CallbackServer* waiting = server->get();
    launcher = quorix::proto::Thread([launch, waiting, ctx = launch_ctx, logger, cmd = *command] {
      Status s = browser::Run(ctx, logger, cmd);
      if (!s && ctx.Err()) launch->failure = s.error();
      launch->ended = true;
      waiting->Notify();
    });
  }
  Result<CallbackResult> callback = (*server)->Wait(ctx, [&launch]() -> std::optional<Error> {
    if (!launch->ended) return std::nullopt;
    return launch->failure;
  });
  if (!callback) return finish(quorix::Fail(callback.error()));
  // A callback without a code ends the sign-in here: exchanging an empty code could only
  // fail later, with a less telling message.
  if (!callback->error.empty()) {
    std::string text = "sign-in was refused: " + callback->error;
    if (!callback->error_description.empty()) text += ": " + callback->error_description;
    return finish(quorix::Fail(text));
  }
  if (!callback->state_matched) {
    return finish(quorix::Fail("the sign-in callback carries a wrong state"));
  }
  if (callback->code.empty()) {
    return finish(quorix::Fail("the sign-in callback carries no authorization code"));
  }
  return finish(CodeResult{callback->code, redirect_uri});
}

Result<AuthorizeResult> GetToken(const conn::CallContext& ctx, http::Client& client,
                                 std::string_view client_id, const std::string& token_url,
                                 const std::string& code, const std::string& redirect_uri,
                                 const PKCECode& verifier) {
  const std::map<std::string, std::string> form = {{"client_id", std::string(client_id)},
                                                   {"code", code},
                                                   {"code_verifier", verifier.verifier()},
                                                   {"grant_type", "authorization_code"},
                                                   {"redirect_uri", redirect_uri}};
  http::Request request{
      "POST", token_url, {{"Content-Type", "application/x-www-form-urlencoded"}}, Encode(form)};
  Result<http::StreamedResponse> response = client.Do(ctx, request);
  if (!response) return quorix::Fail(response.error());
  Result<std::string> body = http::ReadAtMost(*response->body, 1 << 20);
  (void)response->body->Close();
  if (!body) return quorix::Fail(body.error());
  nlohmann::json doc = nlohmann::json::parse(*body, nullptr, false);
  // The answer is judged by its status and its `error` member as well as by its token, so
  // that a refusal is never taken for a sign-in.
  std::string error, description;
  if (doc.is_object()) {
    if (auto e = doc.find("error"); e != doc.end() && e->is_string()) error = *e;
    if (auto d = doc.find("error_description"); d != doc.end() && d->is_string()) description = *d;
  }
  if (response->status / 100 != 2 || !error.empty()) {
    std::string text = fmt::format("token endpoint answered {}", response->status);
    if (!error.empty()) text += ": " + error;
    if (!description.empty()) text += ": " + description;
    return quorix::Fail(text);
  }
  if (!doc.is_object()) return quorix::Fail("token endpoint answered no JSON object");
  AuthorizeResult result;
  if (auto t = doc.find("access_token"); t != doc.end()) {
    if (!t->is_string()) return quorix::Fail("token endpoint answered a non-text access_token");
    result.access_token = *t;
  }
  if (auto e = doc.find("expires_in"); e != doc.end()) {
    if (!e->is_number_integer())
      return quorix::Fail("token endpoint answered a non-integer expires_in");
    result.expires_in = *e;
  }
  if (result.access_token.empty()) return quorix::Fail("token endpoint answered no access token");
  return result;
}

}  // namespace

std::string WithScheme(std::string_view url) {
  if (url.starts_with("https://") || url.starts_with("http://")) return std::string(url);
  return "https://" + std::string(url);
}

Result<std::string> AuthorizeURL(std::string_view authorize_url, std::string_view client_id,
                                 std::string_view federation_id, std::string_view redirect_uri,
                                 std::string_view state, std::string_view challenge) {
  Result<SplitURL> url = Split(authorize_url);
  if (!url) return quorix::Fail(url.error());
  std::map<std::string, std::string> values;
  for (auto& [k, v] : ParseQuery(url->query)) values.emplace(std::move(k), std::move(v));
  values["response_type"] = "code";
  if (!federation_id.empty()) values["federation-id"] = std::string(federation_id);
  values["client_id"] = std::string(client_id);
  values["scope"] = "openid";
  values["state"] = std::string(state);
  values["redirect_uri"] = std::string(redirect_uri);
  values["code_challenge"] = std::string(challenge);
  values["code_challenge_method"] = "S256";
  return url->origin + url->path + "?" + Encode(values) + url->fragment;
}

Result<AuthorizeResult> Authorize(const conn::CallContext& ctx, http::Client& client,
                                  std::string_view client_id, std::string_view federation_endpoint,
                                  std::string_view federation_id,
                                  const quorix::log::Logger& base_logger, std::ostream* writer,
                                  bool no_browser) {
  const quorix::log::Logger logger = base_logger.With({{"name", "federation_authorize"}});
  const std::string token_url = WithScheme(std::string(federation_endpoint) + "/oauth2/token");
  if (Result<SplitURL> parsed = Split(token_url); !parsed) return quorix::Fail(parsed.error());
  Result<std::string> verifier = GenerateRandomString(kVerifierLength);
  if (!verifier) return quorix::Fail(verifier.error());
  const PKCECode code_verifier(*verifier);
  Result<CodeResult> code =
      GetCode(ctx, client_id, std::string(federation_endpoint) + "/oauth2/authorize", federation_id,
              logger, code_verifier, writer, no_browser);
  if (!code) return quorix::Fail(Error::Wrap("get code", code.error()));
  logger.Debug("auth code is received");
  Result<AuthorizeResult> token =
      GetToken(ctx, client, client_id, token_url, code->code, code->redirect_uri, code_verifier);
  if (!token) return quorix::Fail(Error::Wrap("exchange code to token", token.error()));
  return token;
}

}  // namespace vosdk::auth::federation
