// The SDK's user-agent token.
//
// "quorix-vosdk (<os> <arch>; <compiler>/<version>)", such as
// "quorix-vosdk (linux amd64; gcc/12.2.0)". A caller's prefix goes in front, and gRPC adds
// its own tokens behind: "quorix-cli/1.0 quorix-vosdk (linux amd64; gcc/12.2.0) grpc-c++/…".
#ifndef QUORIX_VOSDK_USER_AGENT_H_
#define QUORIX_VOSDK_USER_AGENT_H_

#include <string>
#include <string_view>

namespace vosdk {

/// The operating system and processor the program was built for, in the platform's
/// names ("linux", "darwin" …; "amd64", "arm64" …).
std::string_view OSName();
std::string_view ArchName();

/// The SDK's token.
std::string SDKUserAgent();

/// `prefix`, a blank and the SDK's token; the token alone for an empty prefix.
std::string UserAgent(std::string_view prefix);

}  // namespace vosdk

#endif  // QUORIX_VOSDK_USER_AGENT_H_
