// A scripted assistant for tests: an HTTPS server on 127.0.0.1 (the test CA's certificate)
// that answers each request with the next answer of its script and records what came.
//
//   ScriptedAssistant assistant;
//   assistant.Script({{200, R"({"response": "hi", "session_id": "s-1"})"}});
//   connection.base_url = assistant.BaseURL();
//   ...
//   EXPECT_EQ(assistant.Requests().at(0).authorization, "Bearer tok-1");
#ifndef QUORIX_CLI_COMMANDS_AMBREL_TESTING_SCRIPTED_ASSISTANT_H_
#define QUORIX_CLI_COMMANDS_AMBREL_TESTING_SCRIPTED_ASSISTANT_H_

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/tlsserver/test_ca.h"

namespace vosdk::auth::testing {
class HttpTestServer;
}

namespace quorix::cli::ambrel::testing {

struct Answer {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers = {};
};

struct Received {
  std::string method;
  std::string path;
  std::string authorization;
  std::string content_type;
  std::string user_agent;
  std::string body;
};

/// See the file comment. A request beyond the script is answered 599.
class ScriptedAssistant {
 public:
  ScriptedAssistant();
  /// The same presenting `identity` (a certificate of the test CA for other names).
  explicit ScriptedAssistant(const ::quorix::testing::ServerIdentity& identity);
  ~ScriptedAssistant();
  ScriptedAssistant(const ScriptedAssistant&) = delete;
  ScriptedAssistant& operator=(const ScriptedAssistant&) = delete;

  void Script(std::vector<Answer> answers);
  /// Makes every request wait, unanswered, until Release.
  void Hold();
  void Release();
  std::vector<Received> Requests() const;
  /// "https://127.0.0.1:<port>".
  std::string BaseURL() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool hold_ = false;
  std::deque<Answer> answers_;
  std::vector<Received> received_;
  std::unique_ptr<vosdk::auth::testing::HttpTestServer> server_;
};

/// A 200 body with the answer text, the session ID and the raw history.
std::string Reply(std::string_view text, std::string_view session, std::string_view history);

}  // namespace quorix::cli::ambrel::testing

#endif  // QUORIX_CLI_COMMANDS_AMBREL_TESTING_SCRIPTED_ASSISTANT_H_
