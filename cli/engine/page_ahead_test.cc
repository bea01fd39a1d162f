#include "cli/engine/page_ahead.h"

#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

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
  PageAhead ahead([&]() -> PageAhead::Page {
    std::unique_lock lock(mu);
    const int mine = token;
    asked.push_back(mine);
    most_in_flight = std::max(most_in_flight, ++in_flight);
    if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return let_through >= mine; }))
      return Fail("the caller was kept waiting");
    --in_flight;
    auto page = std::make_unique<Int64Value>();
    page->set_value(mine);
    return page;
  });
  for (int i = 1; i <= 5; ++i) {
    token = i;
    ahead.Start();
    {
      std::lock_guard lock(mu);
      let_through = i;  // the caller's own work, done while the page is on its way
    }
    cv.notify_all();
    PageAhead::Page page = ahead.Take();
    ASSERT_TRUE(page) << page.error().Message();
    EXPECT_EQ(static_cast<const Int64Value&>(**page).value(), i);
  }
  EXPECT_THAT(asked, ::testing::ElementsAre(1, 2, 3, 4, 5));
  EXPECT_EQ(most_in_flight, 1);
}

TEST(PageAheadTest, AFailedFetchIsTakenAndAPageLeftUntakenIsWaitedFor) {
  int calls = 0;
  {
    PageAhead ahead([&]() -> PageAhead::Page {
      if (++calls == 1) return Fail("unavailable");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return std::make_unique<Int64Value>();
    });
    ahead.Start();
    PageAhead::Page failed = ahead.Take();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().Message(), "unavailable");
    ahead.Start();  // never taken: the destructor waits for it
  }
  EXPECT_EQ(calls, 2);
  PageAhead unused([]() -> PageAhead::Page { return Fail("never called"); });
}

}  // namespace
}  // namespace quorix::cli::engine
