#include "tests/tlsserver/raw_servers.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "proto/thread.h"

namespace quorix::testing {
namespace {

int ListenLoopback(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
  if (listen(fd, 64) != 0) std::abort();
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

void WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Reads what is there within `ms` milliseconds; empty at end of stream.
std::string ReadSome(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return {};
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string Frame(unsigned char type, unsigned char flags, uint32_t stream,
                  const std::string& payload) {
  std::string f;
  f.push_back(static_cast<char>((payload.size() >> 16) & 0xff));
  f.push_back(static_cast<char>((payload.size() >> 8) & 0xff));
  f.push_back(static_cast<char>(payload.size() & 0xff));
  f.push_back(static_cast<char>(type));
  f.push_back(static_cast<char>(flags));
  f.push_back(static_cast<char>((stream >> 24) & 0x7f));
  f.push_back(static_cast<char>((stream >> 16) & 0xff));
  f.push_back(static_cast<char>((stream >> 8) & 0xff));
  f.push_back(static_cast<char>(stream & 0xff));
  return f + payload;
}

}  // namespace

RawServer::RawServer(std::function<void(int fd)> serve) {
  listen_fd_ = ListenLoopback(&port_);
  thread_ = quorix::proto::Thread([this, serve = std::move(serve)] {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      serve(fd);
    }
  });
}

RawServer::~RawServer() {
  stop_ = true;
  thread_.join();
  close(listen_fd_);
}

std::unique_ptr<RawServer> StartResettingServer() {
  return std::make_unique<RawServer>([](int fd) {
    (void)ReadSome(fd, 200);
    linger lg{1, 0};  // close with RST instead of FIN
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    close(fd);
  });
}

std::unique_ptr<RawServer> StartHttp1Server(int status) {
  return std::make_unique<RawServer>([status](int fd) {
    (void)ReadSome(fd, 200);
    WriteAll(fd, "HTTP/1.1 " + std::to_string(status) +
                     " Origin Error\r\nContent-Type: text/html\r\nContent-Length: 0\r\n"
                     "Connection: close\r\n\r\n");
    close(fd);
  });
}

std::unique_ptr<RawServer> StartHttp2StatusServer(int status) {
  return std::make_unique<RawServer>([status](int fd) {
    WriteAll(fd, Frame(0x4, 0, 0, ""));  // our SETTINGS
    // Read the client preface and frames until the first HEADERS frame of a stream.
    std::string in;
    uint32_t stream = 0;
    for (int i = 0; i < 50 && stream == 0; ++i) {
      std::string more = ReadSome(fd, 100);
      if (more.empty()) break;
      in += more;
      size_t pos = 24;  // after "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"
      while (pos + 9 <= in.size()) {
        const size_t len = (static_cast<unsigned char>(in[pos]) << 16) |
                           (static_cast<unsigned char>(in[pos + 1]) << 8) |
                           static_cast<unsigned char>(in[pos + 2]);
        if (pos + 9 + len > in.size()) break;
        if (in[pos + 3] == 0x1) {
          stream = ((static_cast<unsigned char>(in[pos + 5]) & 0x7f) << 24) |
                   (static_cast<unsigned char>(in[pos + 6]) << 16) |
                   (static_cast<unsigned char>(in[pos + 7]) << 8) |
                   static_cast<unsigned char>(in[pos + 8]);
        }
        pos += 9 + len;
      }
    }
    if (stream != 0) {
      WriteAll(fd, Frame(0x4, 0x1, 0, ""));  // SETTINGS ack
      // HPACK: ":status" (static index 8) as a literal without indexing.
      const std::string value = std::to_string(status);
      std::string block;
      block.push_back(0x08);
      block.push_back(static_cast<char>(value.size()));
      block += value;
      WriteAll(fd, Frame(0x1, 0x5, stream, block));  // HEADERS, END_STREAM | END_HEADERS
      (void)ReadSome(fd, 500);
    }
    close(fd);
  });
}

int UnusedPort() {
  int port = 0;
  int fd = ListenLoopback(&port);
  close(fd);
  return port;
}

bool InLoopbackOnlyNetwork() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool only_loopback = true;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!(i->ifa_flags & IFF_LOOPBACK)) only_loopback = false;
  }
  freeifaddrs(list);
  return only_loopback;
}

}  // namespace quorix::testing
