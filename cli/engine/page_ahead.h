// PageAhead: the next page of a list fetched while the page in hand is printed.
//
// A list of many pages, each asked for only once the one before it is encoded, takes the
// service's time and the client's one after the other. Here the next page is asked for as
// soon as its token is known, on a thread of its own, while the caller encodes the page it
// has: one page ahead, no more, in the order and with the requests of a plain loop. A list
// of one page starts no thread.
//
//   PageAhead ahead(fetch);      // fetch: the call with the request as it stands
//   auto page = fetch();         // the first page, here
//   while (page && more) {
//     request.set_page_token(next);
//     ahead.Start();             // the next page, asked for now
//     Encode(*page);
//     page = ahead.Take();       // waits for it
//   }
#ifndef QUORIX_CLI_ENGINE_PAGE_AHEAD_H_
#define QUORIX_CLI_ENGINE_PAGE_AHEAD_H_

#include <google/protobuf/message.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/result.h"

namespace quorix::cli::engine {

/// See the file comment.
class PageAhead {
 public:
  using Page = Result<std::unique_ptr<google::protobuf::Message>>;
  /// `fetch` asks for one page; it runs on the thread of the pages, one call at a time,
  /// and what it reads (the request) must not change between Start and Take.
  explicit PageAhead(std::function<Page()> fetch);
  /// Waits for a page still being fetched.
  ~PageAhead();
  PageAhead(const PageAhead&) = delete;
  PageAhead& operator=(const PageAhead&) = delete;

  /// Starts fetching the next page. At most one page is asked for at a time: each Start
  /// is followed by a Take.
  void Start();
  /// The page the last Start asked for, once it is there.
  Page Take();

 private:
  void Loop();

  std::function<Page()> fetch_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool asked_ = false;
  bool stop_ = false;
  std::optional<Page> page_;
  std::thread thread_;
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_PAGE_AHEAD_H_
