#include "cli/commands/ambrel/testing/scripted_assistant.h"

#include <fmt/format.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/testing/http_test_server.h"

namespace quorix::cli::ambrel::testing {

ScriptedAssistant::ScriptedAssistant()
    : ScriptedAssistant(
          ::quorix::testing::ServerIdentity{::quorix::testing::TestCA().server_cert_pem,
                                            ::quorix::testing::TestCA().server_key_pem}) {}

ScriptedAssistant::ScriptedAssistant(const ::quorix::testing::ServerIdentity& identity) {
  server_ = std::make_unique<vosdk::auth::testing::HttpTestServer>(
      [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mu_);
        received_.push_back({req.method, req.path, req.get_header_value("Authorization"),
                             req.get_header_value("Content-Type"),
                             req.get_header_value("User-Agent"), req.body});
        cv_.wait(lock, [this] { return !hold_; });
        if (answers_.empty()) {
          res.status = 599;
          res.set_content("no scripted answer left", "text/plain");
          return;
        }
        Answer a = std::move(answers_.front());
        answers_.pop_front();
        res.status = a.status;
        for (const auto& [k, v] : a.headers) res.set_header(k, v);
        res.set_content(a.body, "application/json");
      },
      vosdk::auth::testing::TlsIdentity{identity.cert_pem, identity.key_pem});
}

ScriptedAssistant::~ScriptedAssistant() {
  Release();
  server_.reset();
}

void ScriptedAssistant::Script(std::vector<Answer> answers) {
  std::lock_guard lock(mu_);
  answers_.assign(std::make_move_iterator(answers.begin()), std::make_move_iterator(answers.end()));
}

void ScriptedAssistant::Hold() {
  std::lock_guard lock(mu_);
  hold_ = true;
}

void ScriptedAssistant::Release() {
  std::lock_guard lock(mu_);
  hold_ = false;
  cv_.notify_all();
}

std::vector<Received> ScriptedAssistant::Requests() const {
  std::lock_guard lock(mu_);
  return received_;
}

std::string ScriptedAssistant::BaseURL() const { return server_->Url(""); }

std::string Reply(std::string_view text, std::string_view session, std::string_view history) {
  return fmt::format(R"({{"response": {}, "session_id": "{}", "history": {}}})",
                     nlohmann::json(text).dump(), session, history);
}

}  // namespace quorix::cli::ambrel::testing
