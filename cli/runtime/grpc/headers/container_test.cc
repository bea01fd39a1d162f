#include "cli/runtime/grpc/headers/container.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace quorix::cli::headers {
namespace {

using ::testing::ElementsAre;

// Entries with nothing in them, kept only as a count, still come back in their places
// among the others, from calls made on several threads.
TEST(ContainerTest, EmptyEntriesKeepTheirPlaces) {
  Container container;
  auto warnings = std::make_shared<quorix::common::v1::Warnings>();
  container.AddHeaders("", "", "");
  container.AddTrailers(nullptr);
  container.AddHeaders("req-1", "", "");
  container.AddTrailers(warnings);
  container.AddHeaders("", "", "https://trace.example/2");
  container.AddHeaders("", "", "");
  container.AddTrailers(nullptr);
  EXPECT_THAT(container.GetHeaders(),
              ElementsAre(Headers{}, Headers{"req-1", "", ""},
                          Headers{"", "", "https://trace.example/2"}, Headers{}));
  const std::vector<Trailers> trailers = container.GetTrailers();
  ASSERT_EQ(trailers.size(), 3u);
  EXPECT_EQ(trailers[0].Warnings, nullptr);
  EXPECT_EQ(trailers[1].Warnings, warnings);
  EXPECT_EQ(trailers[2].Warnings, nullptr);

  Container shared;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 1000; ++i) shared.AddHeaders(i % 10 == 0 ? "req" : "", "", "");
    });
  }
  for (std::thread& thread : threads) thread.join();
  size_t with_id = 0;
  for (const Headers& h : shared.GetHeaders()) with_id += h.RequestID == "req";
  EXPECT_EQ(shared.GetHeaders().size(), 4000u);
  EXPECT_EQ(with_id, 400u);
}

}  // namespace
}  // namespace quorix::cli::headers
