#include "base/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace quorix::log {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

class Secret : public LogValuer {
 public:
  explicit Secret(std::string token) : token_(std::move(token)) {}
  Value LogValue() const override { return token_.substr(0, 3) + "**"; }
  mutable int calls = 0;

 private:
  std::string token_;
};

class CountingValuer : public LogValuer {
 public:
  Value LogValue() const override {
    ++calls;
    return "x";
  }
  mutable int calls = 0;
};

TEST(LoggerTest, DefaultLoggerDiscardsAndResolvesNothing) {
  Logger logger;
  auto counter = std::make_shared<CountingValuer>();
  EXPECT_FALSE(logger.Enabled(Level::kError));
  logger.Error("boom", {{"v", std::shared_ptr<const LogValuer>(counter)}});
  EXPECT_EQ(counter->calls, 0);
}

TEST(LoggerTest, WritesKeyValueLinesAtOrAboveItsLevel) {
  auto handler = std::make_shared<MemoryHandler>(Level::kInfo);
  Logger logger(handler);
  logger.Debug("hidden");
  logger.Info("call done", {{"method", "Get"},
                            {"attempt", 2},
                            {"ok", true},
                            {"size", uint64_t{18446744073709551615u}},
                            {"duration", 1500ms},
                            {"err", Error::Wrap("dial", Error("refused"))},
                            {"empty", ""},
                            {"eq", "a=b"}});
  logger.Warn("odd \"text\"", {{"req", Value::Group{{"id", "r-1"}, {"n", -3}}}});
  EXPECT_THAT(handler->Lines(),
              ElementsAre("level=INFO msg=\"call done\" method=Get attempt=2 ok=true "
                          "size=18446744073709551615 duration=1.5s err=\"dial: refused\" "
                          "empty=\"\" eq=\"a=b\"",
                          "level=WARN msg=\"odd \\\"text\\\"\" req.id=r-1 req.n=-3"));
}

TEST(LoggerTest, WithAddsContextToEveryRecord) {
  auto handler = std::make_shared<MemoryHandler>();
  Logger base(handler);
  Logger scoped = base.With({{"service", "disks"}}).With({{"call", 7}});
  scoped.Debug("first", {{"k", 1.5}});
  base.Debug("second");
  EXPECT_THAT(handler->Lines(), ElementsAre("level=DEBUG msg=first service=disks call=7 k=1.5",
                                            "level=DEBUG msg=second"));
}

TEST(LoggerTest, LogValuerPresentsItsSanitisedForm) {
  auto handler = std::make_shared<MemoryHandler>();
  Logger logger(handler);
  logger.Debug(
      "token",
      {{"token", std::shared_ptr<const LogValuer>(std::make_shared<Secret>("v1.secretpart"))}});
  EXPECT_THAT(handler->Lines(), ElementsAre("level=DEBUG msg=token token=v1.**"));
}

TEST(LoggerTest, TextHandlerWritesTimestampedLines) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Logger logger(NewTextHandler(f, Level::kDebug));
  logger.Debug("hello world", {{"key", "value"}});
  std::rewind(f);
  char buf[256] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  std::fclose(f);
  EXPECT_THAT(std::string(buf),
              MatchesRegex("time=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z "
                           "level=DEBUG msg=\"hello world\" key=value\n"));
}

}  // namespace
}  // namespace quorix::log
