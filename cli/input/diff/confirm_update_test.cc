#include "cli/input/diff/confirm_update.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/output/testing/test_messages.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/proto/sanitize/testdata/sanitize_fixture.pb.h"

namespace quorix::cli::io::diff {
namespace {

using quorix::cli::iotest::Resource;
using quorix::cli::iotest::UpdateResourceRequest;
using ::testing::HasSubstr;
using ::testing::Not;

class ConfirmUpdateTest : public ::testing::Test {
 protected:
  ConfirmUpdateTest() {
    current_ = testmsg::SampleResource("disk-1", "data");
    *update_.mutable_metadata() = current_.metadata();
    *update_.mutable_spec() = current_.spec();
    env_.out = &out_;
    env_.format = &format_;
    env_.metadata = &metadata_;
    env_.confirm = [this](std::string_view question, bool default_yes) -> Result<bool> {
      question_ = std::string(question);
      default_seen_ = default_yes;
      return answer_;
    };
  }

  Status Run(bool default_yes = false) {
    return ConfirmUpdate(current_, update_, default_yes, false, env_);
  }
  void PatchMode(std::string_view mask) { metadata_.emplace("x-resetmask", std::string(mask)); }

  Resource current_;
  UpdateResourceRequest update_;
  std::ostringstream out_;
  io::OutputFormat format_;
  vosdk::fieldmask::grpcheader::Metadata metadata_;
  UpdateDiffEnvironment env_;
  Result<bool> answer_ = true;
  std::string question_;
  bool default_seen_ = false;
};

TEST_F(ConfirmUpdateTest, ChangedFieldShowsAsOneHunk) {
  PatchMode("");
  update_.mutable_spec()->set_description("new disk");
  ASSERT_THAT(Run(true), IsOk());
  EXPECT_EQ(out_.str(),
            "Examine the update to be performed:\n"
            "@@ -6,7 +6,7 @@\n"
            "   labels:\n"
            "     env: prod\n"
            " spec:\n"
            "-  description: data disk\n"
            "+  description: new disk\n"
            "   size_bytes: \"1073741824\"\n"
            "   color: RED\n"
            "   zones:\n"
            "\n");
  EXPECT_EQ(question_, "Do you want to perform this update?");
  EXPECT_TRUE(default_seen_);
}

TEST_F(ConfirmUpdateTest, NothingToUpdate) {
  PatchMode("");
  auto same = Run();
  EXPECT_THAT(same, IsErrorWithMessage("nothing to update"));
  EXPECT_THAT(same, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_EQ(out_.str(), "");
  // Output-only fields are cleared on both sides.
  current_.mutable_metadata()->mutable_updated_at()->set_seconds(1);
  update_.mutable_metadata()->mutable_created_at()->set_seconds(2);
  EXPECT_THAT(Run(), IsErrorKind<errors::InvalidArgumentError>());
}

TEST_F(ConfirmUpdateTest, ResetMaskNamesWhatAnEmptyRequestFieldClears) {
  PatchMode("spec.description");
  update_.mutable_spec()->clear_description();
  update_.mutable_spec()->clear_zones();  // empty but not in the mask: stays
  ASSERT_THAT(Run(), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("-  description: data disk\n"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("-  zones:")));
}

TEST_F(ConfirmUpdateTest, WithoutHeaderTheRequestImpliesTheMask) {
  update_.mutable_spec()->clear_zones();
  ASSERT_THAT(Run(), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("-  zones:\n-    - a\n"));
}

TEST_F(ConfirmUpdateTest, RendersInTheCurrentFormat) {
  PatchMode("");
  ASSERT_THAT(format_.Set("json"), IsOk());
  update_.mutable_spec()->set_color(quorix::cli::iotest::DARK_BLUE);
  ASSERT_THAT(Run(), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("-    \"color\": \"RED\",\n+    \"color\": \"DARK_BLUE\",\n"));
}

// The diff is coloured as the run's lines are: by the switch, unless NO_COLOR is
// non-empty, wherever standard output goes.
TEST_F(ConfirmUpdateTest, ColoursAsTheRunsLines) {
  PatchMode("");
  update_.mutable_spec()->set_description("x");
  struct Case {
    const char* name;
    Environment::Vars env;
    bool color_switch;
    bool stdout_terminal;
    bool coloured;
  } cases[] = {
      {"switch off", {}, false, true, false},
      {"switch on", {}, true, true, true},
      {"switch on, output to a file", {}, true, false, true},
      {"NO_COLOR non-empty", {{"NO_COLOR", "1"}}, true, true, false},
      {"NO_COLOR non-empty, output to a file", {{"NO_COLOR", "1"}}, true, false, false},
      {"NO_COLOR empty", {{"NO_COLOR", ""}}, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.str("");
    env_.styling = term::Styling::Of(Environment::Of(c.env), c.color_switch, c.stdout_terminal,
                                     /*stderr_terminal=*/true);
    ASSERT_THAT(Run(), IsOk());
    if (!c.coloured) {
      EXPECT_THAT(out_.str(), Not(HasSubstr("\x1b[")));
      continue;
    }
    EXPECT_THAT(out_.str(), HasSubstr("\x1b[96;1mExamine the update to be performed:\x1b[0m\n"));
    EXPECT_THAT(out_.str(), HasSubstr("\x1b[93m@@ -6,7 +6,7 @@\x1b[0m\n"));
    EXPECT_THAT(out_.str(), HasSubstr("\x1b[31m-  description: data disk\x1b[0m\n"));
    EXPECT_THAT(out_.str(), HasSubstr("\x1b[32m+  description: x\x1b[0m\n"));
    EXPECT_THAT(out_.str(), HasSubstr("\n   labels:\n"));  // unchanged lines stay plain
  }
}

TEST_F(ConfirmUpdateTest, AnsweringNoCancels) {
  PatchMode("");
  update_.mutable_spec()->set_description("x");
  answer_ = false;
  auto no = Run();
  EXPECT_THAT(no, IsErrorWithMessage("update cancelled"));
  EXPECT_THAT(no, IsErrorKind<errors::CancelledByUserError>());
  answer_ = Fail(Error::Of(errors::CancelledByUserError{}, "^C"));
  EXPECT_THAT(Run(), IsErrorWithMessage("^C"));
}

TEST_F(ConfirmUpdateTest, BadStoredMask) {
  PatchMode("spec");
  PatchMode("a-b");
  update_.mutable_spec()->set_description("x");
  auto bad = Run();
  EXPECT_THAT(bad, IsErrorWithMessage(HasSubstr("failed parse mask 1: ")));
  EXPECT_THAT(bad, IsErrorKind<errors::InternalError>());
}

TEST_F(ConfirmUpdateTest, RenderingFailure) {
  PatchMode("");
  update_.mutable_spec()->set_description("x");
  current_.mutable_spec()->mutable_tree();  // fine
  ASSERT_THAT(format_.Set("jsonpath={.nope}"), IsOk());
  auto failed = Run();
  EXPECT_THAT(failed,
              IsErrorWithMessage(HasSubstr("marshal original: failed to execute jsonpath")));
  EXPECT_THAT(failed, IsErrorKind<errors::InternalError>());
}

// Secrets in both documents: "**HIDDEN**" where they hold a value, their change a changed
// line, their values nowhere.
class SecretsDiffTest : public ::testing::Test {
 protected:
  SecretsDiffTest() {
    current_.set_note("x");
    current_.mutable_single()->set_visible("v");
    current_.mutable_single()->set_text("old-pw");
    current_.mutable_single()->add_list("old-key");
    update_ = current_;
    env_.out = &out_;
    env_.format = &format_;
    env_.confirm = [](std::string_view, bool) -> Result<bool> { return true; };
  }

  Status Run() { return ConfirmUpdate(current_, update_, false, false, env_); }

  sanitizetest::Holder current_;
  sanitizetest::Holder update_;
  std::ostringstream out_;
  io::OutputFormat format_;
  UpdateDiffEnvironment env_;
};

TEST_F(SecretsDiffTest, AChangedSecretIsAChangedLineWithoutItsValue) {
  update_.mutable_single()->set_text("new-pw");
  ASSERT_THAT(Run(), IsOk());
  EXPECT_EQ(out_.str(),
            "Examine the update to be performed:\n"
            "@@ -1,6 +1,6 @@\n"
            " single:\n"
            "   visible: v\n"
            "-  text: '**HIDDEN**'\n"
            "+  text: '**HIDDEN** (changed)'\n"
            "   list:\n"
            "     - '**HIDDEN**'\n"
            " note: x\n"
            "\n");
}

TEST_F(SecretsDiffTest, SetAndEmptiedSecretsShowOnOneSide) {
  update_.mutable_single()->clear_text();
  update_.mutable_single()->set_optional_text("given");
  ASSERT_THAT(Run(), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("-  text: '**HIDDEN**'\n"));
  EXPECT_THAT(out_.str(), HasSubstr("+  optional_text: '**HIDDEN**'\n"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("given")));
}

TEST_F(SecretsDiffTest, NoFormatShowsTheValues) {
  update_.mutable_single()->set_text("new-pw");
  update_.mutable_single()->set_list(0, "new-key");
  for (const char* format : {"yaml", "json", "text"}) {
    SCOPED_TRACE(format);
    out_.str("");
    ASSERT_THAT(format_.Set(format), IsOk());
    ASSERT_THAT(Run(), IsOk());
    EXPECT_THAT(out_.str(), HasSubstr("**HIDDEN** (changed)"));
    for (const char* secret : {"old-pw", "new-pw", "old-key", "new-key"})
      EXPECT_THAT(out_.str(), Not(HasSubstr(secret)));
  }
}

TEST_F(SecretsDiffTest, AnUnchangedSecretIsNothingToUpdate) {
  EXPECT_THAT(Run(), IsErrorWithMessage("nothing to update"));
  update_.set_note("other");  // the unchanged secret is a context line, hidden
  ASSERT_THAT(Run(), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("   text: '**HIDDEN**'\n"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("old-pw")));
}

}  // namespace
}  // namespace quorix::cli::io::diff
