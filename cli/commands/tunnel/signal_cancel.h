// Cancelling a run on SIGINT or SIGTERM: while a SignalCancel lives, the first of those
// signals calls its function (on a thread of its own) instead of ending the process, and
// SIGPIPE is ignored, so that a write to a peer that went away fails instead. The
// previous dispositions come back when it is destroyed.
//
//   auto [ctx, cancel] = parent.WithCancel();
//   SignalCancel on_signal([&cancel = cancel] { cancel(); });
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_SIGNAL_CANCEL_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_SIGNAL_CANCEL_H_

#include <csignal>
#include <functional>

#include "base/net/wait.h"
#include "proto/thread.h"

namespace quorix::cli::tunnel {

class SignalCancel {
 public:
  explicit SignalCancel(std::function<void()> on_signal);
  ~SignalCancel();
  SignalCancel(const SignalCancel&) = delete;
  SignalCancel& operator=(const SignalCancel&) = delete;

 private:
  std::function<void()> on_signal_;
  int pipe_[2] = {-1, -1};
  net::Waker stop_;
  struct sigaction old_int_ {
  }, old_term_{}, old_pipe_{};
  quorix::proto::Thread watcher_;
};

}  // namespace quorix::cli::tunnel

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_SIGNAL_CANCEL_H_
