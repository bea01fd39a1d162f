#include "cli/commands/ai/ssh/channel_pump.h"

#include <libssh2.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>

#include "base/fs/path_error.h"
#include "base/net/wait.h"

namespace quorix::cli::ai {
namespace {

constexpr unsigned char kEcho = 53;
constexpr unsigned char kInputSpeed = 128;
constexpr unsigned char kOutputSpeed = 129;
constexpr unsigned char kEnd = 0;

void PutMode(std::string& out, unsigned char opcode, uint32_t value) {
  out.push_back(static_cast<char>(opcode));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// Waits until the connection can move in the directions libssh2 is blocked on.
void WaitSocket(const SshClient& client) {
  const int dirs = libssh2_session_block_directions(client.session());
  short events = 0;
  if (dirs & LIBSSH2_SESSION_BLOCK_INBOUND) events |= POLLIN;
  if (dirs & LIBSSH2_SESSION_BLOCK_OUTBOUND) events |= POLLOUT;
  if (events == 0) events = POLLIN;
  net::WaitFd(client.socket(), events, nullptr);
}

// Calls `op` until libssh2 stops asking to be called again.
template <typename Op>
auto Retry(const SshClient& client, Op op) {
  while (true) {
    auto rc = op();
    if (rc != LIBSSH2_ERROR_EAGAIN) return rc;
    WaitSocket(client);
  }
}

Error Lost(const SshClient& client) { return Error("connection lost: " + client.LastError()); }

}  // namespace

std::string PtyModes() {
  std::string modes;
  PutMode(modes, kEcho, 1);
  PutMode(modes, kInputSpeed, 14400);
  PutMode(modes, kOutputSpeed, 14400);
  modes.push_back(static_cast<char>(kEnd));
  return modes;
}

Result<RemoteExit> PumpChannel(SshClient& client, LIBSSH2_CHANNEL* channel, const PumpIO& io) {
  LIBSSH2_SESSION* session = client.session();
  libssh2_session_set_blocking(session, 0);
  std::string pending;  // typed, not yet taken by the channel
  bool input_open = io.in_fd >= 0;
  char buf[32768];
  while (true) {
    // Drain both streams of the channel.
    for (int stream : {0, SSH_EXTENDED_DATA_STDERR}) {
      std::ostream* to = stream == 0 ? io.out : io.err;
      while (true) {
        const ssize_t n = libssh2_channel_read_ex(channel, stream, buf, sizeof(buf));
        if (n == LIBSSH2_ERROR_EAGAIN || n == 0) break;
        if (n < 0) return Fail(Lost(client));
        if (to != nullptr) {
          to->write(buf, n);
          to->flush();
        }
      }
    }
    if (libssh2_channel_eof(channel)) break;
    if (!pending.empty()) {
      const ssize_t n = libssh2_channel_write(channel, pending.data(), pending.size());
      if (n > 0) pending.erase(0, static_cast<size_t>(n));
      if (n < 0 && n != LIBSSH2_ERROR_EAGAIN) return Fail(Lost(client));
    }

    std::vector<pollfd> fds;
    pollfd sock{.fd = client.socket(), .events = POLLIN, .revents = 0};
    if (libssh2_session_block_directions(session) & LIBSSH2_SESSION_BLOCK_OUTBOUND) {
      sock.events |= POLLOUT;
    }
    fds.push_back(sock);
    const bool watch_input = input_open && pending.empty();
    if (watch_input) fds.push_back({.fd = io.in_fd, .events = POLLIN, .revents = 0});
    const bool watch_resize = io.resize_fd >= 0;
    if (watch_resize) fds.push_back({.fd = io.resize_fd, .events = POLLIN, .revents = 0});
    // Output still waiting for room in the channel is retried soon.
    std::optional<std::chrono::steady_clock::time_point> retry;
    if (!pending.empty()) retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    int failure = 0;
    net::WaitFds(fds, nullptr, retry, &failure);
    if (failure != 0) {
      return Fail(Error(std::string("wait for input: ") + quorix::fs::ErrnoText(failure)));
    }
    size_t at = 1;
    if (watch_input) {
      const pollfd& in = fds[at++];
      if (in.revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::read(io.in_fd, buf, sizeof(buf));
        if (n > 0) {
          pending.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          // The terminal is gone or the input ended: the remote side sees its end.
          input_open = false;
          if (Retry(client, [&] { return libssh2_channel_send_eof(channel); }) < 0) {
            return Fail(Lost(client));
          }
        }
      }
    }
    if (watch_resize && (fds[at].revents & POLLIN)) {
      unsigned char signals[64];
      // The queue holds what came since the last look; one size change answers all of it.
      if (::read(io.resize_fd, signals, sizeof(signals)) > 0 && io.window_size) {
        if (auto size = io.window_size()) {
          static_cast<void>(Retry(client, [&] {
            return libssh2_channel_request_pty_size(channel, size->second, size->first);
          }));
        }
      }
    }
  }

  libssh2_session_set_blocking(session, 1);
  libssh2_channel_close(channel);
  libssh2_channel_wait_closed(channel);
  RemoteExit exit;
  char* signal = nullptr;
  libssh2_channel_get_exit_signal(channel, &signal, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (signal != nullptr) {
    exit.signal = signal;
    libssh2_free(session, signal);
  } else {
    exit.status = libssh2_channel_get_exit_status(channel);
  }
  return exit;
}

}  // namespace quorix::cli::ai
