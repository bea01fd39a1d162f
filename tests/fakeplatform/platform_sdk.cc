#include "tests/fakeplatform/platform_sdk.h"

#include <utility>

#include "vosdk/auth/testing/fake_tokener.h"
#include "vosdk/conn/resolver.h"
#include "vosdk/credentials.h"

namespace quorix::fakeplatform {

quorix::Result<std::shared_ptr<vosdk::SDK>> NewPlatformSDK(const FakePlatform& platform,
                                                           std::vector<std::string> tokens,
                                                           std::vector<vosdk::Option> extra) {
  std::shared_ptr<const vosdk::Credentials> credentials;
  if (tokens.empty()) {
    credentials = std::make_shared<vosdk::NoCredentials>();
  } else {
    credentials = std::make_shared<vosdk::TokenerCredentials>(
        std::make_shared<vosdk::auth::FakeTokener>(std::move(tokens)));
  }
  std::vector<vosdk::Option> options = {vosdk::WithDomain("api.test"), vosdk::WithoutKeepalive(),
                                        vosdk::WithCredentials(std::move(credentials))};
  options.insert(options.end(), std::make_move_iterator(extra.begin()),
                 std::make_move_iterator(extra.end()));
  // Resolvers are asked in the order they were added, so the catch-all comes last.
  options.push_back(vosdk::WithResolvers({vosdk::conn::NewBasicResolver("*", platform.address())}));
  return vosdk::New({}, options);
}

}  // namespace quorix::fakeplatform
