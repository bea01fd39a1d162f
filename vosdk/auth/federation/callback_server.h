// The one-shot loopback server that receives the browser's redirect after sign-in.
//
// It listens on 127.0.0.1 (or [::1] when IPv4 loopback cannot be bound) at a port the
// system picks, answers every request with a small page, and keeps the code of the first
// request whose state matches. The first request ends the wait whatever it carries.
#ifndef QUORIX_VOSDK_AUTH_FEDERATION_CALLBACK_SERVER_H_
#define QUORIX_VOSDK_AUTH_FEDERATION_CALLBACK_SERVER_H_

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/net/wait.h"
#include "base/result.h"
#include "proto/thread.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::auth::federation {

/// The pages of the callback.
inline constexpr char kSuccessText[] =
    "Login is successful, you may close the browser tab and go to the console";
inline constexpr char kFailureText[] =
    "Login is not successful, you may close the browser tab and try again";

/// What the first callback brought.
struct CallbackResult {
  std::string code;  ///< empty unless the state matched
  bool state_matched = false;
  std::string error;  ///< the provider's `error` parameter, if any
  std::string error_description;
};

/// Splits a query ("a=1&b=x%20y") into its first values by name.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query);

class CallbackServer {
 public:
  /// Listens on the loopback interface; the two failures joined when neither address binds.
  static quorix::Result<std::unique_ptr<CallbackServer>> Listen(quorix::log::Logger logger,
                                                                std::string state);
  ~CallbackServer();

  /// "127.0.0.1:<port>" or "[::1]:<port>".
  const std::string& address() const { return address_; }

  /// Waits for the first callback, a failure of the server or the end of `ctx`; `extra`
  /// is polled as a further event (the browser launch) and ends the wait when it is set.
  /// Returns the callback's result, or the error of what ended the wait.
  quorix::Result<CallbackResult> Wait(const conn::CallContext& ctx,
                                      const std::function<std::optional<quorix::Error>()>& extra);
  /// Wakes Wait so that it looks at `extra` again.
  void Notify();
  /// Stops accepting, finishes the requests in progress, and joins every thread.
  quorix::Status Shutdown();

 private:
  CallbackServer(int fd, std::string address, quorix::log::Logger logger, std::string state);
  void ServeLoop();
  void ServeConnection(int fd);
  std::string Handle(std::string_view target);

  int fd_;
  quorix::net::Waker stopping_waker_;  // raised by Shutdown
  std::string address_;
  quorix::log::Logger logger_;
  const std::string state_;
  quorix::proto::Thread serve_thread_;

  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  bool stopping_ = false;
  CallbackResult result_;
  std::optional<quorix::Error> serve_error_;
  std::vector<quorix::proto::Thread> connections_;
};

}  // namespace vosdk::auth::federation

#endif  // QUORIX_VOSDK_AUTH_FEDERATION_CALLBACK_SERVER_H_
