#include "cli/commands/de8v/exec_credential.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "base/yaml/document.h"

namespace quorix::cli::de8v {
namespace {

vosdk::auth::BearerToken Token(std::string text, std::chrono::seconds since_epoch) {
  return {.token = std::move(text),
          .expires_at = std::chrono::system_clock::time_point(since_epoch)};
}

TEST(ExecCredentialTest, JSON) {
  EXPECT_EQ(ExecCredentialJSON(Token("v1.a<&>", std::chrono::seconds(1893553445))),
            R"({"kind":"ExecCredential","apiVersion":"client.authentication.k8s.io/v1beta1",)"
            R"("spec":{"interactive":false},"status":{"expirationTimestamp":)"
            R"("2030-01-02T03:04:05Z","token":"v1.a\u003c\u0026\u003e"}})"
            "\n");
  EXPECT_EQ(ExecCredentialJSON(Token("", std::chrono::seconds(0))),
            R"({"kind":"ExecCredential","apiVersion":"client.authentication.k8s.io/v1beta1",)"
            R"("spec":{"interactive":false},"status":{"expirationTimestamp":null}})"
            "\n");
}

TEST(ExecCredentialTest, YAML) {
  EXPECT_EQ(ExecCredentialYAML(Token("v1.a", std::chrono::seconds(1893553445))),
            "typemeta:\n"
            "    kind: ExecCredential\n"
            "    apiversion: client.authentication.k8s.io/v1beta1\n"
            "spec:\n"
            "    cluster: null\n"
            "    interactive: false\n"
            "status:\n"
            "    expirationtimestamp: \"2030-01-02T03:04:05Z\"\n"
            "    token: v1.a\n"
            "    clientcertificatedata: \"\"\n"
            "    clientkeydata: \"\"\n");
  EXPECT_NE(ExecCredentialYAML(Token("", std::chrono::seconds(0)))
                .find("expirationtimestamp: \"0001-01-01T00:00:00Z\""),
            std::string::npos);
  // A token that YAML would not read back raw is quoted and escaped.
  for (const std::string& token : {"=", "<<", "y", "a: b", "nel\xc2\x85x", "ls\xe2\x80\xa8x",
                                   "\xef\xbb\xbf"
                                   "bom"}) {
    const std::string text = ExecCredentialYAML(Token(token, std::chrono::seconds(0)));
    auto doc = yaml::Document::Parse(text);
    ASSERT_TRUE(doc) << doc.error().Message() << "\n" << text;
    const yaml::Node* status = doc->root()->Find("status");
    ASSERT_NE(status, nullptr) << text;
    ASSERT_NE(status->Find("token"), nullptr) << text;
    EXPECT_EQ(status->Find("token")->value, token) << text;
    EXPECT_EQ(text.find("token: " + token + "\n"), std::string::npos) << text;
  }
}

RunIO Out(std::ostringstream& out) {
  RunIO io;
  io.out = &out;
  return io;
}

TEST(ExecCredentialTest, FormatsOtherThanJSONAndYAMLFailBeforeTheToken) {
  for (const auto& [format, message] : std::vector<std::pair<std::string, std::string>>{
           {"table", "table format is not supported"},
           {"text", "text format is not supported"},
           {"jsonpath", "jsonpath format is not supported"},
           {"xml", "unknown format: xml"}}) {
    std::ostringstream out;
    bool asked = false;
    Status s = RunGetToken({.format = format,
                            .token = [&]() -> Result<vosdk::auth::BearerToken> {
                              asked = true;
                              return Token("t", std::chrono::seconds(0));
                            },
                            .io = Out(out)});
    ASSERT_FALSE(s) << format;
    EXPECT_EQ(s.error().Message(), message);
    EXPECT_FALSE(asked);
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out;
  Status failed = RunGetToken(
      {.format = "json",
       .token = [] -> Result<vosdk::auth::BearerToken> { return Fail(Error("no sign-in")); },
       .io = Out(out)});
  EXPECT_FALSE(failed);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace quorix::cli::de8v
