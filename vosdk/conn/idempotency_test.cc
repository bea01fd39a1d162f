#include "vosdk/conn/idempotency.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vosdk::conn {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

constexpr char kUuid[] = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

TEST(NewUUIDTest, KeysAreVersionFourAndNeverRepeatAcrossThreads) {
  // Enough keys that every thread draws several blocks of random bytes.
  constexpr int kThreads = 4;
  constexpr int kKeys = 100;
  std::vector<std::vector<std::string>> keys(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&keys, t] {
      for (int i = 0; i < kKeys; ++i) keys[t].push_back(*NewUUID());
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> distinct;
  for (const auto& some : keys) {
    for (const auto& k : some) {
      EXPECT_THAT(k, testing::MatchesRegex(kUuid));
      distinct.insert(k);
    }
  }
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kKeys));
}

TEST(NewUUIDTest, AForkedChildNeverSendsItsParentsNextKey) {
  // The parent's thread holds random bytes for its next keys; the child must not use them.
  ASSERT_TRUE(NewUUID());
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto key = NewUUID();
    const bool sent =
        key && write(pipe_fds[1], key->data(), key->size()) == static_cast<ssize_t>(key->size());
    _exit(sent ? 0 : 1);
  }
  close(pipe_fds[1]);
  const std::string parent_next = *NewUUID();
  std::string child(36, '\0');
  size_t got = 0;
  while (got < child.size()) {
    const ssize_t n = read(pipe_fds[0], child.data() + got, child.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(got, child.size());
  EXPECT_THAT(child, testing::MatchesRegex(kUuid));
  EXPECT_NE(child, parent_next);
}

// The idempotency keys the end of a chain sends.
class KeysAtTheEnd : public UnaryInvoker {
 public:
  quorix::Status Invoke(const CallContext& ctx, const UnaryCall&,
                        const CallOptions&) const override {
    std::vector<std::string> keys;
    ctx.ForEachOutgoing([&keys](std::string_view key, std::string_view value) {
      if (key == kIdempotencyKeyHeader) keys.emplace_back(value);
    });
    sent.push_back(std::move(keys));
    return quorix::Ok();
  }
  mutable std::vector<std::vector<std::string>> sent;
};

// A key the caller set stays, whichever way it was set (whole metadata or one header on
// top, in any case); other headers are no key.
TEST(IdempotencyKeyInterceptorTest, KeepsTheCallersKeyAndAddsOneOnlyWithout) {
  const CallContext whole = CallContext().WithOutgoing({{"X-Idempotency-Key", "mine"}});
  const struct {
    const char* name;
    CallContext ctx;
    const char* want;  // the caller's key, or null for a new one
  } cases[] = {
      {"none", CallContext(), nullptr},
      {"another header", CallContext().WithOutgoingValue("x-request-id", "r"), nullptr},
      {"whole metadata", whole, "mine"},
      {"header on top", CallContext().WithOutgoingText("X-Idempotency-KEY", "top"), "top"},
      {"under other headers", whole.WithOutgoingValue("authorization", "Bearer t"), "mine"},
  };
  const UnaryChain chain = {IdempotencyKeyInterceptor()};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeysAtTheEnd end;
    ASSERT_TRUE(InvokeChain(chain, end, c.ctx, UnaryCall{"/a.B/C", nullptr, nullptr}, {}));
    ASSERT_EQ(end.sent.size(), 1u);
    if (c.want) {
      EXPECT_THAT(end.sent[0], ElementsAre(c.want));
    } else {
      EXPECT_THAT(end.sent[0], ElementsAre(MatchesRegex(kUuid)));
    }
    auto ensured = EnsureIdempotencyKeyInOutgoingContext(c.ctx);
    ASSERT_TRUE(ensured);
    if (c.want) {
      EXPECT_EQ(ensured->Outgoing().Get(kIdempotencyKeyHeader),
                std::vector<std::string_view>{c.want});
    } else {
      EXPECT_THAT(std::string(ensured->Outgoing().First(kIdempotencyKeyHeader)),
                  MatchesRegex(kUuid));
    }
  }
}

}  // namespace
}  // namespace vosdk::conn
