#include "vosdk/http/client.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "base/fs/path_error.h"
#include "base/text.h"
#include "vosdk/conn/proxy.h"
#include "vosdk/conn/trusted_roots.h"
#include "vosdk/http/curl_library.h"
#include "vosdk/http/url.h"

namespace vosdk::http {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;

constexpr int kMaxRedirects = 10;
constexpr size_t kIdleHandles = 8;

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A header line's text: without blanks at either end, nor its line break.
std::string_view HeaderText(std::string_view s) {
  return quorix::TrimRightChars(quorix::TrimLeftChars(s, " \t"), " \t\r\n");
}

bool IsIpLiteral(const std::string& host) {
  unsigned char address[16];
  return ::inet_pton(AF_INET, host.c_str(), address) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The roots of the program's rule for a request to `url`, judged at the first https
// request of the process; null for an http URL, which reads none.
const Result<conn::TrustedRoots>* RootsFor(std::string_view url) {
  if (!quorix::EqualFoldAscii(url.substr(0, 6), "https:")) return nullptr;
  return &conn::ProcessRoots();
}

// "Get \"http://…\"" or "GET \"http://…\"".
std::string Operation(ErrorStyle style, std::string_view method, std::string_view url) {
  std::string name(method);
  if (style == ErrorStyle::kDial) {
    for (size_t i = 1; i < name.size(); ++i)
      name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  }
  return fmt::format("{} {}", name, quorix::Quote(url));
}

// A multi handle with its one easy handle; the multi handle holds the connection cache.
struct Handles {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
};

// Idle handles of one client, shared with the bodies still being read.
class HandlePool {
 public:
  explicit HandlePool(const CurlApi* api) : api_(api) {}
  ~HandlePool() {
    for (Handles& h : idle_) Free(h);
  }

  std::optional<Handles> Acquire() {
    {
      std::lock_guard lock(mu_);
      if (!idle_.empty()) {
        Handles h = idle_.back();
        idle_.pop_back();
        api_->easy_reset(h.easy);
        return h;
      }
    }
    Handles h{api_->multi_init(), api_->easy_init()};
    if (h.multi == nullptr || h.easy == nullptr) {
      Free(h);
      return std::nullopt;
    }
    return h;
  }

  void Release(Handles h, bool reusable) {
    if (reusable) {
      api_->easy_setopt(h.easy, CURLOPT_HTTPHEADER, nullptr);
      std::lock_guard lock(mu_);
      if (idle_.size() < kIdleHandles) {
        idle_.push_back(h);
        return;
      }
    }
    Free(h);
  }

 private:
  void Free(Handles h) {
    if (h.easy != nullptr) api_->easy_cleanup(h.easy);
    if (h.multi != nullptr) api_->multi_cleanup(h.multi);
  }

  const CurlApi* api_;
  std::mutex mu_;
  std::vector<Handles> idle_;
};

// Where the verification callback of the transfer running on this thread records why the
// peer's chain failed; libcurl's OpenSSL errors are not always the program's to read.
thread_local long* chain_error = nullptr;

int RecordChainError(int ok, void* store) {
  if (ok == 0 && chain_error != nullptr && *chain_error == X509_V_OK) {
    *chain_error = LoadCurlTls()->store_ctx_get_error(store);
  }
  return ok;
}

CURLcode OnTlsContext(CURL*, void* tls_context, void*) {
  LoadCurlTls()->ctx_set_verify(tls_context, SSL_VERIFY_PEER, &RecordChainError);
  return CURLE_OK;
}

// One request on the wire: started by Start, driven by Do until the header has arrived
// and by the body's reads until the end.
class Exchange {
 public:
  Exchange(const CurlApi* api, std::shared_ptr<HandlePool> pool, Handles handles,
           const conn::CallContext& ctx, const ClientOptions& options, std::string operation,
           std::string host)
      : api_(api),
        pool_(std::move(pool)),
        h_(handles),
        ctx_(ctx),
        style_(options.errors),
        ca_file_(options.ca_file),
        operation_(std::move(operation)),
        host_(std::move(host)) {}
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
  ~Exchange() {
    wake_.reset();  // no cancellation can reach the multi handle any more
    if (added_) api_->multi_remove_handle(h_.multi, h_.easy);
    if (headers_ != nullptr) api_->slist_free_all(headers_);
    pool_->Release(h_, finished_ && result_ == CURLE_OK);
  }

  Status Start(const Request& request, const std::string& url, const ClientOptions& options,
               const std::optional<conn::Proxy>& proxy);

  // Runs the transfer until the header has arrived (or the transfer ended).
  Status AwaitHeader() {
    if (Status s = Drive([this] { return header_done_; }); !s) {
      return quorix::Fail(ThroughProxy(s.error()));
    }
    if (finished_ && result_ != CURLE_OK) return quorix::Fail(TransferError());
    // Only a proxy asks for its own credentials: its answer to a request for an http URL.
    if (status_ == 407 && !proxy_.empty() && tunnel_to_.empty()) {
      return quorix::Fail(
          fmt::format("{} refused the request to {}: HTTP 407", proxy_, server_host_port_));
    }
    return quorix::Ok();
  }

  int status() const { return status_; }
  const HeaderList& headers() const { return fields_; }

  // Up to `n` bytes of the body; 0 at its end.
  Result<size_t> Read(char* out, size_t n) {
    if (n == 0) return size_t{0};
    for (;;) {
      if (pos_ < data_.size()) {
        const size_t k = std::min(n, data_.size() - pos_);
        std::memcpy(out, data_.data() + pos_, k);
        pos_ += k;
        if (pos_ == data_.size()) {
          data_.clear();
          pos_ = 0;
        }
        return k;
      }
      if (finished_) {
        if (result_ == CURLE_OK) return size_t{0};
        return quorix::Fail(BodyError(TransferError()));
      }
      if (Status s = Drive([this] { return pos_ < data_.size(); }); !s)
        return quorix::Fail(BodyError(ThroughProxy(s.error())));
    }
  }

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* e = static_cast<Exchange*>(user);
    e->data_.append(data, size * count);
    return size * count;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* e = static_cast<Exchange*>(user);
    std::string_view line = HeaderText(std::string_view(data, size * count));
    if (e->header_done_) return size * count;  // trailer fields
    if (line.starts_with("HTTP/")) {
      // A new status line (after 100 Continue, say) starts the fields over.
      e->fields_.clear();
      const size_t space = line.find(' ');
      e->status_ = space == std::string_view::npos ? 0 : std::atoi(line.data() + space + 1);
      return size * count;
    }
    if (line.empty()) {
      if (e->status_ >= 200) e->header_done_ = true;
      return size * count;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    e->fields_.emplace_back(std::string(HeaderText(line.substr(0, colon))),
                            std::string(HeaderText(line.substr(colon + 1))));
    return size * count;
  }

  // Runs the transfer until `ready`, its end, or the end of the context.
  template <typename Ready>
  Status Drive(Ready ready) {
    for (;;) {
      if (Status live = ctx_.Err(); !live) return live;
      int running = 0;
      chain_error = &chain_error_;
      const CURLMcode performed = api_->multi_perform(h_.multi, &running);
      chain_error = nullptr;
      if (CURLMcode mc = performed; mc != CURLM_OK)
        return quorix::Fail(fmt::format("curl: {}", api_->multi_strerror(mc)));
      int left = 0;
      while (CURLMsg* msg = api_->multi_info_read(h_.multi, &left)) {
        if (msg->msg == CURLMSG_DONE) {
          finished_ = true;
          result_ = msg->data.result;
        }
      }
      if (finished_ || ready()) return quorix::Ok();
      int timeout_ms = 60000;  // libcurl's own timers shorten the wait
      if (const auto deadline = ctx_.Deadline()) {
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(
            *deadline - conn::CallContext::Clock::now());
        if (rest.count() <= 0) return quorix::Fail(conn::ContextDeadlineExceeded());
        timeout_ms = static_cast<int>(std::min<int64_t>(rest.count(), timeout_ms));
      }
      if (CURLMcode mc = api_->multi_poll(h_.multi, nullptr, 0, timeout_ms, nullptr);
          mc != CURLM_OK) {
        return quorix::Fail(fmt::format("curl: {}", api_->multi_strerror(mc)));
      }
    }
  }

  // A body's read error: wrapped in the operation in the transfer style.
  Error BodyError(Error cause) const {
    if (style_ == ErrorStyle::kTransfer) return Error::Wrap(operation_, std::move(cause));
    return cause;
  }

  // `cause`, with the proxy named when the request goes through one: whatever failed (the
  // proxy unreachable, closing, silent or answering garbage, or the server behind it), the
  // proxy is where the user looks first.
  Error ThroughProxy(Error cause) const {
    if (proxy_.empty()) return cause;
    return Error::Wrap(proxy_, std::move(cause));
  }

  // What the transfer's result says, in the words of the style; through a proxy with the
  // proxy named, and a refused tunnel as the proxy's answer.
  Error TransferError() const {
    if (proxy_.empty()) return ResultError();
    long connect_code = 0;
    api_->easy_getinfo(h_.easy, CURLINFO_HTTP_CONNECTCODE, &connect_code);
    if (connect_code != 0 && (connect_code < 200 || connect_code > 299)) {
      return Error(
          fmt::format("{} refused the tunnel to {}: HTTP {}", proxy_, tunnel_to_, connect_code));
    }
    return ThroughProxy(ResultError());
  }

  // Why the peer's certificate was not trusted (X509_V_OK: no verification failed).
  long VerifyResult() const {
    long verify = chain_error_;
    if (verify == X509_V_OK) api_->easy_getinfo(h_.easy, CURLINFO_SSL_VERIFYRESULT, &verify);
    if (result_ == CURLE_PEER_FAILED_VERIFICATION &&
        (verify == X509_V_OK || verify == X509_V_ERR_UNSPECIFIED)) {
      // libcurl checks the name itself, after the chain: a good chain means a bad name.
      verify = IsIpLiteral(host_) ? X509_V_ERR_IP_ADDRESS_MISMATCH : X509_V_ERR_HOSTNAME_MISMATCH;
    }
    return verify;
  }

  // What the transfer's result says, in the words of the style.
  Error ResultError() const {
    if (style_ == ErrorStyle::kTransfer) {
      if (result_ == CURLE_OPERATION_TIMEDOUT && ctx_.Deadline())
        return conn::ContextDeadlineExceeded();
      // libcurl's text says only that the peer was not trusted, or not even that (a chain
      // refused in the handshake is its "SSL connect error"): the TLS library's says why.
      if (result_ == CURLE_PEER_FAILED_VERIFICATION || result_ == CURLE_SSL_CONNECT_ERROR) {
        if (const long verify = VerifyResult(); verify != X509_V_OK)
          return Error(
              fmt::format("certificate verify failed: {}", X509_verify_cert_error_string(verify)));
      }
      return Error(api_->easy_strerror(result_));
    }
    long os_errno = 0;
    api_->easy_getinfo(h_.easy, CURLINFO_OS_ERRNO, &os_errno);
    const std::string errno_text =
        quorix::fs::ErrnoText(os_errno != 0 ? static_cast<int>(os_errno) : EIO);
    switch (result_) {
      case CURLE_COULDNT_RESOLVE_HOST:
        return Error(fmt::format("dial tcp: lookup {}: {}", host_, gai_text_));
      case CURLE_COULDNT_CONNECT:
        return Error(fmt::format("dial tcp {}: connect: {}", host_port_, errno_text));
      case CURLE_OPERATION_TIMEDOUT:
        return Error(fmt::format("dial tcp {}: i/o timeout", host_port_));
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CONNECT_ERROR:
        if (const long verify = VerifyResult(); verify != X509_V_OK) {
          return Error(fmt::format("tls: failed to verify certificate: {}",
                                   X509_verify_cert_error_string(verify)));
        }
        return Error(fmt::format("tls: handshake: {}", api_->easy_strerror(result_)));

      case CURLE_SSL_CACERT_BADFILE:
        if (!ca_file_.empty()) {
          return Error(fmt::format("tls: load CA file {}: {}", quorix::Quote(ca_file_),
                                   api_->easy_strerror(result_)));
        }
        return Error(fmt::format("tls: load system roots: {}", api_->easy_strerror(result_)));
      case CURLE_SEND_ERROR:
        return Error(fmt::format("write tcp: {}", errno_text));
      case CURLE_RECV_ERROR:
        return Error(os_errno != 0 ? fmt::format("read tcp: {}", errno_text) : "unexpected EOF");
      case CURLE_GOT_NOTHING:
      case CURLE_PARTIAL_FILE:
        return Error("unexpected EOF");
      case CURLE_WEIRD_SERVER_REPLY:
        return Error("malformed HTTP response");
      default:
        return Error(api_->easy_strerror(result_));
    }
  }

  const CurlApi* api_;
  std::shared_ptr<HandlePool> pool_;
  Handles h_;
  conn::CallContext ctx_;
  ErrorStyle style_;
  std::string ca_file_;
  std::string operation_;
  std::string host_;
  std::string host_port_;         // the proxy's, when the transfer goes through one
  std::string server_host_port_;  // the server's, through a proxy or not
  std::string proxy_;             // "proxy <url> (from <variable>)", or empty when direct
  std::string tunnel_to_;         // the server's host and port, through a proxy's tunnel
  std::string gai_text_ = "Name or service not known";
  std::optional<conn::CallContext::Registration> wake_;
  long chain_error_ = X509_V_OK;  // the first failure of the peer's chain
  curl_slist* headers_ = nullptr;
  bool added_ = false;
  bool finished_ = false;
  CURLcode result_ = CURLE_OK;
  int status_ = 0;
  HeaderList fields_;
  bool header_done_ = false;
  std::string data_;  // body bytes received and not yet read
  size_t pos_ = 0;
};

Status Exchange::Start(const Request& request, const std::string& url, const ClientOptions& options,
                       const std::optional<conn::Proxy>& proxy) {
  Result<Url> parsed = ParseUrl(url);
  if (parsed) host_port_ = HostPort(*parsed);
  server_host_port_ = host_port_;
  CURL* h = h_.easy;
  headers_ = api_->slist_append(headers_, "Expect:");
  if (!options.user_agent.empty())
    headers_ = api_->slist_append(headers_, ("User-Agent: " + options.user_agent).c_str());
  bool has_accept = false;
  bool has_type = false;
  for (const auto& [name, value] : request.headers) {
    if (strcasecmp(name.c_str(), "Accept") == 0) has_accept = true;
    if (strcasecmp(name.c_str(), "Content-Type") == 0) has_type = true;
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    headers_ = api_->slist_append(headers_, line.c_str());
  }
  // libcurl would add "Accept: */*" and, for a body, a form's Content-Type.
  if (!has_accept) headers_ = api_->slist_append(headers_, "Accept:");
  if (!has_type) headers_ = api_->slist_append(headers_, "Content-Type:");
  if (!options.reuse_connections) {
    headers_ = api_->slist_append(headers_, "Connection: close");
    api_->easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    api_->easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  }

  api_->easy_setopt(h, CURLOPT_URL, url.c_str());
  api_->easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  api_->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  api_->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  api_->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  api_->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  api_->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  api_->easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!options.ca_file.empty()) {
    api_->easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
    api_->easy_setopt(h, CURLOPT_CAPATH, nullptr);
  } else if (const Result<conn::TrustedRoots>* roots = RootsFor(url);
             roots != nullptr && *roots && !(*roots)->System()) {
    // The certificates the rule read, as gRPC is handed them: libcurl reads no file of its
    // own. Without them its own bundle and folder are the system's.
    const std::string& pem = (*roots)->pem;
    curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_NOCOPY};
    api_->easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    api_->easy_setopt(h, CURLOPT_CAINFO, nullptr);
    api_->easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }
  if (LoadCurlTls() != nullptr) api_->easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &OnTlsContext);
  // The proxy the client's rule gave, in parts: libcurl reads no variable and no URL of
  // it (an empty proxy is none, an empty exception list is none), and the user info goes
  // as its own two options, which it takes as they are.
  std::string proxy_url;
  if (proxy) {
    proxy_url = "http://" + proxy->HostPort();
    proxy_ = fmt::format("proxy {} (from {})", proxy->shown, proxy->variable);
    // https goes through a CONNECT tunnel, http as a request to the proxy.
    if (parsed && parsed->scheme == "https") tunnel_to_ = host_port_;
    host_port_ = proxy->HostPort();
  }
  api_->easy_setopt(h, CURLOPT_PROXY, proxy_url.c_str());
  api_->easy_setopt(h, CURLOPT_NOPROXY, "");
  if (proxy && proxy->HasCredentials()) {
    api_->easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    api_->easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy->user.c_str());
    api_->easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
  }
  api_->easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!options.http2) {
    api_->easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  }
  api_->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                    options.connect_timeout.count() > 0
                        ? static_cast<long>(options.connect_timeout.count())
                        : static_cast<long>(INT_MAX));  // libcurl's own default is 300 s
  api_->easy_setopt(h, CURLOPT_HTTPHEADER, headers_);
  api_->easy_setopt(h, CURLOPT_ACCEPT_ENCODING, nullptr);
  if (request.method == "GET") {
    api_->easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    api_->easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    api_->easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (!request.body.empty() || (request.method != "GET" && request.method != "HEAD")) {
    // Copied: a redirected request's body is a copy of its own.
    api_->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    api_->easy_setopt(h, CURLOPT_COPYPOSTFIELDS, request.body.data());
  }
  api_->easy_setopt(h, CURLOPT_WRITEFUNCTION, &Exchange::OnBody);
  api_->easy_setopt(h, CURLOPT_WRITEDATA, this);
  api_->easy_setopt(h, CURLOPT_HEADERFUNCTION, &Exchange::OnHeader);
  api_->easy_setopt(h, CURLOPT_HEADERDATA, this);

  if (CURLMcode mc = api_->multi_add_handle(h_.multi, h); mc != CURLM_OK)
    return quorix::Fail(fmt::format("curl: {}", api_->multi_strerror(mc)));
  added_ = true;
  CURLM* multi = h_.multi;
  const CurlApi* api = api_;
  wake_.emplace(ctx_.OnCancel([api, multi] { api->multi_wakeup(multi); }));
  return quorix::Ok();
}

class ExchangeBody : public Body {
 public:
  explicit ExchangeBody(std::unique_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
  Result<size_t> Read(char* out, size_t n) override {
    if (!exchange_) return quorix::Fail("http: read on closed response body");
    return exchange_->Read(out, n);
  }
  Status Close() override {
    exchange_.reset();
    return quorix::Ok();
  }

 private:
  std::unique_ptr<Exchange> exchange_;
};

bool IsBodyHeader(const std::pair<std::string, std::string>& h) {
  return quorix::EqualFoldAscii(h.first, "Content-Type") ||
         quorix::EqualFoldAscii(h.first, "Content-Length") ||
         quorix::EqualFoldAscii(h.first, "Content-Encoding");
}

class CurlClient : public Client {
 public:
  CurlClient(conn::ProxyRule proxy, ClientOptions options)
      : proxy_(std::move(proxy)), options_(std::move(options)), api_(LoadCurl(&load_error_)) {
    if (api_ != nullptr) pool_ = std::make_shared<HandlePool>(api_);
  }

  Result<StreamedResponse> Do(const conn::CallContext& ctx, const Request& original) override {
    if (Status roots = RootsFit(original.url); !roots) return quorix::Fail(roots.error());
    if (!options_.follow_redirects) {
      Result<StreamedResponse> response = Once(ctx, original, original.url);
      if (!response) return quorix::Fail(Wrap(original, original.url, response.error()));
      return response;
    }
    Request request = original;
    std::string url = request.url;
    for (int redirects = 0;; ++redirects) {
      Result<StreamedResponse> response = Once(ctx, request, url);
      if (!response) return quorix::Fail(Wrap(request, url, response.error()));
      const int status = response->status;
      const std::string location(response->HeaderValue("Location"));
      if ((status != 301 && status != 302 && status != 303 && status != 307 && status != 308) ||
          location.empty()) {
        return response;
      }
      (void)response->body->Close();
      if (redirects + 1 >= kMaxRedirects) {
        return quorix::Fail(Wrap(request, url, Error("stopped after 10 redirects")));
      }
      Result<Url> base = ParseUrl(url);
      if (!base) return quorix::Fail(Wrap(request, url, base.error()));
      std::string next = ResolveLocation(*base, location);
      // What was sent over TLS (a form with a sign-in code, say) is never sent again in
      // the clear.
      Result<Url> target = ParseUrl(next);
      if (base->scheme == "https" && target && target->scheme != "https") {
        return quorix::Fail(Wrap(
            request, url,
            Error(fmt::format("redirect to {} refused: it leaves https", quorix::Quote(next)))));
      }
      // A target that does not parse fails as the next request's URL.
      if (options_.check_redirect && target) {
        if (Status allowed = options_.check_redirect(*base, *target); !allowed) {
          return quorix::Fail(Wrap(request, url, allowed.error()));
        }
      }
      // 301, 302 and 303 turn a request with a body into a GET without one; 307 and 308
      // repeat it as it was.
      if (status != 307 && status != 308 && request.method != "GET" && request.method != "HEAD") {
        request.method = "GET";
        request.body.clear();
        std::erase_if(request.headers, IsBodyHeader);
      }
      if (Status roots = RootsFit(next); !roots) return quorix::Fail(roots.error());
      url = std::move(next);
    }
  }

 private:
  // Refused roots fail an https request as they fail a gRPC dial: with the rule's error.
  Status RootsFit(std::string_view url) const {
    if (!options_.ca_file.empty()) return quorix::Ok();
    const Result<conn::TrustedRoots>* roots = RootsFor(url);
    if (roots != nullptr && !*roots) return quorix::Fail(roots->error());
    return quorix::Ok();
  }

  Error Wrap(const Request& request, const std::string& url, Error cause) const {
    // The transfer style names the request as the caller gave it.
    if (options_.errors == ErrorStyle::kTransfer)
      return Error::Wrap(Operation(options_.errors, request.method, request.url), std::move(cause));
    return Error::Wrap(Operation(options_.errors, request.method, url), std::move(cause));
  }

  Result<StreamedResponse> Once(const conn::CallContext& ctx, const Request& request,
                                const std::string& url_text) const {
    for (const auto& [name, value] : request.headers) {
      if (HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
        return quorix::Fail(fmt::format("invalid header field {}", quorix::Quote(name)));
      }
    }
    if (HasLineBreak(request.method) || request.method.find(' ') != std::string::npos) {
      return quorix::Fail(fmt::format("invalid method {}", quorix::Quote(request.method)));
    }
    std::string url = url_text;
    std::string host;
    if (options_.errors == ErrorStyle::kDial) {
      // The URL as this client reads it: no user part, no fragment.
      Result<Url> parsed = ParseUrl(url_text);
      if (!parsed) return quorix::Fail(parsed.error());
      url = UrlText(*parsed);
      host = parsed->host;
    } else if (Result<Url> parsed = ParseUrl(url_text); parsed) {
      host = parsed->host;  // for a name the peer's certificate does not hold
    }
    // The proxy rule decides for every URL; one that does not parse is libcurl's to refuse.
    std::optional<conn::Proxy> proxy;
    if (Result<Url> parsed = ParseUrl(url_text); parsed) {
      Result<std::optional<conn::Proxy>> decided =
          proxy_.For(parsed->scheme, parsed->host, parsed->port);
      if (!decided) return quorix::Fail(std::move(decided.error()));
      proxy = std::move(*decided);
    }
    if (Status live = ctx.Err(); !live) return quorix::Fail(live.error());
    if (api_ == nullptr) return quorix::Fail("load libcurl: " + load_error_);
    std::optional<Handles> handles = pool_->Acquire();
    if (!handles) return quorix::Fail("curl: cannot create a handle");
    auto exchange = std::make_unique<Exchange>(api_, pool_, *handles, ctx, options_,
                                               Operation(options_.errors, request.method, url_text),
                                               std::move(host));
    if (Status s = exchange->Start(request, url, options_, proxy); !s)
      return quorix::Fail(s.error());
    if (Status s = exchange->AwaitHeader(); !s) return quorix::Fail(s.error());
    StreamedResponse response;
    response.status = exchange->status();
    response.headers = exchange->headers();
    response.body = std::make_unique<ExchangeBody>(std::move(exchange));
    return response;
  }

  const conn::ProxyRule proxy_;
  ClientOptions options_;
  std::string load_error_;
  const CurlApi* api_;
  std::shared_ptr<HandlePool> pool_;
};

}  // namespace

std::string_view StreamedResponse::HeaderValue(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (quorix::EqualFoldAscii(key, name)) return value;
  }
  return {};
}

ClientOptions WebServiceOptions(std::string ca_file) {
  return ClientOptions{.ca_file = std::move(ca_file),
                       .follow_redirects = false,
                       .reuse_connections = true,
                       .http2 = true,
                       .user_agent = "",
                       .connect_timeout = std::chrono::seconds(30),
                       .errors = ErrorStyle::kTransfer};
}

std::shared_ptr<Client> NewClient(conn::ProxyRule proxy, ClientOptions options) {
  return std::make_shared<CurlClient>(std::move(proxy), std::move(options));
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

}  // namespace vosdk::http
