#include "cli/commands/tunnel/dial.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "base/net/connect.h"
#include "cli/commands/tunnel/stream.h"
#include "proto/thread.h"

namespace quorix::cli::tunnel {
namespace {

Error AddressError(std::string_view address, std::string_view why) {
  return Error("address " + std::string(address) + ": " + std::string(why));
}

std::string LowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

struct AddrInfoDeleter {
  void operator()(addrinfo* a) const {
    if (a != nullptr) ::freeaddrinfo(a);
  }
};
using AddrInfoPtr = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// One name lookup on a thread of its own, so that a deadline or a cancellation ends the
// wait even when the resolver does not; a lookup left behind frees its own result.
struct Lookup {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  bool cancelled = false;
  int rc = 0;
  int saved_errno = 0;
  AddrInfoPtr result;
};

Result<AddrInfoPtr> Resolve(const vosdk::conn::CallContext& ctx, const std::string& host,
                            const std::string& port, int flags) {
  auto lookup = std::make_shared<Lookup>();
  quorix::proto::Thread([lookup, host, port, flags] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* res = nullptr;
    const int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &res);
    const int saved = errno;
    std::lock_guard lock(lookup->mu);
    lookup->rc = rc;
    lookup->saved_errno = saved;
    lookup->result.reset(res);
    lookup->done = true;
    lookup->cv.notify_all();
  }).detach();
  auto registration = ctx.OnCancel([lookup] {
    std::lock_guard lock(lookup->mu);
    lookup->cancelled = true;
    lookup->cv.notify_all();
  });
  std::unique_lock lock(lookup->mu);
  const auto ended = [&] { return lookup->done || lookup->cancelled; };
  if (auto deadline = ctx.Deadline()) {
    lookup->cv.wait_until(lock, *deadline, ended);
  } else {
    lookup->cv.wait(lock, ended);
  }
  const std::string what = "lookup " + (host.empty() ? std::string("localhost") : host);
  if (lookup->cancelled && !lookup->done) return Fail(vosdk::conn::ContextCanceled());
  if (!lookup->done) return Fail(Error::Of(DnsError{}, what + ": i/o timeout"));
  if (lookup->rc == EAI_SERVICE) {
    return Fail(Error::Of(DnsError{}, "lookup tcp/" + port + ": unknown port"));
  }
  if (lookup->rc != 0) {
    const std::string reason = lookup->rc == EAI_SYSTEM ? ErrnoText(lookup->saved_errno)
                                                        : LowerFirst(::gai_strerror(lookup->rc));
    return Fail(Error::Of(DnsError{}, what + ": " + reason));
  }
  return std::move(lookup->result);
}

}  // namespace

Result<HostPort> SplitHostPort(std::string_view address) {
  const size_t colon = address.rfind(':');
  if (colon == std::string_view::npos)
    return Fail(AddressError(address, "missing port in address"));
  std::string_view host;
  size_t j = 0, k = 0;
  if (!address.empty() && address[0] == '[') {
    const size_t end = address.find(']');
    if (end == std::string_view::npos) return Fail(AddressError(address, "missing ']' in address"));
    if (end + 1 == address.size()) return Fail(AddressError(address, "missing port in address"));
    if (end + 1 != colon) {
      return Fail(AddressError(address, address[end + 1] == ':' ? "too many colons in address"
                                                                : "missing port in address"));
    }
    host = address.substr(1, end - 1);
    j = 1;
    k = end + 1;
  } else {
    host = address.substr(0, colon);
    if (host.find(':') != std::string_view::npos) {
      return Fail(AddressError(address, "too many colons in address"));
    }
  }
  if (address.substr(j).find('[') != std::string_view::npos) {
    return Fail(AddressError(address, "unexpected '[' in address"));
  }
  if (address.substr(k).find(']') != std::string_view::npos) {
    return Fail(AddressError(address, "unexpected ']' in address"));
  }
  return HostPort{std::string(host), std::string(address.substr(colon + 1))};
}

std::string JoinHostPort(std::string_view host, std::string_view port) {
  if (host.find(':') != std::string_view::npos) {
    return "[" + std::string(host) + "]:" + std::string(port);
  }
  return std::string(host) + ":" + std::string(port);
}

Result<int> DialTCP(const vosdk::conn::CallContext& ctx, std::string_view address) {
  auto hp = SplitHostPort(address);
  if (!hp) return Fail(Error::Wrap("dial tcp", hp.error()));
  auto addresses = Resolve(ctx, hp->host, hp->port, 0);
  if (!addresses) return Fail(addresses.error());
  net::Waker cancelled;
  auto registration = ctx.OnCancel([&cancelled] { cancelled.Raise(); });
  std::optional<Error> first;
  for (const addrinfo* a = addresses->get(); a != nullptr; a = a->ai_next) {
    const net::Connected c =
        net::ConnectStream(a->ai_addr, a->ai_addrlen, ctx.Deadline(), &cancelled);
    switch (c.end) {
      case net::Connected::kConnected:
        return c.fd;
      case net::Connected::kWoken:
        return Fail(vosdk::conn::ContextCanceled());
      case net::Connected::kTimedOut:
        return Fail(TimeoutError("dial tcp", address));
      case net::Connected::kFailed:
        if (!first) {
          first = SysCallError("dial tcp", SockaddrText(a->ai_addr, a->ai_addrlen) + ": " + c.step,
                               c.error);
        }
        break;
    }
  }
  if (!first) first = Error("dial tcp " + std::string(address) + ": no address found");
  return Fail(*first);
}

Result<int> ListenTCP(std::string_view address) {
  const std::string prefix = "listen tcp " + std::string(address);
  auto hp = SplitHostPort(address);
  if (!hp) return Fail(Error::Wrap("listen tcp", hp.error()));
  auto addresses = Resolve(vosdk::conn::CallContext(), hp->host, hp->port, AI_PASSIVE);
  if (!addresses) return Fail(Error::Wrap("listen tcp", addresses.error()));
  // An empty host: every interface, IPv6 and IPv4 on one socket where the system can.
  const addrinfo* chosen = addresses->get();
  if (hp->host.empty()) {
    for (const addrinfo* a = addresses->get(); a != nullptr; a = a->ai_next) {
      if (a->ai_family == AF_INET6) chosen = a;
    }
  }
  const int fd =
      ::socket(chosen->ai_family, chosen->ai_socktype | SOCK_CLOEXEC, chosen->ai_protocol);
  if (fd < 0) return Fail(SysCallError(prefix + ": socket", "", errno));
  const int on = 1, off = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (chosen->ai_family == AF_INET6 && hp->host.empty()) {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  }
  if (::bind(fd, chosen->ai_addr, chosen->ai_addrlen) != 0) {
    const int err = errno;
    ::close(fd);
    return Fail(SysCallError(prefix + ": bind", "", err));
  }
  if (::listen(fd, SOMAXCONN) != 0) {
    const int err = errno;
    ::close(fd);
    return Fail(SysCallError(prefix + ": listen", "", err));
  }
  return fd;
}

}  // namespace quorix::cli::tunnel
