// `quorix ambrel` of the real binary on a pseudo-terminal: the program asks the terminal
// for its background colour before it draws, and draws in the palette that suits it. The
// assistant's address is not configurable, so the exchange itself fails (its host does not
// resolve on loopback); the disclaimer before it is drawn by the program's own wiring.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::ambrel::ambrel_theme_e2e {
namespace {

using ::quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::Not;

// The disclaimer's link in each palette.
constexpr char kDarkLink[] = "\x1b[4;38;5;30mhttps://";
constexpr char kLightLink[] = "\x1b[4;38;5;24mhttps://";

class AmbrelE2eTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00one0001")); }

  Result<std::unique_ptr<PtySession>> Start(std::vector<std::string> env_extra = {}) {
    std::vector<std::string> env = {
        "HOME=" + cli_.Home(),
        "TERM=xterm-256color",
        "QUORIX_CLI_TEST=1",
        "QUORIX_IAM_TOKEN=v1.test-token",
        "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
        "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path};
    env.insert(env.end(), env_extra.begin(), env_extra.end());
    return PtySession::Spawn({e2e::QuorixBinary(), "ambrel", "list", "my", "disks"},
                             {.cols = 100,
                              .rows = 30,
                              .env = std::move(env),
                              .unset_env = {"NO_COLOR", "QUORIX_PROFILE"},
                              .cwd = cli_.Home()});
  }
};

TEST_F(AmbrelE2eTest, TheDisclaimerTakesThePaletteOfTheReportedBackground) {
  struct Case {
    const char* name;
    const char* report;  // nullptr: the terminal does not answer
    const char* link;
    const char* other_link;
  } cases[] = {
      {"white", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", kLightLink, kDarkLink},
      {"black", "\x1b]11;rgb:0000/0000/0000\x07", kDarkLink, kLightLink},
      {"no answer", nullptr, kDarkLink, kLightLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Start();
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    ASSERT_TRUE((*s)->WaitForOutput("\x1b]11;?\x1b\\")) << (*s)->output();
    if (c.report != nullptr) {
      ASSERT_TRUE((*s)->Send(c.report).has_value());
    }
    auto status = (*s)->Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << status.error().Message();
    // The exchange fails: an internal error.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 5) << (*s)->output();
    EXPECT_THAT((*s)->output(), HasSubstr(c.link));
    EXPECT_THAT((*s)->output(), Not(HasSubstr(c.other_link)));
    EXPECT_THAT((*s)->screen().Text(), Not(HasSubstr("rgb:")));
  }
}

TEST_F(AmbrelE2eTest, WithColourOffTheTerminalIsNotAsked) {
  auto s = Start({"NO_COLOR=1"});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  auto status = (*s)->Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << status.error().Message();
  EXPECT_THAT((*s)->output(), HasSubstr("AI can make mistakes."));
  EXPECT_THAT((*s)->output(), Not(HasSubstr("\x1b]11;")));
}

}  // namespace
}  // namespace quorix::cli::ambrel::ambrel_theme_e2e
