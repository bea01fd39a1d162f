#include "vosdk/internal/iface/iface.h"

#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace vosdk::iface {
namespace {

using quorix::log::Logger;
using quorix::log::MemoryHandler;

// Only the three basic operations.
class BareSDK : public SDK {
 public:
  quorix::Status Close() override {
    ++closes;
    return quorix::Ok();
  }
  quorix::Result<std::shared_ptr<conn::Connection>> Dial(const conn::CallContext&,
                                                         const conn::Address& a) override {
    return quorix::Fail("dial " + a);
  }
  quorix::Result<conn::Address> Resolve(const conn::CallContext&,
                                        const conn::ServiceID& id) override {
    return "addr-of-" + id;
  }
  int closes = 0;
};

class SDKWithLogger : public BareSDK, public WithLogger {
 public:
  explicit SDKWithLogger(Logger l) : logger(std::move(l)) {}
  Logger GetLogger() const override { return logger; }
  Logger logger;
};

class FullSDK : public SDKWithParentID {
 public:
  quorix::Status Close() override { return quorix::Ok(); }
  quorix::Result<std::shared_ptr<conn::Connection>> Dial(const conn::CallContext&,
                                                         const conn::Address&) override {
    return quorix::Fail("no");
  }
  quorix::Result<conn::Address> Resolve(const conn::CallContext&, const conn::ServiceID&) override {
    return "x";
  }
  Logger GetLogger() const override { return {}; }
  std::string ParentID() const override { return "project-1"; }
  std::string TenantID() const override { return "tenant-1"; }
};

TEST(WrapSDKTest, AFullSDKComesBackAsItIs) {
  auto full = std::make_shared<FullSDK>();
  auto wrapped = WrapSDK(full);
  EXPECT_EQ(wrapped.get(), full.get());
  EXPECT_EQ(wrapped->ParentID(), "project-1");
  EXPECT_EQ(wrapped->TenantID(), "tenant-1");
}

TEST(WrapSDKTest, ABareFaceGetsEmptyIDsAndForwardsTheRest) {
  auto bare = std::make_shared<BareSDK>();
  auto wrapped = WrapSDK(bare);
  EXPECT_EQ(wrapped->ParentID(), "");
  EXPECT_EQ(wrapped->TenantID(), "");
  EXPECT_FALSE(wrapped->GetLogger().Enabled(quorix::log::Level::kError));
  EXPECT_EQ(*wrapped->Resolve({}, "a.B"), "addr-of-a.B");
  EXPECT_THAT(wrapped->Dial({}, "h:1"), quorix::IsErrorWithMessage("dial h:1"));
  EXPECT_THAT(wrapped->Close(), quorix::IsOk());
  EXPECT_EQ(bare->closes, 1);
}

TEST(WrapSDKTest, ALoggerOfTheFaceIsKept) {
  auto handler = std::make_shared<MemoryHandler>();
  auto wrapped = WrapSDK(std::make_shared<SDKWithLogger>(Logger(handler)));
  wrapped->GetLogger().Info("hello");
  EXPECT_EQ(handler->Lines().size(), 1u);
  EXPECT_EQ(wrapped->ParentID(), "");
}

}  // namespace
}  // namespace vosdk::iface
