#include "vosdk/http/curl_library.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <type_traits>

namespace vosdk::http {

const CurlApi* LoadCurl(std::string* error) {
  static std::string load_error;
  static const CurlApi* api = []() -> const CurlApi* {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      load_error = dlerror();
      return nullptr;
    }
    auto* a = new CurlApi;
    a->library = lib;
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
    bind(a->easy_getinfo, "curl_easy_getinfo");
    bind(a->easy_reset, "curl_easy_reset");
    bind(a->easy_cleanup, "curl_easy_cleanup");
    bind(a->easy_strerror, "curl_easy_strerror");
    bind(a->slist_append, "curl_slist_append");
    bind(a->slist_free_all, "curl_slist_free_all");
    bind(a->multi_init, "curl_multi_init");
    bind(a->multi_add_handle, "curl_multi_add_handle");
    bind(a->multi_remove_handle, "curl_multi_remove_handle");
    bind(a->multi_perform, "curl_multi_perform");
    bind(a->multi_poll, "curl_multi_poll");
    bind(a->multi_wakeup, "curl_multi_wakeup");
    bind(a->multi_info_read, "curl_multi_info_read");
    bind(a->multi_cleanup, "curl_multi_cleanup");
    bind(a->multi_strerror, "curl_multi_strerror");
    if (!ok) return nullptr;
    a->global_init(CURL_GLOBAL_DEFAULT);
    return a;
  }();
  if (api == nullptr && error != nullptr) *error = load_error;
  return api;
}

const CurlTlsApi* LoadCurlTls() {
  static const CurlTlsApi* api = []() -> const CurlTlsApi* {
    const CurlApi* curl = LoadCurl(nullptr);
    if (curl == nullptr) return nullptr;
    auto find = [&](const char* name) {
      void* fn = dlsym(RTLD_DEFAULT, name);
      return fn != nullptr ? fn : dlsym(curl->library, name);
    };
    void* set_verify = find("SSL_CTX_set_verify");
    void* get_error = find("X509_STORE_CTX_get_error");
    if (set_verify == nullptr || get_error == nullptr) return nullptr;
    return new CurlTlsApi{reinterpret_cast<decltype(CurlTlsApi::ctx_set_verify)>(set_verify),
                          reinterpret_cast<decltype(CurlTlsApi::store_ctx_get_error)>(get_error)};
  }();
  return api;
}

}  // namespace vosdk::http
