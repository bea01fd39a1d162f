#include "vosdk/conn/header_reader.h"

#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vosdk::conn {
namespace {

// Answers attempts in turn with the given request IDs, as the transport leaves a header:
// in the call's own place when it has one, else in every capture among the options; an
// attempt without an answer (nullopt) leaves nothing.
class ScriptedEnd : public UnaryInvoker {
 public:
  explicit ScriptedEnd(std::vector<std::optional<std::string>> answers)
      : answers_(std::move(answers)) {}
  quorix::Status Invoke(const CallContext&, const UnaryCall& call,
                        const CallOptions& options) const override {
    const std::optional<std::string> id = answers_.at(next_++);
    if (!id) return quorix::Fail("no answer");
    const Metadata header{{"x-request-id", *id}};
    if (call.header) {
      call.header->metadata = header;
      ++call.header->writes;
    }
    for (const auto& opt : options) {
      if (const auto* h = dynamic_cast<const HeaderCapture*>(opt.get())) h->holder() = header;
    }
    return quorix::Ok();
  }

 private:
  std::vector<std::optional<std::string>> answers_;
  mutable size_t next_ = 0;
};

// Passes the call on `passes` times under one reader and notes the request ID it reads
// after each pass (and before the first).
std::shared_ptr<const UnaryInterceptor> Reading(int passes, std::vector<std::string>& seen) {
  return MakeUnaryInterceptor([passes, &seen](const CallContext& ctx, const UnaryCall& call,
                                              const CallOptions& options, const UnaryNext& next) {
    const HeaderReader reader(call, options);
    seen.emplace_back(reader.header().First("x-request-id"));
    for (int i = 0; i < passes; ++i) {
      (void)next(ctx, call, reader.options());
      seen.emplace_back(reader.header().First("x-request-id"));
    }
    return quorix::Ok();
  });
}

// A reader sees the latest attempt made below it that got an answer, whether the call
// keeps the header itself or the reader captures it: an outer reader over two passes of
// an inner one (as the authentication layer above the service-error layer), the inner one
// made anew for each attempt.
TEST(HeaderReaderTest, SeesTheLatestAnsweredAttemptBelowIt) {
  const struct {
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> outer, inner;
  } cases[] = {
      {{"a", "b"}, {"", "a", "b"}, {"", "a", "", "b"}},
      {{"a", std::nullopt}, {"", "a", "a"}, {"", "a", "", ""}},
      {{std::nullopt, "b"}, {"", "", "b"}, {"", "", "", "b"}},
      {{std::nullopt, std::nullopt}, {"", "", ""}, {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    for (const bool kept : {true, false}) {
      std::vector<std::string> outer, inner;
      const UnaryChain chain = {Reading(2, outer), Reading(1, inner)};
      google::protobuf::StringValue req, resp;
      AttemptHeader header;
      ASSERT_TRUE(InvokeChain(chain, ScriptedEnd(c.answers), {},
                              UnaryCall{"/a.B/C", &req, &resp, kept ? &header : nullptr}, {}));
      EXPECT_EQ(outer, c.outer) << (kept ? "kept" : "captured");
      EXPECT_EQ(inner, c.inner) << (kept ? "kept" : "captured");
    }
  }
}

}  // namespace
}  // namespace vosdk::conn
