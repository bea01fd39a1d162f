// The user info of a URL ("user:password" before the host's "@") as messages and logs show
// it: the user kept, the password masked whole; a user without a password, which may be a
// token, masked whole.
//
//   MaskUserInfo("alice:s3cr3t")  // "alice:**"
//   MaskUserInfo("t0ken")         // "**"
#ifndef QUORIX_BASE_URL_USER_INFO_H_
#define QUORIX_BASE_URL_USER_INFO_H_

#include <string>
#include <string_view>

namespace quorix {

/// See the file comment; `user_info` as written, without its "@".
std::string MaskUserInfo(std::string_view user_info);

}  // namespace quorix

#endif  // QUORIX_BASE_URL_USER_INFO_H_
