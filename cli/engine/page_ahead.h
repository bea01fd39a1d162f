// PageAhead: the next page of a list fetched while the page in hand is printed.
//
// A list of many pages, each asked for only once the one before it is encoded, takes the
// service's time and the client's one after the other. Here the next page is asked for as
// soon as its token is known, on a thread of its own, while the caller encodes the page it
// has: one page ahead, no more, in the order and with the requests of a plain loop. The
// thread first needs every schema file registered (some 35 million instructions, 5-10 ms),
// which the overlap repays only over many pages (it saves about the encoding of a page,
// well under a millisecond): the first pages are fetched in place, in Take, and the thread
// starts only once the list has shown itself long. The two pages in use take turns, so
// each page is read into the memory of the one two before it rather than into new memory.
//
//   PageAhead ahead(prototype, fetch);  // fetch: the call with the request as it stands
//   Status s = ReadPages(ahead, request.page_token(),
//                        [](const Message& page) { return NextToken(page); },
//                        [&](std::string token) { request.set_page_token(token); },
//                        [&](Message& page) { Encode(page); });
#ifndef QUORIX_CLI_ENGINE_PAGE_AHEAD_H_
#define QUORIX_CLI_ENGINE_PAGE_AHEAD_H_

#include <google/protobuf/message.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "proto/thread.h"

namespace quorix::cli::engine {

/// See the file comment.
class PageAhead {
 public:
  /// Fills a cleared message with the next page. Run on the thread of the pages, one call
  /// at a time; what it reads (the request) must not change between Start and Take.
  using Fetch = std::function<Status(google::protobuf::Message& page)>;

  /// Pages a list fetches one after the other, in Take, before a thread fetches ahead.
  static constexpr int kPagesInPlace = 10;

  /// Pages of the type of `prototype`; the first `pages_in_place` after the first one are
  /// fetched in Take on the caller's thread.
  PageAhead(const google::protobuf::Message& prototype, Fetch fetch,
            int pages_in_place = kPagesInPlace);
  /// Waits for a page still being fetched.
  ~PageAhead();
  PageAhead(const PageAhead&) = delete;
  PageAhead& operator=(const PageAhead&) = delete;

  /// The first page, fetched on the caller's thread.
  Result<google::protobuf::Message*> First();
  /// Starts fetching the next page (or, for the first pages, marks it to be fetched in
  /// Take). Each Start is followed by a Take.
  void Start();
  /// The page the last Start asked for, once it is there. The page before it is the one the
  /// next Start fills.
  Result<google::protobuf::Message*> Take();

 private:
  void Loop();

  Fetch fetch_;
  int in_place_left_;
  bool in_place_ = false;  // the page the last Start asked for is fetched in Take
  std::unique_ptr<google::protobuf::Message> current_;  // the caller's
  std::unique_ptr<google::protobuf::Message> spare_;    // the one being fetched
  std::mutex mu_;
  std::condition_variable cv_;
  bool asked_ = false;
  bool stop_ = false;
  std::optional<Status> fetched_;
  quorix::proto::Thread thread_;
};

/// Every page of a list, each handed to `each` in order while the next one is fetched:
/// the first page is fetched with the request as it stands (whose token is `first_token`);
/// after each page, `set_token` puts its `next_token` into the request, until a page has
/// none. A token the service gave before is an internal error, which ends the list (a
/// service that repeats one would have it run for ever); so is the first failed fetch.
Status ReadPages(PageAhead& ahead, std::string first_token,
                 const std::function<std::string(const google::protobuf::Message&)>& next_token,
                 const std::function<void(std::string)>& set_token,
                 const std::function<void(google::protobuf::Message&)>& each);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_PAGE_AHEAD_H_
