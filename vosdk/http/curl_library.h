// libcurl, opened at run time.
//
// It is loaded when the first client is made, not linked: as a shared library with some
// thirty libraries of its own, linking it made every start of the program spend
// milliseconds resolving their symbols, also for the commands that never speak HTTP.
// Only its headers are compiled in.
#ifndef QUORIX_VOSDK_HTTP_CURL_LIBRARY_H_
#define QUORIX_VOSDK_HTTP_CURL_LIBRARY_H_

#include <curl/curl.h>

#include <string>

namespace vosdk::http {

/// The functions of libcurl the client calls.
struct CurlApi {
  void* library;  ///< the handle of dlopen
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
  void (*easy_reset)(CURL* handle);
  void (*easy_cleanup)(CURL* handle);
  const char* (*easy_strerror)(CURLcode code);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* handle);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* handle);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned int extra_count,
                          int timeout_ms, int* ready);
  CURLMcode (*multi_wakeup)(CURLM* multi);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
  CURLMcode (*multi_cleanup)(CURLM* multi);
  const char* (*multi_strerror)(CURLMcode code);
};

/// The loaded library, initialised once; null with `*error` set when it cannot be loaded.
const CurlApi* LoadCurl(std::string* error);

/// The two functions of the OpenSSL that libcurl uses, to learn why a chain failed. They
/// are found as libcurl's own references to them are bound (the program first, then
/// libcurl's libraries): a program that exports OpenSSL's functions, a test linking a
/// shared library that calls them, has libcurl call its copy. Null without libcurl or
/// when libcurl does not speak TLS through OpenSSL.
struct CurlTlsApi {
  void (*ctx_set_verify)(void* ctx, int mode, int (*callback)(int ok, void* store));
  int (*store_ctx_get_error)(void* store);
};
const CurlTlsApi* LoadCurlTls();

}  // namespace vosdk::http

#endif  // QUORIX_VOSDK_HTTP_CURL_LIBRARY_H_
