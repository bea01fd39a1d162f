// A sign-in provider on 127.0.0.1 for tests of the browser sign-in: its authorize step
// sends the browser back to the request's callback, and its token endpoint grants the
// code only to the verifier of the challenge the authorize step saw, with the same
// client and callback.
//
//   SignInProvider provider(SignInProvider::Mode::kGrant);
//   ... Authorize(ctx, "quorix-cli", provider.Endpoint(), ...) ...
//   EXPECT_EQ(provider.AuthorizeQuery("code_challenge_method"), "S256");
//   EXPECT_EQ(provider.TokenRequests(), 1);
#ifndef QUORIX_VOSDK_AUTH_FEDERATION_TESTING_SIGN_IN_PROVIDER_H_
#define QUORIX_VOSDK_AUTH_FEDERATION_TESTING_SIGN_IN_PROVIDER_H_

#include <map>
#include <mutex>
#include <string>

#include "vosdk/auth/testing/http_test_server.h"

namespace vosdk::auth::testing {

class SignInProvider {
 public:
  /// What the provider answers.
  enum class Mode {
    kGrant,       ///< a code with the state, then a token for it
    kRefuse,      ///< the user said no ("access_denied")
    kWrongState,  ///< a code with a state the client did not send
    kNoCode,      ///< the state without a code
    kTokenError,  ///< a code, then a refused token request
  };
  /// The client ID it expects.
  static constexpr char kClientID[] = "quorix-cli";
  /// The code it hands out.
  static constexpr char kCode[] = "code-123";

  /// Over plain HTTP; a granted code becomes `access_token`.
  explicit SignInProvider(Mode mode, std::string access_token = "signed-in-token");
  /// Over TLS with the test CA's server certificate.
  struct Tls {};
  SignInProvider(Mode mode, Tls);
  SignInProvider(const SignInProvider&) = delete;
  SignInProvider& operator=(const SignInProvider&) = delete;

  /// "http://127.0.0.1:<port>" ("https://…" over TLS): the federation endpoint.
  std::string Endpoint() const { return server_.Url(""); }
  int port() const { return server_.port(); }
  /// How many token requests arrived, granted or not.
  int TokenRequests() const;
  /// A parameter of the last authorize request ("<absent>" when it had none).
  std::string AuthorizeQuery(const std::string& key) const;
  /// A form field of the last token request ("<absent>" when it had none).
  std::string TokenForm(const std::string& key) const;

 private:
  void Serve(const httplib::Request& req, httplib::Response& res);

  Mode mode_;
  std::string access_token_;
  mutable std::mutex mu_;
  std::map<std::string, std::string> authorize_;
  std::map<std::string, std::string> token_form_;
  int token_requests_ = 0;
  HttpTestServer server_;
};

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_FEDERATION_TESTING_SIGN_IN_PROVIDER_H_
