// Threads start only once the whole schema is registered, and a test program fails when a
// thread runs beside the registration. Each suite runs in a process of its own (the tests'
// runner starts one per suite), which starts as quorix does: nothing registered.
#include "proto/thread.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "proto/descriptors.h"

namespace quorix::proto {
namespace {

TEST(ThreadTest, StartsOnceEverySchemaFileIsRegistered) {
  const size_t before = RegisteredSchemaFiles();
  size_t seen = 0;
  size_t deferred = 1;
  Thread t([&] {
    seen = RegisteredSchemaFiles();
    deferred = DeferredRuntimeFiles();
  });
  ASSERT_TRUE(t.joinable());
  t.join();
  EXPECT_FALSE(t.joinable());
  EnsureSchemaDescriptors();
  EXPECT_LT(before, RegisteredSchemaFiles());
  EXPECT_EQ(seen, RegisteredSchemaFiles());
  EXPECT_EQ(deferred, 0u);
}

TEST(ThreadTest, PassesItsArgumentsAndDetaches) {
  std::promise<int> sum;
  std::future<int> got = sum.get_future();
  Thread t([](std::promise<int> p, int a, int b) { p.set_value(a + b); }, std::move(sum), 2, 3);
  t.detach();
  EXPECT_FALSE(t.joinable());
  EXPECT_EQ(got.get(), 5);
}

TEST(SchemaRegistrationDeathTest, FailsWhileAThreadStartedBesideItRuns) {
  // A fresh process for the child, so that nothing of this one is registered in it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::promise<void> never;
        std::thread beside([f = never.get_future()] { f.wait(); });
        EnsureSchemaDescriptors();
      },
      "the schema registers while 2 threads run: a thread started before it, not as a "
      "quorix::proto::Thread");
}

}  // namespace
}  // namespace quorix::proto
