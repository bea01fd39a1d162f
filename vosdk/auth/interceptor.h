// The authentication layer of the SDK's chain.
//
// For every call it picks an authenticator by the call's Selector (or the only one), puts
// its credentials on the call and, when the platform answers UNAUTHENTICATED, asks the
// authenticator whether fresh credentials are ready; if so, the call is made once more with
// them. A call with the Disable option gets no credentials.
//
// Its own failures are authentication errors (kind auth::Error), passed through the
// service-error decoding with the response header of the call.
#ifndef QUORIX_VOSDK_AUTH_INTERCEPTOR_H_
#define QUORIX_VOSDK_AUTH_INTERCEPTOR_H_

#include <map>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/auth/authenticator.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/conn/interceptor.h"
#include "vosdk/conn/metadata.h"

namespace vosdk::auth {

/// Authenticators by selector name; a name may map to none (no credentials).
using AuthenticatorMap = std::map<std::string, std::shared_ptr<Authenticator>>;

/// The call option that picks the authenticator of one call by name.
class Selector : public conn::CallOption {
 public:
  explicit Selector(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

/// The call option that switches authentication off for one call.
class Disable : public conn::CallOption {};

/// A Selector option for `name`.
std::shared_ptr<const conn::CallOption> WithSelector(std::string name);
/// A Disable option.
std::shared_ptr<const conn::CallOption> WithoutAuth();

/// The kind of an authentication failure; its text is its cause's.
struct Error : quorix::ErrorKind {};

/// An authentication error of `err`, decoded as a service error with `header`.
quorix::Error NewError(const quorix::Error& err, const conn::Metadata& header);

/// The authenticator of a call (null for none, which means no credentials), or the
/// selection's failure: `unknown authenticator "x", known names are [a, b]`,
/// "ambiguous selectors a and b", "missing auth selector call option". The authenticator
/// is the one `auths` holds, valid while `auths` keeps it.
quorix::Result<Authenticator*> SelectAuth(const quorix::log::Logger& logger,
                                          const AuthenticatorMap& auths, bool require_selector,
                                          std::string_view method,
                                          const conn::CallOptions& options);

/// The authentication layer over `auths`; `require_selector` makes every call name its
/// authenticator.
std::shared_ptr<const conn::UnaryInterceptor> UnaryClientInterceptor(quorix::log::Logger logger,
                                                                     AuthenticatorMap auths,
                                                                     bool require_selector);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_INTERCEPTOR_H_
