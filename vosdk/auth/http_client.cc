#include "vosdk/auth/http_client.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/text.h"
#include "vosdk/config/fileutil/file_io.h"

namespace vosdk::auth::http {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;

constexpr size_t kMaxHeaderBytes = 1 << 20;
constexpr int kMaxRedirects = 10;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string HostPort(const Url& u) {
  return u.host.find(':') != std::string::npos ? fmt::format("[{}]:{}", u.host, u.port)
                                               : fmt::format("{}:{}", u.host, u.port);
}

bool IsTls(const Url& u) { return u.scheme == "https"; }

std::string_view DefaultPort(std::string_view scheme) { return scheme == "https" ? "443" : "80"; }

// The text of OpenSSL's oldest queued error (the queue is emptied), or `fallback`.
std::string OpenSslText(std::string_view fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  const char* reason = ERR_reason_error_string(code);
  return reason != nullptr ? std::string(reason) : fmt::format("error {:#x}", code);
}

// A socket BIO that sends with MSG_NOSIGNAL: a peer that went away must give an error,
// not a SIGPIPE that ends the program.
int SocketBioFd(BIO* bio) {
  return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

int SocketBioWrite(BIO* bio, const char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::send(SocketBioFd(bio), data, static_cast<size_t>(size), MSG_NOSIGNAL);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
    BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

int SocketBioRead(BIO* bio, char* out, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::recv(SocketBioFd(bio), out, static_cast<size_t>(size), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
  return static_cast<int>(n);
}

long SocketBioCtrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int SocketBioCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

const BIO_METHOD* SocketBioMethod() {
  static const BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "quorix socket");
    BIO_meth_set_write(m, SocketBioWrite);
    BIO_meth_set_read(m, SocketBioRead);
    BIO_meth_set_ctrl(m, SocketBioCtrl);
    BIO_meth_set_create(m, SocketBioCreate);
    return m;
  }();
  return method;
}

using TlsContext = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;

// A client context that verifies the peer against `ca_file`, or the system's roots.
Result<TlsContext> NewTlsContext(const std::string& ca_file) {
  ERR_clear_error();
  TlsContext ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  if (!ctx) return quorix::Fail("tls: " + OpenSslText("cannot make a context"));
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  if (!ca_file.empty()) {
    if (SSL_CTX_load_verify_locations(ctx.get(), ca_file.c_str(), nullptr) != 1) {
      return quorix::Fail(fmt::format("tls: load CA file {}: {}", quorix::Quote(ca_file),
                                      OpenSslText("unreadable")));
    }
  } else if (SSL_CTX_set_default_verify_paths(ctx.get()) != 1) {
    return quorix::Fail("tls: load system roots: " + OpenSslText("unreadable"));
  }
  return ctx;
}

// One TCP connection whose every wait also ends with the call context.
class Connection {
 public:
  Connection(int fd, int wake_fd, const conn::CallContext& ctx)
      : fd_(fd), wake_fd_(wake_fd), ctx_(ctx) {
    wake_.emplace(ctx_.OnCancel([wake_fd] {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = ::write(wake_fd, &one, sizeof one);
    }));
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    wake_.reset();  // no cancellation callback can write to the descriptor any more
    if (ssl_ != nullptr) {
      if (!tls_failed_) (void)SSL_shutdown(ssl_);  // one close_notify, not waited for
      SSL_free(ssl_);
      ERR_clear_error();
    }
    ::close(fd_);
    ::close(wake_fd_);
  }

  static Result<std::unique_ptr<Connection>> Dial(const conn::CallContext& ctx, const Url& url);

  // The TLS handshake with the server `host`: its chain verified by `tls` and its name
  // (or address) checked; afterwards every read and write goes through TLS.
  Status StartTls(SSL_CTX* tls, const std::string& host) {
    ERR_clear_error();
    ssl_ = SSL_new(tls);
    BIO* bio = ssl_ != nullptr ? BIO_new(SocketBioMethod()) : nullptr;
    if (bio == nullptr) return quorix::Fail("tls: " + OpenSslText("cannot make a session"));
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd_)));
    SSL_set_bio(ssl_, bio, bio);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    unsigned char address[16];
    const bool literal = ::inet_pton(AF_INET, host.c_str(), address) == 1 ||
                         ::inet_pton(AF_INET6, host.c_str(), address) == 1;
    const bool named = literal ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                               : SSL_set1_host(ssl_, host.c_str()) == 1 &&
                                     SSL_set_tlsext_host_name(ssl_, host.c_str()) == 1;
    if (!named) {
      tls_failed_ = true;
      return quorix::Fail(fmt::format("tls: cannot verify the name {}", quorix::Quote(host)));
    }
    for (;;) {
      ERR_clear_error();
      const int rc = SSL_connect(ssl_);
      if (rc == 1) break;
      const int err = SSL_get_error(ssl_, rc);
      if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
        if (Status s = Wait(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT); !s) return s;
        continue;
      }
      tls_failed_ = true;
      if (const long verify = SSL_get_verify_result(ssl_); verify != X509_V_OK) {
        ERR_clear_error();
        return quorix::Fail(fmt::format("tls: failed to verify certificate: {}",
                                        X509_verify_cert_error_string(verify)));
      }
      return quorix::Fail("tls: handshake: " + TlsFailure(err));
    }
    return quorix::Ok();
  }

  Status WriteAll(std::string_view data) {
    if (ssl_ != nullptr) return TlsWriteAll(data);
    while (!data.empty()) {
      ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          if (Status s = Wait(POLLOUT); !s) return s;
          continue;
        }
        return quorix::Fail(fmt::format("write tcp: {}", config::fileutil::ErrnoText(errno)));
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
    return quorix::Ok();
  }

  // Up to `n` bytes, from what was read ahead first; 0 at the end of the stream.
  Result<size_t> Read(char* out, size_t n) {
    if (pos_ < ahead_.size()) {
      const size_t k = std::min(n, ahead_.size() - pos_);
      std::memcpy(out, ahead_.data() + pos_, k);
      pos_ += k;
      return k;
    }
    if (ssl_ != nullptr) return TlsRead(out, n);
    for (;;) {
      ssize_t got = ::recv(fd_, out, n, 0);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (Status s = Wait(POLLIN); !s) return quorix::Fail(s.error());
        continue;
      }
      return quorix::Fail(fmt::format("read tcp: {}", config::fileutil::ErrnoText(errno)));
    }
  }

  // One line without its CRLF (or LF); fails at the end of the stream or past `limit`.
  Result<std::string> ReadLine(size_t limit) {
    for (;;) {
      const size_t nl = ahead_.find('\n', pos_);
      if (nl != std::string::npos) {
        std::string line = ahead_.substr(pos_, nl - pos_);
        pos_ = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      if (ahead_.size() - pos_ > limit) return quorix::Fail("header too long");
      ahead_.erase(0, pos_);
      pos_ = 0;
      char buffer[4096];
      Result<size_t> n = Read(buffer, sizeof buffer);
      if (!n) return quorix::Fail(n.error());
      if (*n == 0) return quorix::Fail("unexpected EOF");
      ahead_.append(buffer, *n);
    }
  }

  Status Wait(short events) {
    for (;;) {
      if (Status live = ctx_.Err(); !live) return live;
      int timeout_ms = -1;
      if (const auto deadline = ctx_.Deadline()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *deadline - conn::CallContext::Clock::now());
        if (left.count() <= 0) return quorix::Fail(conn::ContextDeadlineExceeded());
        timeout_ms = static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
      }
      pollfd fds[2] = {{fd_, events, 0}, {wake_fd_, POLLIN, 0}};
      const int rc = ::poll(fds, 2, timeout_ms);
      if (rc < 0) {
        if (errno == EINTR) continue;
        return quorix::Fail(fmt::format("poll: {}", config::fileutil::ErrnoText(errno)));
      }
      if (fds[1].revents != 0) continue;  // the context ended: reported at the top
      if (rc > 0 && fds[0].revents != 0) return quorix::Ok();
    }
  }

 private:
  // What failed in a TLS call that ended with `err`; empties OpenSSL's error queue.
  std::string TlsFailure(int err) {
    if (err == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
      return errno != 0 ? config::fileutil::ErrnoText(errno) : "unexpected EOF";
    }
    if (err == SSL_ERROR_SSL &&
        ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
      ERR_clear_error();
      return "unexpected EOF";
    }
    return OpenSslText("connection failed");
  }

  Status TlsWriteAll(std::string_view data) {
    while (!data.empty()) {
      ERR_clear_error();
      errno = 0;
      size_t written = 0;
      if (SSL_write_ex(ssl_, data.data(), data.size(), &written) == 1) {
        data.remove_prefix(written);
        continue;
      }
      const int err = SSL_get_error(ssl_, 0);
      if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
        if (Status s = Wait(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT); !s) return s;
        continue;
      }
      tls_failed_ = true;
      return quorix::Fail("write tls: " + TlsFailure(err));
    }
    return quorix::Ok();
  }

  // A clean close (close_notify) is the end of the stream; a connection cut without one is
  // "unexpected EOF", so that a body delimited by the end of the connection cannot be
  // truncated unnoticed.
  Result<size_t> TlsRead(char* out, size_t n) {
    for (;;) {
      ERR_clear_error();
      errno = 0;
      size_t got = 0;
      if (SSL_read_ex(ssl_, out, n, &got) == 1) return got;
      const int err = SSL_get_error(ssl_, 0);
      if (err == SSL_ERROR_ZERO_RETURN) return size_t{0};
      if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
        if (Status s = Wait(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT); !s)
          return quorix::Fail(s.error());
        continue;
      }
      tls_failed_ = true;
      return quorix::Fail("read tls: " + TlsFailure(err));
    }
  }

  int fd_;
  int wake_fd_;
  SSL* ssl_ = nullptr;
  bool tls_failed_ = false;  // no close_notify after a fatal TLS error
  conn::CallContext ctx_;
  std::optional<conn::CallContext::Registration> wake_;
  std::string ahead_;  // bytes read beyond what was consumed
  size_t pos_ = 0;
};

Result<std::unique_ptr<Connection>> Connection::Dial(const conn::CallContext& ctx, const Url& url) {
  const std::string address = HostPort(url);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(url.host.c_str(), url.port.c_str(), &hints, &found); rc != 0) {
    return quorix::Fail(fmt::format("dial tcp: lookup {}: {}", url.host, gai_strerror(rc)));
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);
  std::optional<Error> last;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd =
        ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last = Error(
          fmt::format("dial tcp {}: socket: {}", address, config::fileutil::ErrnoText(errno)));
      continue;
    }
    const int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd < 0) {
      ::close(fd);
      return quorix::Fail(fmt::format("eventfd: {}", config::fileutil::ErrnoText(errno)));
    }
    auto connection = std::make_unique<Connection>(fd, wake_fd, ctx);
    int rc;
    do {
      rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EINPROGRESS) {
      if (Status s = connection->Wait(POLLOUT); !s) return quorix::Fail(s.error());
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      rc = err == 0 ? 0 : -1;
      errno = err;
    }
    if (rc == 0) return connection;
    last =
        Error(fmt::format("dial tcp {}: connect: {}", address, config::fileutil::ErrnoText(errno)));
  }
  return quorix::Fail(last.value_or(Error(fmt::format("dial tcp {}: no address", address))));
}

// A body of a known length, in chunks, or up to the end of the connection.
class ConnectionBody : public Body {
 public:
  enum class Framing { kNone, kLength, kChunked, kUntilClose };

  ConnectionBody(std::unique_ptr<Connection> connection, Framing framing, uint64_t length)
      : connection_(std::move(connection)), framing_(framing), left_(length) {}

  Result<size_t> Read(char* out, size_t n) override {
    if (!connection_) return quorix::Fail("http: read on closed response body");
    if (n == 0 || done_) return size_t{0};
    switch (framing_) {
      case Framing::kNone:
        done_ = true;
        return size_t{0};
      case Framing::kLength:
        return ReadCounted(out, n, /*chunk=*/false);
      case Framing::kUntilClose: {
        Result<size_t> got = connection_->Read(out, n);
        if (got && *got == 0) done_ = true;
        return got;
      }
      case Framing::kChunked:
        if (left_ == 0) {
          if (Status s = NextChunk(); !s) return quorix::Fail(s.error());
          if (done_) return size_t{0};
        }
        return ReadCounted(out, n, /*chunk=*/true);
    }
    return size_t{0};
  }

  Status Close() override {
    connection_.reset();
    return quorix::Ok();
  }

 private:
  Result<size_t> ReadCounted(char* out, size_t n, bool chunk) {
    if (left_ == 0) {
      done_ = true;
      return size_t{0};
    }
    Result<size_t> got = connection_->Read(out, static_cast<size_t>(std::min<uint64_t>(n, left_)));
    if (!got) return got;
    if (*got == 0) return quorix::Fail("unexpected EOF");
    left_ -= *got;
    if (chunk && left_ == 0) {
      Result<std::string> crlf = connection_->ReadLine(16);
      if (!crlf) return quorix::Fail(crlf.error());
      if (!crlf->empty()) return quorix::Fail("malformed chunked encoding");
    }
    return got;
  }

  Status NextChunk() {
    Result<std::string> line = connection_->ReadLine(4096);
    if (!line) return quorix::Fail(line.error());
    std::string_view size = *line;
    if (size_t semi = size.find(';'); semi != std::string_view::npos) size = size.substr(0, semi);
    size = Trim(size);
    uint64_t value = 0;
    if (size.empty() || size.size() > 15) return quorix::Fail("malformed chunked encoding");
    for (char c : size) {
      const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                    : -1;
      if (digit < 0) return quorix::Fail("malformed chunked encoding");
      value = value * 16 + static_cast<uint64_t>(digit);
    }
    if (value == 0) {
      // Trailer fields up to the empty line.
      for (;;) {
        Result<std::string> trailer = connection_->ReadLine(kMaxHeaderBytes);
        if (!trailer) return quorix::Fail(trailer.error());
        if (trailer->empty()) break;
      }
      done_ = true;
      return quorix::Ok();
    }
    left_ = value;
    return quorix::Ok();
  }

  std::unique_ptr<Connection> connection_;
  Framing framing_;
  uint64_t left_;
  bool done_ = false;
};

Result<Response> ReadResponse(std::unique_ptr<Connection> connection, std::string_view method) {
  Result<std::string> status_line = connection->ReadLine(kMaxHeaderBytes);
  if (!status_line) return quorix::Fail(status_line.error());
  // "HTTP/1.1 200 OK"
  const std::string_view line = *status_line;
  if (line.substr(0, 5) != "HTTP/" || line.size() < 12 || line[8] != ' ' ||
      !std::isdigit(static_cast<unsigned char>(line[9])) ||
      !std::isdigit(static_cast<unsigned char>(line[10])) ||
      !std::isdigit(static_cast<unsigned char>(line[11])) ||
      (line.size() > 12 && line[12] != ' ')) {
    return quorix::Fail(fmt::format("malformed HTTP response {}", quorix::Quote(line)));
  }
  Response response;
  response.status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  size_t header_bytes = 0;
  for (;;) {
    Result<std::string> field = connection->ReadLine(kMaxHeaderBytes);
    if (!field) return quorix::Fail(field.error());
    if (field->empty()) break;
    header_bytes += field->size();
    if (header_bytes > kMaxHeaderBytes) return quorix::Fail("header too long");
    const size_t colon = field->find(':');
    if (colon == std::string::npos) {
      return quorix::Fail(fmt::format("malformed MIME header line: {}", *field));
    }
    response.headers.push_back({std::string(Trim(std::string_view(*field).substr(0, colon))),
                                std::string(Trim(std::string_view(*field).substr(colon + 1)))});
  }
  ConnectionBody::Framing framing = ConnectionBody::Framing::kUntilClose;
  uint64_t length = 0;
  if (method == "HEAD" || response.status / 100 == 1 || response.status == 204 ||
      response.status == 304) {
    framing = ConnectionBody::Framing::kNone;
  } else if (std::string_view te = response.HeaderValue("Transfer-Encoding");
             !te.empty() && quorix::EqualFoldAscii(te, "chunked")) {
    framing = ConnectionBody::Framing::kChunked;
  } else if (std::string_view cl = response.HeaderValue("Content-Length"); !cl.empty()) {
    for (char c : cl) {
      if (!std::isdigit(static_cast<unsigned char>(c)) || length > (UINT64_MAX - 9) / 10) {
        return quorix::Fail(fmt::format("bad Content-Length {}", quorix::Quote(cl)));
      }
      length = length * 10 + static_cast<uint64_t>(c - '0');
    }
    framing = ConnectionBody::Framing::kLength;
  }
  response.body = std::make_unique<ConnectionBody>(std::move(connection), framing, length);
  return response;
}

std::string ResolveLocation(const Url& base, std::string_view location) {
  if (location.find("://") != std::string_view::npos) return std::string(location);
  if (location.substr(0, 2) == "//") return base.scheme + ":" + std::string(location);
  const std::string origin = base.scheme + "://" + HostPort(base);
  if (!location.empty() && location.front() == '/') return origin + std::string(location);
  std::string dir = base.target.substr(0, base.target.find('?'));
  dir = dir.substr(0, dir.rfind('/') + 1);
  return origin + dir + std::string(location);
}

bool IsBodyHeader(const Header& h) {
  return quorix::EqualFoldAscii(h.name, "Content-Type") ||
         quorix::EqualFoldAscii(h.name, "Content-Length") ||
         quorix::EqualFoldAscii(h.name, "Content-Encoding");
}

class SocketClient : public Client {
 public:
  explicit SocketClient(ClientOptions options) : options_(std::move(options)) {}

  Result<Response> Do(const conn::CallContext& ctx, const Request& original) override {
    Request request = original;
    std::string url = request.url;
    for (int redirects = 0;; ++redirects) {
      Result<Response> response = Once(ctx, request, url);
      if (!response)
        return quorix::Fail(Error::Wrap(Operation(request.method, url), response.error()));
      const int status = response->status;
      const std::string location(response->HeaderValue("Location"));
      if ((status != 301 && status != 302 && status != 303 && status != 307 && status != 308) ||
          location.empty()) {
        return response;
      }
      (void)response->body->Close();
      if (redirects + 1 >= kMaxRedirects) {
        return quorix::Fail(Error(Operation(request.method, url) + ": stopped after 10 redirects"));
      }
      Result<Url> base = ParseUrl(url);
      std::string next = ResolveLocation(*base, location);
      // What was sent over TLS (a form with a sign-in code, say) is never sent again in
      // the clear.
      if (IsTls(*base)) {
        Result<Url> target = ParseUrl(next);
        if (target && !IsTls(*target)) {
          return quorix::Fail(
              Error(fmt::format("{}: redirect to {} refused: it leaves https",
                                Operation(request.method, url), quorix::Quote(next))));
        }
      }
      // 301, 302 and 303 turn a request with a body into a GET without one; 307 and 308
      // repeat it as it was.
      if (status != 307 && status != 308 && request.method != "GET" && request.method != "HEAD") {
        request.method = "GET";
        request.body.clear();
        std::erase_if(request.headers, IsBodyHeader);
      }
      url = std::move(next);
    }
  }

 private:
  static std::string Operation(std::string_view method, std::string_view url) {
    std::string name(method);
    for (size_t i = 1; i < name.size(); ++i)
      name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return fmt::format("{} {}", name, quorix::Quote(url));
  }

  Result<Response> Once(const conn::CallContext& ctx, const Request& request,
                        const std::string& url_text) const {
    Result<Url> url = ParseUrl(url_text);
    if (!url) return quorix::Fail(url.error());
    if (Status live = ctx.Err(); !live) return quorix::Fail(live.error());
    Result<std::unique_ptr<Connection>> connection = Connection::Dial(ctx, *url);
    if (!connection) return quorix::Fail(connection.error());
    if (IsTls(*url)) {
      // Made for each connection, so the roots are read as they are now.
      Result<TlsContext> tls = NewTlsContext(options_.ca_file);
      if (!tls) return quorix::Fail(tls.error());
      if (Status s = (*connection)->StartTls(tls->get(), url->host); !s)
        return quorix::Fail(s.error());
    }
    const std::string host =
        url->port == DefaultPort(url->scheme)
            ? (url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host)
            : HostPort(*url);
    std::string head = fmt::format("{} {} HTTP/1.1\r\nHost: {}\r\nUser-Agent: quorix\r\n",
                                   request.method, url->target, host);
    for (const Header& h : request.headers) head += fmt::format("{}: {}\r\n", h.name, h.value);
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
      head += fmt::format("Content-Length: {}\r\n", request.body.size());
    }
    head += "Connection: close\r\n\r\n";
    head += request.body;
    if (Status s = (*connection)->WriteAll(head); !s) return quorix::Fail(s.error());
    return ReadResponse(std::move(*connection), request.method);
  }

  ClientOptions options_;
};

}  // namespace

Result<Url> ParseUrl(std::string_view text) {
  auto fail = [&](std::string_view reason) {
    return quorix::Fail(fmt::format("parse {}: {}", quorix::Quote(text), reason));
  };
  const size_t scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0)
    return fail("missing protocol scheme");
  std::string scheme(text.substr(0, scheme_end));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https")
    return quorix::Fail(fmt::format("unsupported protocol scheme {}", quorix::Quote(scheme)));
  std::string_view rest = text.substr(scheme_end + 3);
  const size_t path_start = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, path_start);
  std::string_view target = path_start == std::string_view::npos ? "" : rest.substr(path_start);
  if (const size_t hash = target.find('#'); hash != std::string_view::npos)
    target = target.substr(0, hash);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  Url url;
  url.scheme = scheme;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("missing ']' in host");
    url.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("invalid port after host");
      url.port = std::string(after.substr(1));
    }
  } else {
    const size_t colon = authority.rfind(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) url.port = std::string(authority.substr(colon + 1));
  }
  if (url.host.empty()) return fail("missing host");
  for (char c : url.port) {
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return fail(fmt::format("invalid port {}", quorix::Quote(":" + url.port)));
  }
  if (url.port.empty()) url.port = std::string(DefaultPort(url.scheme));
  url.target =
      target.empty() || target.front() == '?' ? "/" + std::string(target) : std::string(target);
  for (unsigned char c : url.target) {
    if (c <= ' ' || c == 0x7f) return fail("invalid character in URL");
  }
  return url;
}

std::string_view Response::HeaderValue(std::string_view name) const {
  for (const Header& h : headers) {
    if (quorix::EqualFoldAscii(h.name, name)) return h.value;
  }
  return {};
}

std::shared_ptr<Client> NewClient(ClientOptions options) {
  return std::make_shared<SocketClient>(std::move(options));
}

std::shared_ptr<Client> DefaultClient() {
  static const std::shared_ptr<Client> client = NewClient({});
  return client;
}

Result<std::string> ReadAtMost(Body& body, size_t limit) {
  std::string out;
  char buffer[8192];
  while (out.size() < limit) {
    Result<size_t> n = body.Read(buffer, std::min(sizeof buffer, limit - out.size()));
    if (!n) return quorix::Fail(n.error());
    if (*n == 0) break;
    out.append(buffer, *n);
  }
  return out;
}

Status Discard(Body& body) {
  char buffer[8192];
  for (;;) {
    Result<size_t> n = body.Read(buffer, sizeof buffer);
    if (!n) return quorix::Fail(n.error());
    if (*n == 0) return quorix::Ok();
  }
}

}  // namespace vosdk::auth::http
