#include "vosdk/auth/federation/callback_server.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/percent_encoding.h"
#include "proto/thread.h"

namespace vosdk::auth::federation {
namespace {

namespace net = ::quorix::net;

constexpr size_t kMaxRequestHead = 16 * 1024;
// A connection that sends no request within this time is closed (browsers open spare
// connections they may never use).
constexpr std::chrono::seconds kIdle{10};

std::string ErrnoText(std::string_view what) {
  return fmt::format("{}: {}", what, std::strerror(errno));
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data.remove_prefix(static_cast<size_t>(n));
  }
}

quorix::Result<std::pair<int, std::string>> ListenOn(bool v6) {
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return quorix::Fail(ErrnoText("listen tcp: socket"));
  sockaddr_storage storage{};
  socklen_t len;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&storage);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    len = sizeof *a;
  }
  const char* name = v6 ? "[::1]:0" : "127.0.0.1:0";
  if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), len) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &len) != 0) {
    const std::string text = ErrnoText(fmt::format("listen tcp {}", name));
    ::close(fd);
    return quorix::Fail(text);
  }
  const int port = v6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port)
                      : ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  return std::pair<int, std::string>(
      fd, v6 ? fmt::format("[::1]:{}", port) : fmt::format("127.0.0.1:{}", port));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    std::string key = quorix::FormDecode(part.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : quorix::FormDecode(part.substr(eq + 1));
    bool seen = false;
    for (const auto& [k, v] : out) seen |= k == key;
    if (!seen) out.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

quorix::Result<std::unique_ptr<CallbackServer>> CallbackServer::Listen(quorix::log::Logger logger,
                                                                       std::string state) {
  auto listener = ListenOn(false);
  if (!listener) {
    auto v6 = ListenOn(true);
    if (!v6) return quorix::Fail(quorix::Error::Join({listener.error(), v6.error()}));
    listener = std::move(v6);
  }
  std::unique_ptr<CallbackServer> server(new CallbackServer(
      listener->first, std::move(listener->second), std::move(logger), std::move(state)));
  // Its destructor closes the listener.
  if (server->stopping_waker_.fd() < 0) return quorix::Fail(ErrnoText("eventfd"));
  server->serve_thread_ = quorix::proto::Thread([s = server.get()] { s->ServeLoop(); });
  return server;
}

CallbackServer::CallbackServer(int fd, std::string address, quorix::log::Logger logger,
                               std::string state)
    : fd_(fd), address_(std::move(address)), logger_(std::move(logger)), state_(std::move(state)) {}

CallbackServer::~CallbackServer() { (void)Shutdown(); }

void CallbackServer::ServeLoop() {
  for (;;) {
    int failure = 0;
    const net::WaitResult woke = net::WaitFd(fd_, POLLIN, &stopping_waker_, std::nullopt, &failure);
    if (failure != 0) {
      std::lock_guard lock(mu_);
      serve_error_ = quorix::Error(fmt::format("poll: {}", std::strerror(failure)));
      cv_.notify_all();
      return;
    }
    {
      std::lock_guard lock(mu_);
      if (stopping_) return;
    }
    if (woke != net::WaitResult::kReady) continue;
    const int conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      logger_.Error("accept failed", {{"error", ErrnoText("accept")}});
      std::lock_guard lock(mu_);
      serve_error_ = quorix::Error(ErrnoText("accept"));
      cv_.notify_all();
      return;
    }
    std::lock_guard lock(mu_);
    connections_.emplace_back([this, conn] { ServeConnection(conn); });
  }
}

void CallbackServer::ServeConnection(int fd) {
  std::string head;
  bool complete = false;
  while (head.size() < kMaxRequestHead) {
    int failure = 0;
    const net::WaitResult woke = net::WaitFd(fd, POLLIN, &stopping_waker_,
                                             std::chrono::steady_clock::now() + kIdle, &failure);
    if (woke != net::WaitResult::kReady || failure != 0) break;  // idle, or shutting down
    char buffer[2048];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    head.append(buffer, static_cast<size_t>(got));
    if (head.find("\r\n\r\n") != std::string::npos || head.find("\n\n") != std::string::npos) {
      complete = true;
      break;
    }
  }
  if (complete) {
    // "GET /?code=...&state=... HTTP/1.1"
    const size_t sp1 = head.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
    const std::string target =
        sp2 == std::string::npos ? std::string() : head.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string page = Handle(target);
    WriteAll(fd, fmt::format("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: {}\r\nConnection: close\r\n\r\n{}",
                             page.size(), page));
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

std::string CallbackServer::Handle(std::string_view target) {
  const size_t q = target.find('?');
  std::string code, state, error, description;
  if (q != std::string_view::npos) {
    for (auto& [k, v] : ParseQuery(target.substr(q + 1))) {
      if (k == "code") code = v;
      if (k == "state") state = v;
      if (k == "error") error = v;
      if (k == "error_description") description = v;
    }
  }
  bool success;
  {
    std::lock_guard lock(mu_);
    if (!done_) {
      result_.state_matched = state == state_;
      if (!code.empty() && result_.state_matched) result_.code = code;
      result_.error = error;
      result_.error_description = description;
      done_ = true;
      cv_.notify_all();
    }
    success = !result_.code.empty() && state == state_;
  }
  return fmt::format(
      "<!doctype html>\n<html>\n<body>\n<p>{}</p>\n<script>setTimeout(() => window.close(), "
      "10000);</script>\n</body>\n</html>\n",
      success ? kSuccessText : kFailureText);
}

void CallbackServer::Notify() {
  std::lock_guard lock(mu_);
  cv_.notify_all();
}

quorix::Result<CallbackResult> CallbackServer::Wait(
    const conn::CallContext& ctx, const std::function<std::optional<quorix::Error>()>& extra) {
  auto registration = ctx.OnCancel([this] { Notify(); });
  std::unique_lock lock(mu_);
  for (;;) {
    if (quorix::Status live = ctx.Err(); !live) return quorix::Fail(live.error());
    if (serve_error_)
      return quorix::Fail(quorix::Error::Wrap("server callback handler", *serve_error_));
    if (extra) {
      lock.unlock();
      std::optional<quorix::Error> e = extra();
      lock.lock();
      if (e) return quorix::Fail(quorix::Error::Wrap("open browser", *e));
    }
    if (done_) return result_;
    if (const auto deadline = ctx.Deadline()) {
      cv_.wait_until(lock, *deadline);
    } else {
      cv_.wait(lock);
    }
  }
}

quorix::Status CallbackServer::Shutdown() {
  {
    std::lock_guard lock(mu_);
    if (stopping_ && !serve_thread_.joinable()) return quorix::Ok();
    stopping_ = true;
  }
  stopping_waker_.Raise();
  if (serve_thread_.joinable()) serve_thread_.join();
  std::vector<quorix::proto::Thread> connections;
  {
    std::lock_guard lock(mu_);
    connections.swap(connections_);
  }
  for (quorix::proto::Thread& t : connections) t.join();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  return quorix::Ok();
}

}  // namespace vosdk::auth::federation
