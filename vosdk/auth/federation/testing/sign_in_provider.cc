#include "vosdk/auth/federation/testing/sign_in_provider.h"

#include <nlohmann/json.hpp>

#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/federation/pkce.h"

namespace vosdk::auth::testing {
namespace {

std::string Lookup(const std::map<std::string, std::string>& values, const std::string& key) {
  auto it = values.find(key);
  return it == values.end() ? "<absent>" : it->second;
}

}  // namespace

SignInProvider::SignInProvider(Mode mode, std::string access_token)
    : mode_(mode),
      access_token_(std::move(access_token)),
      server_([this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); }) {}

SignInProvider::SignInProvider(Mode mode, Tls)
    : mode_(mode),
      access_token_("signed-in-token"),
      server_([this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); },
              TlsIdentity{quorix::testing::TestCA().server_cert_pem,
                          quorix::testing::TestCA().server_key_pem}) {}

int SignInProvider::TokenRequests() const {
  std::lock_guard lock(mu_);
  return token_requests_;
}

std::string SignInProvider::AuthorizeQuery(const std::string& key) const {
  std::lock_guard lock(mu_);
  return Lookup(authorize_, key);
}

std::string SignInProvider::TokenForm(const std::string& key) const {
  std::lock_guard lock(mu_);
  return Lookup(token_form_, key);
}

void SignInProvider::Serve(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(mu_);
  if (req.path == "/oauth2/authorize") {
    authorize_.clear();
    for (const auto& [k, v] : req.params) authorize_[k] = v;
    const std::string back = req.get_param_value("redirect_uri") + "/?";
    const std::string state = req.get_param_value("state");
    switch (mode_) {
      case Mode::kGrant:
      case Mode::kTokenError:
        res.set_redirect(back + "code=" + kCode + "&state=" + state);
        break;
      case Mode::kRefuse:
        res.set_redirect(back +
                         "error=access_denied&error_description=user+said+no&state=" + state);
        break;
      case Mode::kWrongState:
        res.set_redirect(back + "code=" + kCode + "&state=forged");
        break;
      case Mode::kNoCode:
        res.set_redirect(back + "state=" + state);
        break;
    }
    return;
  }
  if (req.path == "/oauth2/token" && req.method == "POST") {
    ++token_requests_;
    token_form_.clear();
    for (const auto& [k, v] : req.params) token_form_[k] = v;
    const bool valid = req.get_param_value("grant_type") == "authorization_code" &&
                       req.get_param_value("code") == kCode &&
                       req.get_param_value("client_id") == kClientID &&
                       req.get_param_value("redirect_uri") == authorize_["redirect_uri"] &&
                       federation::PKCECode(req.get_param_value("code_verifier")).Challenge() ==
                           authorize_["code_challenge"];
    if (mode_ == Mode::kTokenError || !valid) {
      res.status = 400;
      res.set_content(R"({"error":"invalid_grant","error_description":"code expired"})",
                      "application/json");
      return;
    }
    // The token written as JSON text, whatever bytes it holds.
    res.set_content(
        nlohmann::json{
            {"access_token", access_token_}, {"expires_in", 3600}, {"token_type", "Bearer"}}
            .dump(),
        "application/json");
    return;
  }
  res.status = 404;
}

}  // namespace vosdk::auth::testing
