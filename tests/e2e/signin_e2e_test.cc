// Sign-in through the real binary, with the program's own wiring: every credential source
// a profile or the command line can name, against the fake platform's verifying
// token-exchange service over TLS and a sign-in provider on loopback. Each case checks
// what the sign-in sent (an assertion signed by the profile's key, a federated credential,
// an actor token to act as another account, the PKCE pair and state of a browser sign-in)
// and that the API call then carried the issued token.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "base/base64.h"
#include "base/fs/file_lock.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "quorix/iam/v1/token_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/other_user.h"
#include "tests/e2e/python_yaml.h"
#include "tests/e2e/slow_connect.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/token_exchange_service.h"
#include "tests/testmain/own_pid_namespace.h"
#include "tests/tlsserver/connect_proxy.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/federation/pkce.h"
#include "vosdk/auth/federation/testing/sign_in_provider.h"
#include "vosdk/auth/imds_tokenizer.h"
#include "vosdk/auth/service_account.h"
#include "vosdk/auth/testing/http_test_server.h"
#include "vosdk/auth/testing/test_keys.h"
#include "vosdk/auth/testing/unsendable_tokens.h"
#include "vosdk/auth/token.h"
#include "vosdk/auth/token_exchange.h"
#include "vosdk/config/testing/kept_file.h"
#include "vosdk/config/testing/temp_home.h"

extern char** environ;

namespace quorix::e2e {
namespace {

using fakeplatform::FakePlatform;
using fakeplatform::TokenExchangeService;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using vosdk::auth::testing::HttpTestServer;
using vosdk::auth::testing::SignInProvider;

constexpr char kList[] = "/quorix.compute.v1.DiskService/List";
constexpr char kAccount[] = "serviceaccount-e00signin";
constexpr char kTarget[] = "serviceaccount-e00target";
constexpr char kKeyFileKeyID[] = "publickey-e00keyfile";
constexpr char kInlineKeyID[] = "publickey-e00inline";
constexpr char kCredentialsFileKeyID[] = "publickey-e00credfile";
constexpr char kFederatedCredential[] = "outside.identity.jwt";
constexpr char kFederationID[] = "federation-e00signin";
constexpr char kSignedInToken[] = "v1.signed-in-by-browser";
constexpr char kChromium[] = "/usr/bin/chromium";
// The exit code of a run whose sign-in failed.
constexpr int kAuthenticationExit = 7;

// One key per key-based source, so that only the profile's own key is accepted.
const vosdk::auth::testing::TestKey& KeyFileKey() {
  static const auto key = vosdk::auth::testing::NewRSAKey();
  return key;
}
const vosdk::auth::testing::TestKey& InlineKey() {
  static const auto key = vosdk::auth::testing::NewRSAKey();
  return key;
}
const vosdk::auth::testing::TestKey& CredentialsFileKey() {
  static const auto key = vosdk::auth::testing::NewRSAKey();
  return key;
}

std::string Issued(int n, std::string_view subject) {
  return "qt1.issued-" + std::to_string(n) + "." + std::string(subject);
}

void WriteSecret(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `text` with each token Issued(n, …) in it made Issued(n + by, …).
std::string Renumbered(const std::string& text, size_t by) {
  static const std::regex kIssued(R"(qt1\.issued-(\d+)\.)");
  std::string out;
  auto at = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), kIssued), end; it != end; ++it) {
    out.append(at, (*it)[0].first);
    out += "qt1.issued-" + std::to_string(std::stoul((*it)[1].str()) + by) + ".";
    at = (*it)[0].second;
  }
  out.append(at, text.cend());
  return out;
}

// `text` with its first `from` made `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  if (const size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string Base64URLDecode(std::string_view in) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : in) {
    const size_t digit = kAlphabet.find(c);
    if (digit == std::string_view::npos) break;
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xff));
    }
  }
  return out;
}

// One exchange request as a line: "assertion <iss>/<sub> key <kid>" for a signed JWT (the
// token service has verified its signature with the key registered under <kid>), "<subject>
// by credential <text>" for a federated credential, "<subject> by token <actor>" for an
// impersonation; " (authorized)" when the exchange itself carried an authorization.
std::string Describe(const fakeplatform::RecordedCall& call) {
  const auto& request = static_cast<const ::quorix::iam::v1::ExchangeTokenRequest&>(*call.request);
  std::string line;
  if (request.subject_token_type() == vosdk::auth::kJWTTokenType) {
    const std::string& jwt = request.subject_token();
    const size_t dot = jwt.find('.');
    const auto header = nlohmann::json::parse(Base64URLDecode(jwt.substr(0, dot)), nullptr, false);
    const auto claims = nlohmann::json::parse(
        Base64URLDecode(jwt.substr(dot + 1, jwt.find('.', dot + 1) - dot - 1)), nullptr, false);
    line = "assertion " + claims.value("iss", "?") + "/" + claims.value("sub", "?") + " key " +
           header.value("kid", "?") + " " + header.value("alg", "?");
  } else {
    line = request.subject_token() +
           (request.actor_token_type() == vosdk::auth::kJWTTokenType ? " by credential "
                                                                     : " by token ") +
           request.actor_token();
  }
  if (!call.metadata.First("authorization").empty()) line += " (authorized)";
  return line;
}

// Plays the user at the browser: opens a sign-in link once, on a thread of its own,
// either with a plain HTTP client that follows the provider's redirect to the program's
// callback, or with headless Chromium.
class User {
 public:
  enum class Browser { kClient, kChromium };
  User(Browser browser, std::string profile_dir)
      : browser_(browser), profile_dir_(std::move(profile_dir)) {}
  ~User() { Join(); }

  void Open(const std::string& link) {
    std::lock_guard lock(mu_);
    if (thread_.joinable()) return;
    opened_ = link;
    thread_ = std::thread(
        [this, link] { browser_ == Browser::kChromium ? Chromium(link) : Client(link); });
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::string opened() {
    std::lock_guard lock(mu_);
    return opened_;
  }
  std::string trouble() {
    std::lock_guard lock(mu_);
    return trouble_;
  }

 private:
  void Note(std::string what) {
    std::lock_guard lock(mu_);
    trouble_ += what + "\n";
  }
  static std::pair<std::string, std::string> Split(const std::string& url) {
    const size_t path = url.find('/', std::string("http://").size());
    return {url.substr(0, path), path == std::string::npos ? "/" : url.substr(path)};
  }
  void Client(const std::string& link) {
    auto [provider_base, provider_path] = Split(link);
    // The links are sent as they are, like a browser does.
    httplib::Client provider(provider_base);
    provider.set_url_encode(false);
    auto redirect = provider.Get(provider_path);
    if (!redirect) return Note("provider: " + httplib::to_string(redirect.error()));
    auto [callback_base, callback_path] = Split(redirect->get_header_value("Location"));
    httplib::Client callback(callback_base);
    callback.set_url_encode(false);
    if (!callback.Get(callback_path)) Note("callback did not answer");
  }
  void Chromium(const std::string& link) {
    // A fresh profile, no network but loopback; --dump-dom leaves once the callback page
    // has loaded.
    std::vector<std::string> args = {kChromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile_dir_,
                                     "--dump-dom"};
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back(link);
    // The browser signals its helper processes by ID, also after they have gone.
    args = quorix::testing::InOwnPidNamespace(std::move(args));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return Note("chromium did not start");
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Note("chromium failed");
  }

  Browser browser_;
  std::string profile_dir_;
  std::mutex mu_;
  std::thread thread_;
  std::string opened_;
  std::string trouble_;
};

// The platform of one run: the fake platform over TLS and its token service, which knows
// each key under its own key ID, the federated credential, and lets the account act as
// the target.
struct Platform {
  Platform() {
    tokens.AddServiceAccountKey(kAccount, kKeyFileKeyID, KeyFileKey().public_pem);
    tokens.AddServiceAccountKey(kAccount, kInlineKeyID, InlineKey().public_pem);
    tokens.AddServiceAccountKey(kAccount, kCredentialsFileKeyID, CredentialsFileKey().public_pem);
    tokens.AddFederatedCredential(kAccount, kFederatedCredential);
    tokens.AllowImpersonation(kAccount, kTarget);
    if (fake) tokens.Install(*fake);
  }
  std::vector<std::string> Exchanges() const {
    std::vector<std::string> out;
    for (const auto& call : fake->Calls(TokenExchangeService::kMethod))
      out.push_back(Describe(call));
    return out;
  }

  TokenExchangeService tokens{
      {.audience = std::string(vosdk::auth::DefaultTokenServiceAudience())}};
  std::unique_ptr<FakePlatform> fake = FakePlatform::Start({});
};

// How a case's browser sign-in is completed.
enum class SignIn {
  kNone,             // no browser involved
  kPrintedLink,      // --no-browser; the user opens the printed link
  kPrintedChromium,  // the same with headless Chromium
  kOpener,           // the program runs the opener (a script on the PATH), the user goes on
};

struct Case {
  std::string name;
  // Keys of the profile after its endpoint; "{provider}" stands for the sign-in provider's
  // endpoint, "{home}" for the home directory (a federated credentials path is taken
  // as written, as the profile commands write it: absolute) and "{inline-key}" for the
  // inline private key's lines (made when a case needs it: the cases are listed at every
  // start of the test program, and an RSA key takes a quarter of a second).
  std::string profile;
  std::vector<std::string> flags;
  SignIn sign_in = SignIn::kNone;
  std::vector<std::string> exchanges;  // as Describe gives them
  std::string token;                   // what the API call carries
};

std::string Indented(std::string_view text, std::string_view indent) {
  std::string out;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) out += std::string(indent) + line + "\n";
  return out;
}

// The exchange of an assertion signed with the key file's key.
std::string KeyFileAssertion() {
  return std::string("assertion ") + kAccount + "/" + kAccount + " key " + kKeyFileKeyID + " RS256";
}

// A federation profile signing in at the provider.
std::string FederationProfile() {
  return std::string("auth-type: federation\nfederation-endpoint: {provider}\nfederation-id: ") +
         kFederationID + "\n";
}

std::vector<Case> Cases() {
  const std::string account = std::string("service-account-id: ") + kAccount + "\n";
  const std::string key_file = "auth-type: service account\n" + account +
                               "public-key-id: " + kKeyFileKeyID +
                               "\nprivate-key-file-path: ~/keys/sa.pem\n";
  const std::string key_file_assertion = KeyFileAssertion();
  const std::string federation = FederationProfile();
  return {
      {"CredentialsFile",
       "auth-type: service account\nservice-account-credentials-file-path: ~/keys/creds.json\n",
       {},
       SignIn::kNone,
       {std::string("assertion ") + kAccount + "/" + kAccount + " key " + kCredentialsFileKeyID +
        " RS256"},
       Issued(1, kAccount)},
      {"KeyFile", key_file, {}, SignIn::kNone, {key_file_assertion}, Issued(1, kAccount)},
      {"InlineKey",
       "auth-type: service account\n" + account + "public-key-id: " + kInlineKeyID +
           "\nprivate-key: |\n{inline-key}",
       {},
       SignIn::kNone,
       {std::string("assertion ") + kAccount + "/" + kAccount + " key " + kInlineKeyID + " RS256"},
       Issued(1, kAccount)},
      {"FederatedCredentials",
       "auth-type: service account\n" + account +
           "federated-subject-credentials-file-path: {home}/keys/federated.jwt\n",
       {},
       SignIn::kNone,
       {std::string(kAccount) + " by credential " + kFederatedCredential},
       Issued(1, kAccount)},
      {"ImpersonationByFlag",
       key_file,
       {"-I", kTarget},
       SignIn::kNone,
       {key_file_assertion, std::string(kTarget) + " by token " + Issued(1, kAccount)},
       Issued(2, kTarget)},
      {"ImpersonationByProfile",
       key_file + "impersonate-service-account-id: " + kTarget + "\n",
       {},
       SignIn::kNone,
       {key_file_assertion, std::string(kTarget) + " by token " + Issued(1, kAccount)},
       Issued(2, kTarget)},
      {"FederationNoBrowser",
       federation,
       {"--no-browser"},
       SignIn::kPrintedLink,
       {},
       kSignedInToken},
      {"FederationNoBrowserChromium",
       federation,
       {"--no-browser"},
       SignIn::kPrintedChromium,
       {},
       kSignedInToken},
      {"FederationOpener", federation, {}, SignIn::kOpener, {}, kSignedInToken},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The printed sign-in link: the provider's authorize URL up to the end of its line.
std::optional<std::string> PrintedLink(std::string_view err) {
  const size_t authorize = err.find("/oauth2/authorize?");
  if (authorize == std::string_view::npos) return std::nullopt;
  const size_t at = err.rfind("http://", authorize);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t end = err.find('\n', at);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(err.substr(at, end - at));
}

// A home with the key files and the credentials files of every case (mode 0600), and a
// runner aimed at the platform.
class SignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(platform_.fake, nullptr) << "the fake platform did not start";
    cli_.PointAt(platform_.fake->address(), quorix::testing::TestCA().ca_path);
    WriteSecret(cli_.HomePath("keys/sa.pem"), KeyFileKey().pkcs1_pem);
    WriteSecret(cli_.HomePath("keys/federated.jwt"), std::string(kFederatedCredential) + "\n");
    vosdk::auth::SubjectCredentials creds;
    creds.type = "JWT";
    creds.alg = "RS256";
    creds.private_key = CredentialsFileKey().pkcs8_pem;
    creds.key_id = kCredentialsFileKeyID;
    creds.issuer = creds.subject = kAccount;
    WriteSecret(cli_.HomePath("keys/creds.json"),
                vosdk::auth::EncodeServiceAccountCredentials(creds));
  }

  // Writes the default profile "dev" with `keys`, "{provider}", "{home}" and
  // "{inline-key}" filled in.
  void WriteProfile(std::string keys, const SignInProvider& provider) {
    for (const auto& [name, value] :
         {std::pair<std::string, std::function<std::string()>>{"{provider}",
                                                               [&] { return provider.Endpoint(); }},
          {"{home}", [&] { return cli_.Home(); }},
          {"{inline-key}", [] { return Indented(InlineKey().pkcs8_pem, "    "); }}}) {
      if (const size_t at = keys.find(name); at != std::string::npos)
        keys.replace(at, name.size(), value());
    }
    cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n" +
                     Indented(keys, "        "));
  }

  // Lists disks with `flags`; `user` completes a browser sign-in as `how` asks.
  RunResult ListDisks(const std::vector<std::string>& flags, SignIn how, User& user) {
    CliRunner::ErrWatcher watch;
    if (how == SignIn::kPrintedLink || how == SignIn::kPrintedChromium) {
      watch = [&user](std::string_view err) {
        if (auto link = PrintedLink(err)) user.Open(*link);
      };
    }
    std::atomic<bool> done = false;
    std::thread opener_watch;
    if (how == SignIn::kOpener) {
      InstallOpener();
      opener_watch = std::thread([&] {
        while (!done && !std::filesystem::exists(OpenedPath()))
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (const std::string link = ReadFile(OpenedPath()); !link.empty())
          user.Open(link.substr(0, link.find('\n')));
      });
    }
    std::vector<std::string> args = {"compute", "disk", "list", "--parent-id", "project-e00signin"};
    args.insert(args.end(), flags.begin(), flags.end());
    RunResult r = cli_.Run(args, "", std::chrono::seconds(60), watch);
    done = true;
    if (opener_watch.joinable()) opener_watch.join();
    user.Join();
    return r;
  }

  // The authorization header of one list of disks that signs nobody in, run anew; empty
  // unless it made exactly one call.
  std::string AuthorizationOfAList() {
    User user(User::Browser::kClient, "");
    platform_.fake->ClearCalls();
    RunResult r = ListDisks({}, SignIn::kNone, user);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<fakeplatform::RecordedCall> calls = platform_.fake->Calls(kList);
    return calls.size() == 1 ? std::string(calls[0].metadata.First("authorization")) : "";
  }

  // Writes the key file's profile and signs in through one list: the credentials cache's
  // text then, which holds the one token issued, Issued(1, kAccount).
  std::string CacheOfASignIn() {
    const Case key_file = Cases()[1];
    EXPECT_EQ(key_file.name, "KeyFile");
    WriteProfile(key_file.profile, SignInProvider(SignInProvider::Mode::kGrant, kSignedInToken));
    EXPECT_EQ(AuthorizationOfAList(), "Bearer " + Issued(1, kAccount));
    return ReadFile(cli_.HomePath(".quorix/credentials.yaml"));
  }

  // The user's browser: the opener is a script that only notes the link it was given,
  // and the user opens the link from there.
  void InstallOpener() {
    const std::string bin = cli_.HomePath("bin");
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$1\" > " << OpenedPath() << ".tmp && mv " << OpenedPath()
        << ".tmp " << OpenedPath() << "\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    cli_.SetEnv("PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
  }
  std::string OpenedPath() const { return cli_.HomePath("opened-link"); }

  Platform platform_;
  CliRunner cli_;
};

class SignInSourceTest : public SignInTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SignInSourceTest, TheSourceSignsInAndTheCallCarriesTheIssuedToken) {
  const Case& c = GetParam();
  if (c.sign_in == SignIn::kPrintedChromium && ::access(kChromium, X_OK) != 0) {
    GTEST_SKIP() << "chromium is not installed (" << kChromium
                 << "): the sign-in with a real browser is not tried";
  }
  SignInProvider provider(SignInProvider::Mode::kGrant, kSignedInToken);
  WriteProfile(c.profile, provider);
  User user(
      c.sign_in == SignIn::kPrintedChromium ? User::Browser::kChromium : User::Browser::kClient,
      cli_.HomePath("chromium-profile"));
  // An impersonation's sign-in runs under the token cache's bound of 5 s (RunPastSlowConnects).
  // A run that ran out is run again from the start (no cache, no calls recorded); the tokens
  // the service issued to the runs before it shift the numbers of those it issues.
  size_t issued_before = 0;
  const auto from_the_start = [&] {
    std::filesystem::remove(cli_.HomePath(".quorix/credentials.yaml"));
    platform_.fake->ClearCalls();
    issued_before = platform_.tokens.Issued().size();
    return ListDisks(c.flags, c.sign_in, user);
  };
  RunResult r = c.sign_in != SignIn::kNone ? ListDisks(c.flags, c.sign_in, user)
                                           : RunPastSlowConnects(from_the_start, EndedOnADeadline);
  std::vector<std::string> exchanges;
  for (const std::string& e : c.exchanges) exchanges.push_back(Renumbered(e, issued_before));
  const std::string token = Renumbered(c.token, issued_before);

  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(user.trouble(), "");
  EXPECT_THAT(platform_.Exchanges(), ElementsAreArray(exchanges));
  EXPECT_THAT(platform_.tokens.Refusals(), IsEmpty());
  std::vector<fakeplatform::RecordedCall> calls = platform_.fake->Calls(kList);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].metadata.First("authorization"), "Bearer " + token);

  if (c.sign_in == SignIn::kNone) {
    EXPECT_EQ(provider.TokenRequests(), 0);
  } else {
    // Authorization code with PKCE: the verifier that redeemed the code is the one whose
    // S256 challenge the authorize step saw, from the client, for this federation, back
    // to a callback on loopback, with a fresh state (a forged one fails, below).
    const std::string link = user.opened();
    EXPECT_THAT(link, StartsWith(provider.Endpoint() + "/oauth2/authorize?"));
    EXPECT_THAT(r.err, HasSubstr(link));
    EXPECT_EQ(provider.AuthorizeQuery("client_id"), SignInProvider::kClientID);
    EXPECT_EQ(provider.AuthorizeQuery("federation-id"), kFederationID);
    EXPECT_EQ(provider.AuthorizeQuery("response_type"), "code");
    EXPECT_EQ(provider.AuthorizeQuery("code_challenge_method"), "S256");
    EXPECT_THAT(provider.AuthorizeQuery("redirect_uri"), StartsWith("http://127.0.0.1:"));
    EXPECT_EQ(provider.AuthorizeQuery("state").size(), 32u);
    EXPECT_EQ(provider.TokenRequests(), 1);
    EXPECT_EQ(provider.TokenForm("code"), SignInProvider::kCode);
    EXPECT_EQ(provider.TokenForm("redirect_uri"), provider.AuthorizeQuery("redirect_uri"));
    EXPECT_EQ(vosdk::auth::federation::PKCECode(provider.TokenForm("code_verifier")).Challenge(),
              provider.AuthorizeQuery("code_challenge"));
    EXPECT_EQ(std::filesystem::exists(OpenedPath()), c.sign_in == SignIn::kOpener);
  }

  // The token is kept for the next run in the credentials cache, readable by its owner
  // only, and neither the token nor a key nor the credential is ever printed.
  struct stat st {};
  ASSERT_EQ(::stat(cli_.HomePath(".quorix/credentials.yaml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const std::string* stream : {&r.out, &r.err}) {
    EXPECT_THAT(*stream, Not(HasSubstr(token)));
    EXPECT_THAT(*stream, Not(HasSubstr("PRIVATE KEY")));
    EXPECT_THAT(*stream, Not(HasSubstr(kFederatedCredential)));
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, SignInSourceTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

// Entries of the credentials cache whose names and tokens YAML would refuse raw or read as
// something else, written there by hand in escapes every reader takes: the program's
// rewrite after a sign-in keeps each as it was, PyYAML's safe_load reads the file, and the
// next run takes its token from it.
TEST_F(SignInTest, TheCacheRewriteKeepsTextsYamlWouldMisread) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"=", "\"=\""},
      {"<<", "\"<<\""},
      {"~", "\"~\""},
      {"y", "\"y\""},
      {"2024-05-01", "\"2024-05-01\""},
      {"a\xc2\x85"
       "b",
       "\"a\\x85b\""},
      {"a\xe2\x80\xa8"
       "b",
       "\"a\\u2028b\""},
      {"a\xe2\x80\xa9"
       "b",
       "\"a\\u2029b\""},
      {"\xef\xbb\xbf"
       "bom",
       "\"\\ufeffbom\""},
      {"a\xef\xbf\xbe"
       "b",
       "\"a\\ufffeb\""},
      {"a\x1b"
       "b",
       "\"a\\x1bb\""},
  };
  std::string cache = "tokens:\n";
  for (const auto& [text, quoted] : entries) {
    cache += "    " + quoted + ":\n        token: " + quoted + "\n        expires_at: 4102444800\n";
  }
  const std::string path = cli_.HomePath(".quorix/credentials.yaml");
  WriteSecret(path, cache);
  const Case key_file = Cases()[1];
  ASSERT_EQ(key_file.name, "KeyFile");
  SignInProvider provider(SignInProvider::Mode::kGrant, kSignedInToken);
  WriteProfile(key_file.profile, provider);
  User user(User::Browser::kClient, "");
  for (int run = 0; run < 2; ++run) {
    platform_.fake->ClearCalls();
    RunResult r = ListDisks({}, SignIn::kNone, user);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<fakeplatform::RecordedCall> calls = platform_.fake->Calls(kList);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].metadata.First("authorization"), "Bearer " + Issued(1, kAccount));
    // The first run signs in and rewrites the cache; the second reads its token there.
    EXPECT_EQ(platform_.Exchanges().size(), run == 0 ? 1u : 0u);
  }
  std::string names = "[";
  std::vector<std::string> want;
  for (const auto& [text, quoted] : entries) {
    names += "d['tokens'][" + quoted + "]['token'], ";
    want.push_back(text);
  }
  PythonYaml peer = ReadWithPython(path, names + "]");
  ASSERT_EQ(peer.exit_code, 0) << peer.err << ReadFile(path);
  EXPECT_EQ(peer.texts, want);
  PythonYaml all = ReadWithPython(path, "[t['token'] for t in d['tokens'].values()]");
  ASSERT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.texts.size(), entries.size() + 1) << ReadFile(path);
}

// A credentials cache linked from a dotfiles checkout: the sign-in's token is written to
// the file the link leads to, which stays private (0600); the link stays, nothing is left
// beside the target, and the next run reads the token through the link. A damaged target
// is purged and written again through the link.
TEST_F(SignInTest, ALinkedCredentialsCacheIsWrittenThrough) {
  const std::string target = cli_.HomePath("dotfiles/credentials.yaml");
  const std::string link = cli_.HomePath(".quorix/credentials.yaml");
  WriteSecret(target, "tokens: {}\n");
  std::filesystem::create_directories(cli_.HomePath(".quorix"));
  ASSERT_EQ(::symlink("../dotfiles/credentials.yaml", link.c_str()), 0);
  const Case key_file = Cases()[1];
  ASSERT_EQ(key_file.name, "KeyFile");
  SignInProvider provider(SignInProvider::Mode::kGrant, kSignedInToken);
  WriteProfile(key_file.profile, provider);
  auto dotfiles = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(cli_.HomePath("dotfiles")))
      names.push_back(e.path().filename().string());
    return names;
  };
  auto mode = [](const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  };
  auto list = [this] { return AuthorizationOfAList(); };

  EXPECT_EQ(list(), "Bearer " + Issued(1, kAccount));
  EXPECT_THAT(platform_.Exchanges(), ElementsAreArray({KeyFileAssertion()}));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_THAT(ReadFile(target), HasSubstr(Issued(1, kAccount)));
  EXPECT_EQ(mode(target), 0600u);
  EXPECT_THAT(dotfiles(), ElementsAreArray({"credentials.yaml"}));

  // The next run takes the token from the linked file: no new sign-in.
  EXPECT_EQ(list(), "Bearer " + Issued(1, kAccount));
  EXPECT_EQ(platform_.Exchanges().size(), 0u) << "the calls were cleared; none was made";

  // A target that cannot be read as a cache is purged; the new token goes through the link.
  WriteSecret(target, "tokens: [\n");
  EXPECT_EQ(list(), "Bearer " + Issued(2, kAccount));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_THAT(ReadFile(target), HasSubstr(Issued(2, kAccount)));
  EXPECT_EQ(mode(target), 0600u);
  EXPECT_THAT(dotfiles(), ElementsAreArray({"credentials.yaml"}));
}

// A credentials cache with a second link (a dotfiles checkout linked by a hard link) and an
// attribute: the sign-in's token is written into the file itself, so both names hold it,
// and it keeps its links, owner and attribute, private as ever; nothing is left beside it.
TEST_F(SignInTest, ACredentialsCacheWithTwoLinksStaysOneFile) {
  const std::string cache = cli_.HomePath(".quorix/credentials.yaml");
  const std::string other = cli_.HomePath("dotfiles-credentials.yaml");
  std::filesystem::create_directories(cli_.HomePath(".quorix"));
  WriteSecret(cache, "tokens: {}\n");
  ASSERT_EQ(::link(cache.c_str(), other.c_str()), 0);
  const bool origin = ::setxattr(cache.c_str(), "user.origin", "dotfiles", 8, 0) == 0;
  const Case key_file = Cases()[1];
  ASSERT_EQ(key_file.name, "KeyFile");
  SignInProvider provider(SignInProvider::Mode::kGrant, kSignedInToken);
  WriteProfile(key_file.profile, provider);
  const vosdk::config::testing::KeptFile before = vosdk::config::testing::KeptOf(cache);

  EXPECT_EQ(AuthorizationOfAList(), "Bearer " + Issued(1, kAccount));
  EXPECT_EQ(vosdk::config::testing::KeptOf(cache), before);
  EXPECT_EQ(before.links, 2u);
  EXPECT_EQ(before.mode, 0600u);
  if (origin) EXPECT_EQ(before.origin, "dotfiles");
  EXPECT_THAT(ReadFile(other), HasSubstr(Issued(1, kAccount)));
  EXPECT_EQ(ReadFile(other), ReadFile(cache));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(cli_.HomePath(".quorix")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAreArray({"config.yaml", "credentials.yaml"}));
}

// A copy that a killed write in place left beside the credentials cache, its content
// other than the cache's: the cache is a cache, so the run drops both and signs in again,
// instead of stopping every command; nothing is left beside it.
TEST_F(SignInTest, ACopyAKilledWriteLeftBesideTheCacheIsDroppedAndSignedInFor) {
  const Case key_file = Cases()[1];
  ASSERT_EQ(key_file.name, "KeyFile");
  SignInProvider provider(SignInProvider::Mode::kGrant, kSignedInToken);
  WriteProfile(key_file.profile, provider);
  const std::string cache = cli_.HomePath(".quorix/credentials.yaml");
  EXPECT_EQ(AuthorizationOfAList(), "Bearer " + Issued(1, kAccount));
  // Named as a writer whose pid no process can have (above any pid_max) left it.
  const std::string copy = cache + ".bak-4194305-0123456789abcdef";
  WriteSecret(copy, "tokens: {}\n");
  EXPECT_EQ(AuthorizationOfAList(), "Bearer " + Issued(2, kAccount));
  EXPECT_EQ(AuthorizationOfAList(), "Bearer " + Issued(2, kAccount));
  EXPECT_THAT(vosdk::config::testing::EntryNames(cli_.HomePath(".quorix")),
              ElementsAreArray({"config.yaml", "credentials.yaml"}));
}

// Another run stopped while it holds the credentials cache's lock: a list of disks waits for
// it only as long as a reader waits for config.yaml, then goes on without the cache (it
// signs in, says so in its debug output, and stores nothing); once the lock is free, the
// cached token serves again.
TEST_F(SignInTest, ACacheLockHeldByAStoppedRunHoldsNoCommand) {
  const std::string written = CacheOfASignIn();
  const std::string cache = cli_.HomePath(".quorix/credentials.yaml");
  {
    // The program's own lock, as a run of it holds it.
    quorix::Result<quorix::fs::FileLock> held = quorix::fs::FileLock::Acquire(cache + ".lock");
    ASSERT_TRUE(held) << held.error().Message();
    User user(User::Browser::kClient, "");
    platform_.fake->ClearCalls();
    // A run that waited without bound would be stopped at the runner's limit, and fail.
    RunResult r = ListDisks({"--debug"}, SignIn::kNone, user);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("credentials cache is held by another run"));
    std::vector<fakeplatform::RecordedCall> calls = platform_.fake->Calls(kList);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].metadata.First("authorization"), "Bearer " + Issued(2, kAccount));
    EXPECT_EQ(ReadFile(cache), written);
  }
  EXPECT_EQ(AuthorizationOfAList(), "Bearer " + Issued(1, kAccount));
  EXPECT_THAT(vosdk::config::testing::EntryNames(cli_.HomePath(".quorix")),
              ElementsAreArray({"config.yaml", "credentials.yaml"}));
}

// A run as root given the user's home (`sudo -E`) that signs in with the service
// account's key: the credentials cache it makes there, and its lock, are the user's, so
// the user's next run takes the token from it instead of failing to load it.
TEST_F(SignInTest, ARunAsRootInTheUsersHomeLeavesTheCredentialsCacheTheirs) {
  NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as two users needs root";
  const Case key_file = Cases()[1];
  ASSERT_EQ(key_file.name, "KeyFile");
  SignInProvider provider(SignInProvider::Mode::kGrant, kSignedInToken);
  WriteProfile(key_file.profile, provider);
  std::filesystem::copy(cli_.Home(), home.Dir(), std::filesystem::copy_options::recursive);
  home.GiveAll();
  cli_.SetEnv("HOME", home.Dir());
  User user(User::Browser::kClient, "");
  RunResult root = ListDisks({}, SignIn::kNone, user);
  ASSERT_EQ(root.exit_code, 0) << root.err;
  const std::string cache = home.Path(".quorix/credentials.yaml");
  EXPECT_EQ(OwnerOf(cache), kNobody);
  struct stat st {};
  ASSERT_EQ(::stat(cache.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  platform_.fake->ClearCalls();
  RunResult mine = home.Run(cli_, QuorixBinary(),
                            {"compute", "disk", "list", "--parent-id", "project-e00signin"});
  ASSERT_EQ(mine.exit_code, 0) << mine.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_.fake->Calls(kList);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].metadata.First("authorization"), "Bearer " + Issued(1, kAccount));
  EXPECT_EQ(platform_.Exchanges().size(), 0u);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(home.Path(".quorix")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAreArray({"config.yaml", "credentials.yaml"}));
}

// A cache whose token is tagged or merged was read as text: the base64 of a !!binary token
// was sent as the token, a merged record's token was lost while the file stayed. Each is
// a cache that cannot be read: purged, a new token is signed in for and sent.
TEST_F(SignInTest, ACacheThatWouldReadAsSomethingElseIsPurged) {
  const std::string cache = cli_.HomePath(".quorix/credentials.yaml");
  int issued = 1;
  auto list = [this] { return AuthorizationOfAList(); };
  const std::string written = CacheOfASignIn();
  const std::string token = Issued(issued, kAccount);
  ASSERT_THAT(written, HasSubstr("token: " + token + "\n"));
  // The record's line, its name as the cache wrote it: "tokens:\n    NAME:\n        token:".
  ASSERT_TRUE(written.starts_with("tokens:\n    ")) << written;
  const std::string record = written.substr(8, written.find('\n', 8) - 8);

  const std::string base64 = quorix::Base64Encode(token);
  const std::string rewrites[] = {
      Replaced(written, "token: " + token, "token: !!binary " + base64),
      Replaced(written, "token: " + token, "token: !secret " + token),
      "base: &b\n    token: " + token + "\ntokens:\n" + record + "\n        <<: *b\n",
  };
  for (const std::string& text : rewrites) {
    SCOPED_TRACE(text);
    WriteSecret(cache, text);
    const std::string sent = list();
    EXPECT_EQ(sent, "Bearer " + Issued(++issued, kAccount));
    EXPECT_THAT(sent, Not(HasSubstr(base64)));
    EXPECT_THAT(ReadFile(cache), HasSubstr("token: " + Issued(issued, kAccount) + "\n"));
    EXPECT_THAT(ReadFile(cache), Not(HasSubstr("!")));
  }
}

// A token the service issued that no call can use (empty, longer than a request header
// carries, holding a control) fails the run where it is issued, with the reason and
// without the token: from the exchange of an assertion, from an impersonation, from a
// browser sign-in and from the instance metadata. Nothing is cached, so the next run asks
// again, and once the service issues a sound token it is sent and kept.
TEST_F(SignInTest, AnIssuedTokenNoCallCanUseIsRefusedAndNeverCached) {
  const std::string cache = cli_.HomePath(".quorix/credentials.yaml");
  auto refused = [&](const RunResult& r, const vosdk::auth::testing::UnsendableToken& u) {
    EXPECT_EQ(r.exit_code, kAuthenticationExit) << r.err;
    EXPECT_THAT(r.err, HasSubstr(u.error));
    if (!u.token.empty()) EXPECT_THAT(r.err, Not(HasSubstr(u.token)));
    EXPECT_TRUE(platform_.fake->Calls(kList).empty());
  };
  // The tokens the cache holds, one a line of its own.
  auto cached = [&] {
    std::vector<std::string> tokens;
    std::istringstream lines(ReadFile(cache));
    for (std::string line; std::getline(lines, line);) {
      if (const size_t at = line.find("token: "); at != std::string::npos) {
        tokens.push_back(line.substr(at + 7));
      }
    }
    return tokens;
  };
  const Case key_file = Cases()[1];
  ASSERT_EQ(key_file.name, "KeyFile");
  const Case impersonation = Cases()[4];
  ASSERT_EQ(impersonation.name, "ImpersonationByFlag");
  // Under the thread checker on two busy cores a run is slow to connect and sign in. The
  // exchange of the key's assertion is bounded by the call's attempt, which such a run has
  // overrun at the default 20 s: each attempt is given 50 s. The exchange that acts as
  // another account is bounded by the token cache above it instead, 5 s an acquisition,
  // which no flag reaches: a run of it that ran out before it reached the platform is run
  // again (RunPastSlowConnects).
  const auto patient = [](std::vector<std::string> flags) {
    flags.push_back("--per-retry-timeout=50s");
    return flags;
  };
  for (const vosdk::auth::testing::UnsendableToken& u : vosdk::auth::testing::UnsendableTokens()) {
    SCOPED_TRACE(u.name);
    SignInProvider provider(SignInProvider::Mode::kGrant, kSignedInToken);
    {  // A token exchange for the service account's assertion.
      WriteProfile(key_file.profile, provider);
      platform_.tokens.SetIssuedToken(kAccount, u.token);
      for (int run = 0; run < 2; ++run) {
        platform_.fake->ClearCalls();
        User user(User::Browser::kClient, "");
        RunResult r = ListDisks(patient({}), SignIn::kNone, user);
        refused(r, u);
        EXPECT_THAT(platform_.Exchanges(), ElementsAreArray({KeyFileAssertion()}));
        EXPECT_THAT(cached(), IsEmpty());
      }
      platform_.tokens.SetIssuedToken(kAccount, std::nullopt);
      const std::string sent = AuthorizationOfAList();
      EXPECT_THAT(sent, StartsWith("Bearer qt1.issued-"));
      EXPECT_THAT(cached(), ElementsAre(sent.substr(7)));
    }
    {  // The exchange that acts as another account: the account's own token stays cached.
      const std::string own = cached().empty() ? "" : cached()[0];
      platform_.tokens.SetIssuedToken(kTarget, u.token);
      for (int run = 0; run < 2; ++run) {
        RunResult r = RunPastSlowConnects(
            [&] {
              platform_.fake->ClearCalls();
              User user(User::Browser::kClient, "");
              return ListDisks(patient(impersonation.flags), SignIn::kNone, user);
            },
            EndedOnADeadline);
        refused(r, u);
        EXPECT_THAT(platform_.Exchanges(),
                    ElementsAreArray({std::string(kTarget) + " by token " + own}));
        EXPECT_THAT(cached(), ElementsAre(own));
      }
      platform_.tokens.SetIssuedToken(kTarget, std::nullopt);
      std::filesystem::remove(cache);
    }
    // A provider's answer without a token is refused before it is a token at all.
    if (!u.token.empty()) {  // A browser sign-in.
      SignInProvider bad(SignInProvider::Mode::kGrant, u.token);
      WriteProfile(FederationProfile(), bad);
      for (int run = 1; run <= 2; ++run) {
        platform_.fake->ClearCalls();
        User user(User::Browser::kClient, "");
        RunResult r = ListDisks(patient({"--no-browser"}), SignIn::kPrintedLink, user);
        EXPECT_EQ(user.trouble(), "");
        refused(r, u);
        EXPECT_EQ(bad.TokenRequests(), run);
        EXPECT_THAT(cached(), IsEmpty());
      }
    }
    {  // The instance metadata, asked on every run.
      std::string answer = nlohmann::json{{"access_token", u.token}}.dump();
      std::mutex mu;
      HttpTestServer metadata([&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mu);
        res.set_content(answer, "application/json");
      });
      WriteProfile("token-endpoint: " + metadata.Url(vosdk::auth::kIMDSTokenPath) + "\n", provider);
      platform_.fake->ClearCalls();
      User user(User::Browser::kClient, "");
      RunResult r = ListDisks(patient({}), SignIn::kNone, user);
      refused(r, u);
      EXPECT_THAT(r.err, HasSubstr("decode IMDS token response: " + u.error));
      {
        std::lock_guard lock(mu);
        answer = R"({"access_token": "v1.from-the-metadata"})";
      }
      EXPECT_EQ(AuthorizationOfAList(), "Bearer v1.from-the-metadata");
      EXPECT_THAT(cached(), IsEmpty());
    }
  }
  // The longest token taken leaves the call's other headers room: it is sent and kept.
  WriteProfile(key_file.profile, SignInProvider(SignInProvider::Mode::kGrant, kSignedInToken));
  const std::string longest = "v1." + std::string(vosdk::auth::kMaxTokenSize - 3, 'a');
  platform_.tokens.SetIssuedToken(kAccount, longest);
  EXPECT_EQ(AuthorizationOfAList(), "Bearer " + longest);
  EXPECT_THAT(cached(), ElementsAre(longest));
}

// A cached token that no call could carry (an older client kept it) is no hit: the run
// signs in again, sends the new token and keeps it in its place.
TEST_F(SignInTest, ACachedTokenNoCallCanUseIsReplaced) {
  const std::string cache = cli_.HomePath(".quorix/credentials.yaml");
  int issued = 1;
  const std::string written = CacheOfASignIn();
  const std::string token = Issued(issued, kAccount);
  ASSERT_THAT(written, HasSubstr("token: " + token + "\n"));
  // In the file's own escapes, as a YAML writer would have kept each.
  for (const std::string& unfit :
       {std::string(64 * 1024, 'a'), "v1." + std::string(vosdk::auth::kMaxTokenSize - 2, 'a'),
        std::string("\"v1.a\\tb\""), std::string("\"v1.a\\u2028b\"")}) {
    SCOPED_TRACE(unfit.substr(0, 16));
    WriteSecret(cache, Replaced(written, "token: " + token, "token: " + unfit));
    platform_.fake->ClearCalls();
    EXPECT_EQ(AuthorizationOfAList(), "Bearer " + Issued(++issued, kAccount));
    EXPECT_THAT(platform_.Exchanges(), ElementsAreArray({KeyFileAssertion()}));
    EXPECT_THAT(ReadFile(cache), HasSubstr("token: " + Issued(issued, kAccount) + "\n"));
    EXPECT_THAT(ReadFile(cache), Not(HasSubstr(unfit)));
  }
}

TEST_F(SignInTest, ABrowserSignInThatGoesWrongEndsBeforeAnyCall) {
  struct Failure {
    SignInProvider::Mode mode;
    std::string error;
    int token_requests;
  };
  for (const Failure& f : std::vector<Failure>{
           {SignInProvider::Mode::kWrongState, "the sign-in callback carries a wrong state", 0},
           {SignInProvider::Mode::kRefuse, "sign-in was refused: access_denied: user said no", 0},
           {SignInProvider::Mode::kTokenError,
            "token endpoint answered 400: invalid_grant: code expired", 1},
       }) {
    SignInProvider provider(f.mode);
    WriteProfile(FederationProfile(), provider);
    User user(User::Browser::kClient, "");
    RunResult r = ListDisks({"--no-browser"}, SignIn::kPrintedLink, user);
    EXPECT_NE(r.exit_code, 0) << f.error;
    EXPECT_THAT(r.err, HasSubstr(f.error));
    EXPECT_EQ(provider.TokenRequests(), f.token_requests) << f.error;
    EXPECT_TRUE(platform_.fake->Calls(kList).empty()) << f.error;
  }
}

// The browser sign-in's token request asks the program's one proxy rule, as every client
// of the program does: an http token endpoint goes through HTTP_PROXY, with the proxy's
// credentials however many reserved characters the password holds; a proxy that closes
// every connection fails the sign-in naming it (masked) and its variable; an exception
// sends the request direct.
TEST_F(SignInTest, TheTokenRequestGoesThroughTheProxyOfTheOneRule) {
  using quorix::testing::ConnectProxy;
  const std::string password = "p@ss/w?r#d:1";
  auto proxy = ConnectProxy::Start();
  auto closing = ConnectProxy::Start({.close = true});
  SignInProvider provider(SignInProvider::Mode::kGrant, kSignedInToken);
  WriteProfile(FederationProfile(), provider);
  const std::string token_request = "POST " + provider.Endpoint() + "/oauth2/token HTTP/1.1";
  auto through = [&](const ConnectProxy& p) {
    size_t n = 0;
    for (const std::string& head : p.Requests()) n += head.starts_with(token_request);
    return n;
  };
  const struct {
    std::string name;
    const ConnectProxy* proxy;
    std::string exceptions;
    bool signed_in;
  } cases[] = {
      {"through the proxy", proxy.get(), "", true},
      {"a proxy that closes", closing.get(), "", false},
      {"an exception", closing.get(), "127.0.0.1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(cli_.HomePath(".quorix/credentials.yaml"));
    const std::string at = "127.0.0.1:" + std::to_string(c.proxy->port());
    cli_.SetEnv("HTTP_PROXY", "http://alice:" + password + "@" + at);
    cli_.SetEnv("NO_PROXY", c.exceptions);
    const size_t before = through(*c.proxy);
    const int tokens_before = provider.TokenRequests();
    User user(User::Browser::kClient, "");
    RunResult r = ListDisks({"--no-browser"}, SignIn::kPrintedLink, user);
    EXPECT_THAT(r.err, Not(HasSubstr("p@ss")));
    EXPECT_EQ(through(*c.proxy), before + (c.exceptions.empty() ? 1 : 0));
    if (c.signed_in) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(provider.TokenRequests(), tokens_before + 1);
    } else {
      EXPECT_NE(r.exit_code, 0);
      EXPECT_LT(r.exit_code, 128);
      EXPECT_THAT(r.err, HasSubstr("proxy http://alice:**@" + at + " (from HTTP_PROXY): "));
      EXPECT_EQ(provider.TokenRequests(), tokens_before);
    }
  }
  // What the proxy was told: the one reading of the value, its password whole.
  for (const std::string& head : proxy->Requests()) {
    EXPECT_THAT(
        head, HasSubstr("Proxy-Authorization: Basic " + quorix::Base64Encode("alice:" + password)));
  }
  cli_.SetEnv("HTTP_PROXY", std::nullopt);
  cli_.SetEnv("NO_PROXY", std::nullopt);
}

TEST_F(SignInTest, ProfileCreateSignsInWithTheNewKeyBeforeItSaves) {
  const std::string key = cli_.HomePath("keys/sa.pem");
  RunResult r =
      cli_.Run({"profile", "create", "ci", "--endpoint", "api.test", "--service-account-id",
                kAccount, "--public-key-id", kKeyFileKeyID, "--private-key-file-path", key});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "profile \"ci\" configured and activated\n");
  EXPECT_THAT(platform_.Exchanges(), ElementsAreArray({KeyFileAssertion()}));
  EXPECT_THAT(platform_.tokens.Refusals(), IsEmpty());
  EXPECT_THAT(ReadFile(cli_.HomePath(".quorix/config.yaml")),
              HasSubstr("private-key-file-path: " + key + "\n"));
  EXPECT_THAT(r.err, Not(HasSubstr(Issued(1, kAccount))));
}

}  // namespace
}  // namespace quorix::e2e
