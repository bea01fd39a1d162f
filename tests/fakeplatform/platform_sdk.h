// An SDK that sends every call to a running fake platform, for the tests that need a whole
// SDK (typed clients, commands' dependencies) on loopback:
//
//   auto platform = FakePlatform::Start({});
//   auto sdk = NewPlatformSDK(*platform, {"tok"});           // calls carry "Bearer tok"
//   auto bare = NewPlatformSDK(*platform, /*tokens=*/{});    // calls carry no credentials
//   auto in_project = NewPlatformSDK(*platform, {}, {vosdk::WithParentID("project-e00a")});
//
// The client must trust the test CA first (quorix::testing::TrustTestCA()).
#ifndef QUORIX_TESTS_FAKEPLATFORM_PLATFORM_SDK_H_
#define QUORIX_TESTS_FAKEPLATFORM_PLATFORM_SDK_H_

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "tests/fakeplatform/fake_platform.h"
#include "vosdk/options.h"
#include "vosdk/sdk.h"

namespace quorix::fakeplatform {

/// An SDK of the domain "api.test", without keepalive pings, whose services all resolve to
/// `platform`. Its calls carry `tokens` in turn (the next one after the platform refuses
/// one), or no credentials when there are none. The `extra` options come after these, so
/// they may replace the credentials; resolvers among them are asked before the platform's.
quorix::Result<std::shared_ptr<vosdk::SDK>> NewPlatformSDK(const FakePlatform& platform,
                                                           std::vector<std::string> tokens,
                                                           std::vector<vosdk::Option> extra = {});

}  // namespace quorix::fakeplatform

#endif  // QUORIX_TESTS_FAKEPLATFORM_PLATFORM_SDK_H_
