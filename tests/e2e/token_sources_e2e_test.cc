// Every token source the real binary can be driven through against the fake platform, each
// handing out every text of the token table (vosdk/auth/testing/token_texts.h): the
// variable QUORIX_IAM_TOKEN, a token file, the instance metadata, the token exchange of a
// service account's key, and the credentials cache. A token no request header can carry
// is refused where its source hands it on, with exit code 7 and an error that names the
// source and never shows the token; no call is made and nothing is cached. The variable
// and the file trim white space (Unicode's too) as one rule, so a pasted token that ends
// in a no-break space is sent without it.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/utf8.h"
#include "quorix/iam/v1/token_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/token_exchange_service.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/imds_tokenizer.h"
#include "vosdk/auth/testing/http_test_server.h"
#include "vosdk/auth/testing/test_keys.h"
#include "vosdk/auth/testing/token_texts.h"
#include "vosdk/auth/token_exchange.h"

namespace quorix::e2e::token_sources {
namespace {

using fakeplatform::FakePlatform;
using fakeplatform::TokenExchangeService;
using ::testing::HasSubstr;
using ::testing::Not;
using vosdk::auth::testing::HttpTestServer;
using vosdk::auth::testing::kIssuedTokenRefusal;
using vosdk::auth::testing::kTokenInside;
using vosdk::auth::testing::TokenText;
using vosdk::auth::testing::TokenTexts;

constexpr char kList[] = "/quorix.compute.v1.DiskService/List";
constexpr char kAccount[] = "serviceaccount-e00tokens";
constexpr char kKeyID[] = "publickey-e00tokens";
constexpr char kFileToken[] = "v1.from-the-file";
constexpr int kAuthenticationExit = 7;

const vosdk::auth::testing::TestKey& Key() {
  static const auto key = vosdk::auth::testing::NewRSAKey();
  return key;
}

void WriteFile(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `text` as a YAML double-quoted scalar, each byte that is not printable ASCII escaped by
// its code point, as a YAML writer would have kept it.
std::string YamlQuoted(std::string_view text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
      ++at;
      continue;
    }
    const quorix::Utf8Char u = quorix::DecodeUtf8(text, at);
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(u.code));
    out += escape;
    at += u.size;
  }
  return out + "\"";
}

// A home with the service account's key, a runner aimed at the platform, whose token
// service knows the key, and an instance metadata service on loopback.
class TokenSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(platform_, nullptr) << "the fake platform did not start";
    tokens_.AddServiceAccountKey(kAccount, kKeyID, Key().public_pem);
    tokens_.Install(*platform_);
    cli_.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
    WriteFile(cli_.HomePath("keys/sa.pem"), Key().pkcs1_pem);
    WriteFile(cli_.HomePath("good-token"), std::string(kFileToken) + "\n");
  }

  void WriteProfile(const std::string& keys) {
    std::string indented;
    std::istringstream lines(keys);
    for (std::string line; std::getline(lines, line);) indented += "        " + line + "\n";
    cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n" + indented);
  }
  std::string KeyProfile() const {
    return std::string("auth-type: service account\nservice-account-id: ") + kAccount +
           "\npublic-key-id: " + kKeyID + "\nprivate-key-file-path: ~/keys/sa.pem\n";
  }

  // One list of disks; each attempt is given most of the run's time, as a busy machine
  // under the thread checker has needed for an exchange.
  RunResult ListDisks(const std::vector<std::string>& flags = {}) {
    platform_->ClearCalls();
    std::vector<std::string> args = {
        "compute", "disk", "list", "--parent-id", "project-e00tokens", "--per-retry-timeout=50s"};
    args.insert(args.end(), flags.begin(), flags.end());
    return cli_.Run(args);
  }

  // The run was refused where the token was handed on, with `error`, and made no call.
  void ExpectRefused(const RunResult& r, const std::string& error) {
    EXPECT_EQ(r.exit_code, kAuthenticationExit) << r.err;
    EXPECT_THAT(r.err, HasSubstr(error));
    EXPECT_THAT(r.err, Not(HasSubstr("tok-good")));
    EXPECT_TRUE(platform_->Calls(kList).empty());
  }
  // The run's one call carried `token`.
  void ExpectSent(const RunResult& r, const std::string& token) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kList);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].metadata.First("authorization"), "Bearer " + token);
  }

  std::string CachePath() const { return cli_.HomePath(".quorix/credentials.yaml"); }

  // The token service must outlive the platform, which calls it.
  TokenExchangeService tokens_{
      {.audience = std::string(vosdk::auth::DefaultTokenServiceAudience())}};
  std::unique_ptr<FakePlatform> platform_ = FakePlatform::Start({});
  CliRunner cli_;
};

TEST_F(TokenSourcesTest, TheVariableIsTrimmedAsAFileIsAndRefusedWhereItIsTaken) {
  // The profile's own source, which the variable wins over unless it is empty once trimmed.
  WriteProfile("token-file: ~/good-token\n");
  for (const TokenText& t : TokenTexts()) {
    SCOPED_TRACE(t.name);
    // No variable can hold a NUL: the execve below it would cut the value short.
    if (t.text.find('\0') != std::string::npos) continue;
    cli_.SetEnv("QUORIX_IAM_TOKEN", t.text);
    const RunResult r = ListDisks();
    if (t.trimmed_fault.empty()) {
      ExpectSent(r, kTokenInside);
    } else if (t.trimmed_fault == vosdk::auth::testing::kEmptyFault) {
      ExpectSent(r, kFileToken);  // an empty variable counts as unset
    } else {
      ExpectRefused(r, "QUORIX_IAM_TOKEN: " + t.trimmed_fault);
    }
  }
  // Out of test mode the run warns that the variable's token is used, exactly when it is.
  cli_.SetEnv("QUORIX_CLI_TEST", "0");
  for (const auto& [value, sent] :
       {std::pair<std::string, std::string>{"\xc2\xa0\xe3\x80\x80", kFileToken},
        {std::string(kTokenInside) + "\xc2\xa0", kTokenInside}}) {
    cli_.SetEnv("QUORIX_IAM_TOKEN", value);
    const RunResult r = ListDisks({"--no-check-update"});
    ExpectSent(r, sent);
    EXPECT_EQ(r.err.find("token from QUORIX_IAM_TOKEN env is used") != std::string::npos,
              sent == kTokenInside)
        << r.err;
  }
}

TEST_F(TokenSourcesTest, AFileIsTrimmedAndRefusedWhereItIsReadNamingTheFile) {
  const std::string path = cli_.HomePath("token");
  WriteProfile("token-file: " + path + "\n");
  for (const TokenText& t : TokenTexts()) {
    SCOPED_TRACE(t.name);
    WriteFile(path, t.text + "\n");
    const RunResult r = ListDisks();
    if (t.trimmed_fault.empty()) {
      ExpectSent(r, kTokenInside);
    } else if (t.trimmed_fault == vosdk::auth::testing::kEmptyFault) {
      ExpectSent(r, "");  // the empty token: the service judges it
    } else if (t.text.find('\n') != std::string::npos) {
      ExpectRefused(r, "invalid token file: " + path + " contains newline");
    } else {
      ExpectRefused(r, "invalid token file: " + path + ": " + t.trimmed_fault);
    }
  }
}

TEST_F(TokenSourcesTest, TheMetadataServicesTokenIsRefusedWhereItIsReceived) {
  std::mutex mu;
  std::string answer;
  HttpTestServer metadata([&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mu);
    res.set_content(answer, "application/json");
  });
  WriteProfile("token-endpoint: " + metadata.Url(vosdk::auth::kIMDSTokenPath) + "\n");
  for (const TokenText& t : TokenTexts()) {
    SCOPED_TRACE(t.name);
    // JSON is UTF-8: an answer holding other bytes is no JSON, and refused as one.
    const bool utf8 = quorix::IsValidUtf8(t.text);
    {
      std::lock_guard lock(mu);
      answer = utf8 ? nlohmann::json{{"access_token", t.text}}.dump()
                    : "{\"access_token\": \"" + t.text + "\"}";
    }
    ExpectRefused(ListDisks(), std::string("decode IMDS token response: ") +
                                   (utf8 ? kIssuedTokenRefusal + t.fault
                                         : std::string("the answer is not JSON: line 1")));
  }
  {
    std::lock_guard lock(mu);
    answer = nlohmann::json{{"access_token", kTokenInside}}.dump();
  }
  ExpectSent(ListDisks(), kTokenInside);
}

TEST_F(TokenSourcesTest, AnExchangedTokenIsRefusedWhereItIsIssuedAndNeverCached) {
  WriteProfile(KeyProfile());
  for (const TokenText& t : TokenTexts()) {
    SCOPED_TRACE(t.name);
    tokens_.SetIssuedToken(kAccount, t.text);
    // The answer's string field must be UTF-8: one that is not fails to be read at all.
    ExpectRefused(ListDisks(), quorix::IsValidUtf8(t.text)
                                   ? std::string("exchange token: ") + kIssuedTokenRefusal + t.fault
                                   : std::string("exchange token: rpc error: code = Internal desc "
                                                 "= cannot read the service's answer"));
    EXPECT_THAT(ReadFile(CachePath()), Not(HasSubstr("tok-good")));
  }
  tokens_.SetIssuedToken(kAccount, kTokenInside);
  ExpectSent(ListDisks(), kTokenInside);
  EXPECT_THAT(ReadFile(CachePath()), HasSubstr(std::string("token: ") + kTokenInside + "\n"));
}

// A cached token is checked as a new one is: one no call can carry is no hit, and the run
// asks the token service for a new one, sends it and keeps it in its place.
TEST_F(TokenSourcesTest, ACachedTokenNoCallCanCarryIsReplaced) {
  WriteProfile(KeyProfile());
  tokens_.SetIssuedToken(kAccount, "v1.issued-first");
  ExpectSent(ListDisks(), "v1.issued-first");
  const std::string written = ReadFile(CachePath());
  const std::string line = "token: v1.issued-first\n";
  const size_t at = written.find(line);
  ASSERT_NE(at, std::string::npos) << written;
  int issued = 0;
  std::vector<std::pair<std::string, std::string>> plants;
  for (const TokenText& t : TokenTexts()) plants.emplace_back(t.name, YamlQuoted(t.text));
  // A hand edit may leave bytes that are not UTF-8 as they stand, in the file's text.
  for (const TokenText& t : TokenTexts()) {
    if (!quorix::IsValidUtf8(t.text)) plants.emplace_back(t.name + ", unquoted", t.text);
  }
  for (const auto& [name, value] : plants) {
    SCOPED_TRACE(name);
    std::string planted = written;
    planted.replace(at, line.size(), "token: " + value + "\n");
    WriteFile(CachePath(), planted);
    const std::string fresh = "v1.issued-" + std::to_string(++issued);
    tokens_.SetIssuedToken(kAccount, fresh);
    ExpectSent(ListDisks(), fresh);
    EXPECT_EQ(platform_->Calls(TokenExchangeService::kMethod).size(), 1u);
    EXPECT_THAT(ReadFile(CachePath()), HasSubstr("token: " + fresh + "\n"));
    EXPECT_THAT(ReadFile(CachePath()), Not(HasSubstr("tok-good")));
  }
}

// Each form a log line may carry `secret` in: its text, gRPC's dump of its bytes ("hh hh"),
// its bytes in hexadecimal, and the Base64 letters that it alone decides, in either
// alphabet, at each offset it may start at in a longer encoding.
std::vector<std::string> EncodedForms(std::string_view secret) {
  std::vector<std::string> forms = {std::string(secret)};
  std::string spaced, hex;
  for (unsigned char c : secret) {
    spaced += fmt::format("{}{:02x}", spaced.empty() ? "" : " ", c);
    hex += fmt::format("{:02x}", c);
  }
  forms.push_back(spaced);
  forms.push_back(hex);
  for (const quorix::Base64Encoding encoding : {quorix::kRawStdBase64, quorix::kRawUrlBase64}) {
    for (size_t offset = 0; offset < 3; ++offset) {
      const std::string encoded =
          quorix::Base64Encode(std::string(offset, 'x') + std::string(secret), encoding);
      const size_t first = (8 * offset + 5) / 6, end = 8 * (offset + secret.size()) / 6;
      forms.push_back(encoded.substr(first, end - first));
    }
  }
  return forms;
}

// The lines of `log` that hold a form of `secret`.
std::string LinesHolding(const std::string& log, std::string_view secret) {
  std::string found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& form : EncodedForms(secret)) {
      if (line.find(form) != std::string::npos) found += "[" + form + "] " + line + "\n";
    }
  }
  return found;
}

// gRPC's traces print what goes over the wire as text and as a dump of its bytes, bodies
// too: under --debug the exchange's signed assertion went out whole in a "WRITE DATA:" line
// and the token it returned came back whole in a "READ DATA:" one. Every credential the
// run holds (the assertion, the issued token, the key it signs with, a token from the
// variable, a file or the cache) is masked in every line, in every form.
TEST_F(TokenSourcesTest, NoCredentialOfASignInReachesTheLogInAnyFormWhateverGrpcTraces) {
  WriteProfile(KeyProfile());
  cli_.SetEnv("GRPC_VERBOSITY", "debug");
  // The key's own lines, the part of it that is secret.
  std::vector<std::string> key_lines;
  {
    std::istringstream pem(Key().pkcs1_pem);
    for (std::string line; std::getline(pem, line);) {
      if (!line.starts_with("-----")) key_lines.push_back(line);
    }
  }
  for (const char* trace : {"all", "tcp,secure_endpoint", "http"}) {
    SCOPED_TRACE(trace);
    cli_.SetEnv("GRPC_TRACE", trace);
    std::filesystem::remove(CachePath());  // every run signs in anew
    RunResult r = ListDisks({"--debug"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_THAT(r.err, HasSubstr("source=grpc"));
    const std::vector<fakeplatform::RecordedCall> exchanges =
        platform_->Calls(TokenExchangeService::kMethod);
    ASSERT_EQ(exchanges.size(), 1u);
    const std::string jwt =
        dynamic_cast<const ::quorix::iam::v1::ExchangeTokenRequest&>(*exchanges[0].request)
            .subject_token();
    ASSERT_FALSE(tokens_.Issued().empty());
    const std::string issued = tokens_.Issued().back().first;
    EXPECT_EQ(LinesHolding(r.err, jwt), "");
    EXPECT_EQ(LinesHolding(r.err, issued), "");
    for (const std::string& line : key_lines) EXPECT_EQ(LinesHolding(r.err, line), "");

    // A second run takes the token from the cache.
    r = ListDisks({"--debug"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(platform_->Calls(TokenExchangeService::kMethod).empty());
    EXPECT_EQ(LinesHolding(r.err, issued), "");
  }
  // A token given by the variable or in a file.
  cli_.SetEnv("GRPC_TRACE", "all");
  WriteProfile("token-file: ~/good-token\n");
  RunResult r = ListDisks({"--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LinesHolding(r.err, kFileToken), "");
  constexpr char kVariableToken[] = "v1.from-the-variable.secret-part";
  cli_.SetEnv("QUORIX_IAM_TOKEN", kVariableToken);
  r = ListDisks({"--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LinesHolding(r.err, kVariableToken), "");
}

}  // namespace
}  // namespace quorix::e2e::token_sources
