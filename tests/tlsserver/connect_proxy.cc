#include "tests/tlsserver/connect_proxy.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace quorix::testing {
namespace {

// A request head is bounded; more is no request of a client under test.
constexpr size_t kMaxHead = 16 * 1024;

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A connection to a loopback `host`:`port`, or -1.
int DialLoopback(std::string host, const std::string& port) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  if (host != "127.0.0.1" && host != "::1" && host != "localhost") return -1;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

}  // namespace

std::unique_ptr<ConnectProxy> ConnectProxy::Start(Options options) {
  return std::unique_ptr<ConnectProxy>(new ConnectProxy(options));
}

ConnectProxy::ConnectProxy(Options options) : options_(options) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0) {
    std::abort();
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = quorix::proto::Thread([this] {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mu_);
      tunnels_.emplace_back([this, fd] { Serve(fd); });
    }
  });
}

ConnectProxy::~ConnectProxy() {
  stop_ = true;
  acceptor_.join();
  std::vector<quorix::proto::Thread> tunnels;
  {
    std::lock_guard lock(mu_);
    tunnels.swap(tunnels_);
  }
  for (auto& t : tunnels) t.join();
  ::close(listen_fd_);
}

std::vector<std::string> ConnectProxy::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

void ConnectProxy::Serve(int client) {
  std::string head;
  char buf[8192];
  size_t end = std::string::npos;
  while (!stop_ && head.size() < kMaxHead && (end = head.find("\r\n\r\n")) == std::string::npos) {
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::read(client, buf, sizeof buf);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  if (end == std::string::npos) {
    ::close(client);
    return;
  }
  std::string rest = head.substr(end + 4);
  head.resize(end + 2);
  {
    std::lock_guard lock(mu_);
    requests_.push_back(head);
  }
  if (options_.close || !options_.answer.empty()) {
    WriteAll(client, options_.answer);
    ::close(client);
    return;
  }
  if (options_.silent) {
    while (!stop_) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0 && ::read(client, buf, sizeof buf) <= 0) break;
    }
    ::close(client);
    return;
  }
  // "CONNECT host:port HTTP/1.1", or "GET http://host:port/path HTTP/1.1".
  const size_t line_end = head.find("\r\n");
  const std::string line = head.substr(0, line_end);
  const size_t sp1 = line.find(' ');
  const size_t sp2 = line.find(' ', sp1 + 1);
  const bool tunnel = line.starts_with("CONNECT ");
  std::string target;
  std::string forwarded;  // what a request in absolute form is sent on as
  if (sp1 != std::string::npos && sp2 != std::string::npos) {
    target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    if (!tunnel && target.starts_with("http://")) {
      const size_t path = target.find('/', 7);
      const std::string origin = path == std::string::npos ? "/" : target.substr(path);
      forwarded = line.substr(0, sp1 + 1) + origin + line.substr(sp2) + head.substr(line_end) +
                  "\r\n" + rest;
      target = target.substr(7, path == std::string::npos ? std::string::npos : path - 7);
    } else if (!tunnel) {
      target.clear();
    }
  }
  int server = -1;
  if (!target.empty() && options_.refuse_with == 0) {
    const size_t colon = target.rfind(':');
    server = colon == std::string::npos
                 ? DialLoopback(target, "80")
                 : DialLoopback(target.substr(0, colon), target.substr(colon + 1));
  }
  if (server < 0) {
    const int status = options_.refuse_with != 0 ? options_.refuse_with : 403;
    WriteAll(client,
             "HTTP/1.1 " + std::to_string(status) + " Refused\r\nContent-Length: 0\r\n\r\n");
    ::close(client);
    return;
  }
  bool open = tunnel ? WriteAll(client, "HTTP/1.1 200 Connection established\r\n\r\n") &&
                           WriteAll(server, rest)
                     : WriteAll(server, forwarded);
  while (open && !stop_) {
    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(p, 2, 50) <= 0) continue;
    for (int i = 0; i < 2 && open; ++i) {
      if ((p[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
      open = n > 0 && WriteAll(p[1 - i].fd, std::string_view(buf, static_cast<size_t>(n)));
    }
  }
  ::close(server);
  ::close(client);
}

}  // namespace quorix::testing
