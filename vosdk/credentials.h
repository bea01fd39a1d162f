// Credentials: how the SDK authenticates its calls.
//
// Without a credentials option New takes the token source of the configuration reader;
// with one it uses that instead. OneOfCredentials names several credentials, and every call
// must then pick one with auth::WithSelector.
//
//   vosdk::New(ctx, {vosdk::WithCredentials(vosdk::TokenerCredentials(my_source))});
#ifndef QUORIX_VOSDK_CREDENTIALS_H_
#define QUORIX_VOSDK_CREDENTIALS_H_

#include <map>
#include <memory>
#include <string>

#include "base/log.h"
#include "vosdk/auth/authenticator.h"
#include "vosdk/auth/bearer_token.h"

namespace vosdk {

/// The base of the credentials kinds.
class Credentials : public quorix::log::LogValuer {
 public:
  /// A group with the kind's `type` name (and what the kind holds, where loggable).
  quorix::log::Value LogValue() const override;
  /// The kind's name in logs.
  virtual std::string_view TypeName() const = 0;
};

/// Calls carry no credentials.
class NoCredentials : public Credentials {
 public:
  std::string_view TypeName() const override { return "NoCredentials"; }
};

/// Bearer tokens of a token source.
class TokenerCredentials : public Credentials {
 public:
  explicit TokenerCredentials(std::shared_ptr<auth::BearerTokener> tokener)
      : tokener_(std::move(tokener)) {}
  const std::shared_ptr<auth::BearerTokener>& tokener() const { return tokener_; }
  std::string_view TypeName() const override { return "Tokener"; }
  /// Adds `tokener`: the source's own log value when it has one.
  quorix::log::Value LogValue() const override;

 private:
  std::shared_ptr<auth::BearerTokener> tokener_;
};

/// An authenticator used as it is.
class AuthenticatorCredentials : public Credentials {
 public:
  explicit AuthenticatorCredentials(std::shared_ptr<auth::Authenticator> auth)
      : auth_(std::move(auth)) {}
  const std::shared_ptr<auth::Authenticator>& authenticator() const { return auth_; }
  std::string_view TypeName() const override { return "Authenticator"; }

 private:
  std::shared_ptr<auth::Authenticator> auth_;
};

/// The authorization header of the incoming call, passed on.
class PropagateCredentials : public Credentials {
 public:
  std::string_view TypeName() const override { return "Propagate"; }
};

/// Named credentials, one picked per call by selector; must not be empty or nested.
class OneOfCredentials : public Credentials {
 public:
  explicit OneOfCredentials(std::map<std::string, std::shared_ptr<const Credentials>> by_name)
      : by_name_(std::move(by_name)) {}
  const std::map<std::string, std::shared_ptr<const Credentials>>& by_name() const {
    return by_name_;
  }
  std::string_view TypeName() const override { return "OneOf"; }

 private:
  std::map<std::string, std::shared_ptr<const Credentials>> by_name_;
};

}  // namespace vosdk

#endif  // QUORIX_VOSDK_CREDENTIALS_H_
