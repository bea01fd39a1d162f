#include "cli/internal/http/curl_transport.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <type_traits>
#include <vector>

#include "base/text.h"

namespace quorix::cli::http {
namespace {

// libcurl is loaded when the first transport is made, not linked: as a shared library with
// some thirty libraries of its own, linking it made every start of the program spend
// milliseconds resolving their symbols, also for the commands that never speak HTTP.
struct CurlApi {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* handle);
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
  void (*easy_reset)(CURL* handle);
  void (*easy_cleanup)(CURL* handle);
  const char* (*easy_strerror)(CURLcode code);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
};

// The loaded library, initialised once; null with `*error` set when it cannot be loaded.
const CurlApi* LoadCurl(std::string* error) {
  static std::string load_error;
  static const CurlApi* api = []() -> const CurlApi* {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      load_error = dlerror();
      return nullptr;
    }
    auto* a = new CurlApi;
    bool ok = true;
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (fn == nullptr) {
        ok = false;
        load_error = fmt::format("libcurl.so.4 has no {}", name);
      }
    };
    bind(a->global_init, "curl_global_init");
    bind(a->easy_init, "curl_easy_init");
    bind(a->easy_setopt, "curl_easy_setopt");
    bind(a->easy_perform, "curl_easy_perform");
    bind(a->easy_getinfo, "curl_easy_getinfo");
    bind(a->easy_reset, "curl_easy_reset");
    bind(a->easy_cleanup, "curl_easy_cleanup");
    bind(a->easy_strerror, "curl_easy_strerror");
    bind(a->slist_append, "curl_slist_append");
    bind(a->slist_free_all, "curl_slist_free_all");
    if (!ok) return nullptr;
    a->global_init(CURL_GLOBAL_DEFAULT);
    return a;
  }();
  if (api == nullptr && error != nullptr) *error = load_error;
  return api;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

struct Transfer {
  Response response;
  const vosdk::conn::CallContext* context = nullptr;
  std::atomic<bool> cancelled{false};
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->response.body.append(data, size * count);
  return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new status line (after 100 Continue, say) starts the headers over.
    t->response.headers.clear();
    return size * count;
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return size * count;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancelled.load() || (t->context != nullptr && t->context->Done())) return 1;
  return 0;
}

class CurlTransport final : public Transport {
 public:
  explicit CurlTransport(CurlOptions options)
      : options_(std::move(options)), api_(LoadCurl(&load_error_)) {}
  ~CurlTransport() override {
    for (CURL* h : idle_) api_->easy_cleanup(h);
  }

  Result<Response> RoundTrip(const Request& request) override {
    auto fail = [&](Error cause) {
      return Fail(
          Error::Wrap(fmt::format("{} {}", request.method, Quote(request.url)), std::move(cause)));
    };
    for (const auto& [name, value] : request.headers) {
      if (HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
        return fail(Error(fmt::format("invalid header field {}", Quote(name))));
      }
    }
    if (HasLineBreak(request.method) || request.method.find(' ') != std::string::npos) {
      return fail(Error(fmt::format("invalid method {}", Quote(request.method))));
    }
    if (Status s = request.context.Err(); !s) return fail(s.error());
    if (api_ == nullptr) return fail(Error("load libcurl: " + load_error_));

    CURL* h = Acquire();
    if (h == nullptr) return fail(Error("curl: cannot create a handle"));
    Transfer t;
    t.context = &request.context;
    auto registration = request.context.OnCancel([&t] { t.cancelled.store(true); });

    curl_slist* headers = nullptr;
    // curl adds "Accept: */*" and, for a body, "Expect: 100-continue" unless told not to.
    headers = api_->slist_append(headers, "Expect:");
    bool has_accept = false;
    for (const auto& [name, value] : request.headers) {
      if (strcasecmp(name.c_str(), "Accept") == 0) has_accept = true;
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headers = api_->slist_append(headers, line.c_str());
    }
    if (!has_accept) headers = api_->slist_append(headers, "Accept:");

    api_->easy_setopt(h, CURLOPT_URL, request.url.c_str());
    api_->easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    api_->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    api_->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    api_->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    api_->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api_->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.ca_file.empty()) api_->easy_setopt(h, CURLOPT_CAINFO, options_.ca_file.c_str());
    api_->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                      static_cast<long>(options_.connect_timeout.count()));
    api_->easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    api_->easy_setopt(h, CURLOPT_ACCEPT_ENCODING, nullptr);
    if (request.method == "GET") {
      api_->easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
      api_->easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
      api_->easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (!request.body.empty() || (request.method != "GET" && request.method != "HEAD")) {
      api_->easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
      api_->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(request.body.size()));
    }
    if (auto deadline = request.context.Deadline()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *deadline - vosdk::conn::CallContext::Clock::now());
      api_->easy_setopt(h, CURLOPT_TIMEOUT_MS,
                        static_cast<long>(std::max<int64_t>(1, left.count())));
    }
    api_->easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    api_->easy_setopt(h, CURLOPT_WRITEDATA, &t);
    api_->easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    api_->easy_setopt(h, CURLOPT_HEADERDATA, &t);
    api_->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    api_->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    api_->easy_setopt(h, CURLOPT_XFERINFODATA, &t);

    CURLcode code = api_->easy_perform(h);
    long status = 0;
    api_->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    api_->slist_free_all(headers);
    Release(h, code == CURLE_OK);

    if (code != CURLE_OK) {
      if (code == CURLE_ABORTED_BY_CALLBACK || request.context.Done()) {
        Status err = request.context.Err();
        return fail(err ? vosdk::conn::ContextCanceled() : err.error());
      }
      if (code == CURLE_OPERATION_TIMEDOUT && request.context.Deadline()) {
        return fail(vosdk::conn::ContextDeadlineExceeded());
      }
      return fail(Error(api_->easy_strerror(code)));
    }
    t.response.status = static_cast<int>(status);
    return std::move(t.response);
  }

 private:
  CURL* Acquire() {
    {
      std::lock_guard lock(mu_);
      if (!idle_.empty()) {
        CURL* h = idle_.back();
        idle_.pop_back();
        api_->easy_reset(h);
        return h;
      }
    }
    return api_->easy_init();
  }
  void Release(CURL* h, bool reusable) {
    if (!reusable) {
      api_->easy_cleanup(h);
      return;
    }
    api_->easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    std::lock_guard lock(mu_);
    if (idle_.size() < 8) {
      idle_.push_back(h);
    } else {
      api_->easy_cleanup(h);
    }
  }

  CurlOptions options_;
  std::string load_error_;
  const CurlApi* api_;
  std::mutex mu_;
  std::vector<CURL*> idle_;
};

}  // namespace

std::shared_ptr<Transport> NewCurlTransport(CurlOptions options) {
  return std::make_shared<CurlTransport>(std::move(options));
}

std::shared_ptr<Transport> DefaultTransport() {
  static std::shared_ptr<Transport> transport = NewCurlTransport();
  return transport;
}

}  // namespace quorix::cli::http
