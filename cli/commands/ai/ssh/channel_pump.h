// The interactive part of a shell session: what the user types goes to the remote
// command, what it prints comes back, and window-size changes are passed on, until the
// remote side ends the channel.
//
// One loop on the command's own thread watches the terminal, the connection and a pipe
// that signals are routed to; libssh2 sessions take calls from one thread at a time, so the
// window-change requests are sent from the same loop instead of a task of their own.
#ifndef QUORIX_CLI_COMMANDS_AI_SSH_CHANNEL_PUMP_H_
#define QUORIX_CLI_COMMANDS_AI_SSH_CHANNEL_PUMP_H_

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "base/result.h"
#include "cli/commands/ai/ssh/ssh_client.h"

struct _LIBSSH2_CHANNEL;

namespace quorix::cli::ai {

/// The terminal modes of the pseudo-terminal request in the SSH wire encoding: echo on,
/// input and output speed 14400, then the end mark.
std::string PtyModes();

/// How the remote command ended.
struct RemoteExit {
  std::optional<int>
      status;          ///< the exit status the server reported (libssh2 gives 0 when none came)
  std::string signal;  ///< the signal's name when it was ended by one
};

struct PumpIO {
  int in_fd = 0;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  /// Read end of the pipe that SIGWINCH is routed to; -1 for none.
  int resize_fd = -1;
  /// The terminal's rows and columns now, or nothing when they cannot be read.
  std::function<std::optional<std::pair<int, int>>()> window_size;
};

/// Runs the loop on `channel` (whose command has started) until the channel ends, then
/// closes it. Errors: the connection failed while waiting.
Result<RemoteExit> PumpChannel(SshClient& client, _LIBSSH2_CHANNEL* channel, const PumpIO& io);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_SSH_CHANNEL_PUMP_H_
