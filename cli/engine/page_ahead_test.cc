#include "cli/engine/page_ahead.h"

#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli/runtime/errors/errors.h"

namespace quorix::cli::engine {
namespace {

using google::protobuf::Int64Value;

// Each fetch waits until the test lets it through, so a page is fetched while the caller
// goes on: Start never waits for the call, and Take hands the pages over in order.
TEST(PageAheadTest, FetchesTheNextPageWhileTheCallerWorksOnePageAtATime) {
  std::mutex mu;
  std::condition_variable cv;
  int let_through = 0;
  int in_flight = 0;
  int most_in_flight = 0;
  int token = 0;  // the request: changed only between a Take and the next Start
  std::vector<int> asked;
  std::vector<const google::protobuf::Message*> pages;
  PageAhead ahead(
      Int64Value::default_instance(),
      [&](google::protobuf::Message& page) -> Status {
        std::unique_lock lock(mu);
        const int mine = token;
        asked.push_back(mine);
        most_in_flight = std::max(most_in_flight, ++in_flight);
        if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return let_through >= mine; }))
          return Fail("the caller was kept waiting");
        --in_flight;
        // The page comes cleared: the one two before it, read again.
        EXPECT_EQ(static_cast<Int64Value&>(page).value(), 0);
        static_cast<Int64Value&>(page).set_value(mine);
        return Ok();
      },
      /*pages_in_place=*/0);
  auto first = ahead.First();
  ASSERT_TRUE(first);
  EXPECT_EQ(static_cast<const Int64Value&>(**first).value(), 0);
  for (int i = 1; i <= 5; ++i) {
    token = i;
    ahead.Start();
    {
      std::lock_guard lock(mu);
      let_through = i;  // the caller's own work, done while the page is on its way
    }
    cv.notify_all();
    auto page = ahead.Take();
    ASSERT_TRUE(page) << page.error().Message();
    EXPECT_EQ(static_cast<const Int64Value&>(**page).value(), i);
    pages.push_back(*page);
  }
  EXPECT_THAT(asked, ::testing::ElementsAre(0, 1, 2, 3, 4, 5));
  EXPECT_EQ(most_in_flight, 1);
  // Two messages take turns.
  EXPECT_EQ(pages[0], pages[2]);
  EXPECT_EQ(pages[1], pages[3]);
  EXPECT_NE(pages[0], pages[1]);
}

TEST(PageAheadTest, AFailedFetchIsTakenAndAPageLeftUntakenIsWaitedFor) {
  int calls = 0;
  {
    PageAhead ahead(
        Int64Value::default_instance(),
        [&](google::protobuf::Message&) -> Status {
          if (++calls == 2) return Fail("unavailable");
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return Ok();
        },
        /*pages_in_place=*/0);
    ASSERT_TRUE(ahead.First());
    ahead.Start();
    auto failed = ahead.Take();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().Message(), "unavailable");
    ahead.Start();  // never taken: the destructor waits for it
  }
  EXPECT_EQ(calls, 3);
  PageAhead unused(Int64Value::default_instance(),
                   [](google::protobuf::Message&) -> Status { return Fail("never called"); });
}

// A short list costs no thread: its first pages are fetched in Take, on the caller's
// thread, and only the pages after them on the thread of the pages, with the same requests
// in the same order either way.
TEST(PageAheadTest, TheFirstPagesAreFetchedInPlaceAndTheRestAhead) {
  const std::thread::id caller = std::this_thread::get_id();
  int token = 0;
  std::vector<int> asked;
  std::vector<bool> on_caller;
  PageAhead ahead(
      Int64Value::default_instance(),
      [&](google::protobuf::Message& page) -> Status {
        asked.push_back(token);
        on_caller.push_back(std::this_thread::get_id() == caller);
        EXPECT_EQ(static_cast<Int64Value&>(page).value(), 0);
        static_cast<Int64Value&>(page).set_value(token);
        return Ok();
      },
      /*pages_in_place=*/2);
  ASSERT_TRUE(ahead.First());
  for (int i = 1; i <= 4; ++i) {
    token = i;
    ahead.Start();
    auto page = ahead.Take();
    ASSERT_TRUE(page) << page.error().Message();
    EXPECT_EQ(static_cast<const Int64Value&>(**page).value(), i);
  }
  EXPECT_THAT(asked, ::testing::ElementsAre(0, 1, 2, 3, 4));
  EXPECT_THAT(on_caller, ::testing::ElementsAre(true, true, true, false, false));

  int calls = 0;
  PageAhead failing(Int64Value::default_instance(), [&](google::protobuf::Message&) -> Status {
    return ++calls == 2 ? Fail("unavailable") : Ok();
  });
  ASSERT_TRUE(failing.First());
  failing.Start();
  auto failed = failing.Take();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Message(), "unavailable");
}

// ReadPages over a scripted service: each request's token names the page it gets, whose
// value is the next token. A token the service gave before, the first one included, ends
// the list at once with an internal error; so does a failed fetch.
TEST(ReadPagesTest, FollowsTheTokensUntilTheLastPageARepeatOrAFailure) {
  const struct {
    std::string name;
    std::string first_token;
    std::map<std::string, std::string> next;  // the page of each token; absent: the fetch fails
    std::vector<std::string> asked;           // the tokens sent, in order
    size_t shown;                             // the pages handed to `each`
    std::string error;                        // empty: the list ends well
  } cases[] = {
      {"three pages", "", {{"", "a"}, {"a", "b"}, {"b", ""}}, {"", "a", "b"}, 3, ""},
      {"from a token", "x", {{"x", "y"}, {"y", ""}}, {"x", "y"}, 2, ""},
      {"one page", "", {{"", ""}}, {""}, 1, ""},
      {"the first page repeats the first token",
       "t",
       {{"t", "t"}},
       {"t"},
       0,
       "the service repeated the page token \"t\" of an earlier page"},
      {"a later page repeats one",
       "",
       {{"", "a"}, {"a", "b"}, {"b", "a"}},
       {"", "a", "b"},
       2,
       "the service repeated the page token \"a\" of an earlier page"},
      {"a repeated token is shown escaped",
       "",
       {{"", "\x1b[2J"}, {"\x1b[2J", "\x1b[2J"}},
       {"", "\x1b[2J"},
       1,
       "the service repeated the page token \"\\x1b[2J\" of an earlier page"},
      {"the second fetch fails", "", {{"", "a"}}, {"", "a"}, 1, "unavailable"},
  };
  for (const auto& c : cases) {
    for (const int in_place : {PageAhead::kPagesInPlace, 0}) {
      SCOPED_TRACE(c.name + (in_place == 0 ? " (ahead)" : ""));
      std::string request = c.first_token;
      std::vector<std::string> asked;
      PageAhead ahead(
          google::protobuf::StringValue::default_instance(),
          [&](google::protobuf::Message& page) -> Status {
            asked.push_back(request);
            const auto it = c.next.find(request);
            if (it == c.next.end()) return Fail("unavailable");
            static_cast<google::protobuf::StringValue&>(page).set_value(it->second);
            return Ok();
          },
          in_place);
      size_t shown = 0;
      const Status s = ReadPages(
          ahead, c.first_token,
          [](const google::protobuf::Message& page) {
            return static_cast<const google::protobuf::StringValue&>(page).value();
          },
          [&](std::string token) { request = std::move(token); },
          [&](google::protobuf::Message&) { ++shown; });
      EXPECT_EQ(asked, c.asked);
      EXPECT_EQ(shown, c.shown);
      if (c.error.empty()) {
        EXPECT_TRUE(s) << s.error().Message();
      } else {
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().Message(), c.error);
        if (c.error != "unavailable") EXPECT_TRUE(s.error().Is<errors::InternalError>());
      }
    }
  }
}

}  // namespace
}  // namespace quorix::cli::engine
