#include "cli/app/errors/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "base/fs/file_lock.h"
#include "base/fs/left_copy.h"
#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"
#include "cli/core/abs_path.h"
#include "cli/core/annotations.h"
#include "cli/core/run_record.h"
#include "cli/core/testing/test_tree.h"
#include "cli/globals/global_options.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/errors/testing/failing_calls.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/prompt_errors.h"
#include "cli/terminal/interactive/typed_value.h"
#include "vosdk/auth/interceptor.h"
#include "vosdk/config/config.h"
#include "vosdk/configerror/config_error.h"
#include "vosdk/conn/metadata.h"

namespace quorix::cli::errors {
namespace {

using grpc::StatusCode;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kBlock =
    "\n\nThis issue may be linked to API request calls. The following information may be "
    "helpful while debugging the issue:";

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<testing_tree::Captured>(std::make_unique<Command>("quorix"));
    cmd_ = &root_->root->AddCommand(std::make_unique<Command>("create"));
    cmd_->Flags()
        .StringVar(&name_, "name", "", "Name.")
        .SetAnnotation(kFieldMask, {"metadata.name"});
    unsetenv("QUORIX_IAM_TOKEN");
  }
  void TearDown() override { unsetenv("QUORIX_IAM_TOKEN"); }

  // Runs the report; the code, and what reached the error stream.
  std::pair<int, std::string> Report(const Error& err) {
    root_->err.str("");
    const int code = ProcessError(cmd_, &container_, err, flags_);
    return {code, root_->err.str()};
  }

  quorix::testing::FailingCalls calls_;
  headers::Container container_;
  std::unique_ptr<testing_tree::Captured> root_;
  Command* cmd_ = nullptr;
  std::string name_;
  ReportFlags flags_;
};

TEST_F(ReportTest, ServiceErrorWithTheIdentifiersOfTheRun) {
  container_.AddHeaders("", "run-trace", "");  // recorded at start
  container_.AddHeaders("a", "t1", "https://trace/1");
  container_.AddHeaders("", "", "");  // a response without identifiers
  container_.AddHeaders("b", "t2", "");
  container_.AddHeaders("req-3", "t3", "https://trace/3");
  const Error err = calls_.Fail(
      StatusCode::NOT_FOUND, "missing",
      {R"(code: "NF" service: "disks" resource_not_found { resource_id: "d1" })"}, "req-3");
  auto [code, out] = Report(err);
  EXPECT_EQ(code, 13);
  // The service error's text already names the request: no "Request ID" line.
  EXPECT_EQ(out,
            "Error: rpc error: code = NotFound desc = missing\n"
            "request = req-3\n"
            "caused by service error:\n"
            "  Resource not found NF: service disks, resource ID: d1" +
                std::string(kBlock) +
                "\n  Trace ID: t3"
                "\n  Trace URL: https://trace/3"
                "\n  Previous Request IDs: a, b"
                "\n  Previous Trace IDs: run-trace, t1, t2\n");
}

TEST_F(ReportTest, IdentifierLines) {
  struct Case {
    const char* name;
    std::vector<headers::Headers> entries;
    std::string block;  // after kBlock; "-" for no block
  };
  const Case cases[] = {
      {"no call: the run's own trace", {{"", "run", ""}}, "\n  Trace ID: run"},
      {"nothing recorded", {}, "-"},
      {"only empty entries", {{"", "", ""}, {"", "", ""}}, "-"},
      {"a, b, a",
       {{"a", "", ""}, {"b", "", ""}, {"a", "", ""}},
       "\n  Request ID: a\n  Previous Request IDs: b"},
      {"a, a: repeats of the last are left out",
       {{"a", "", ""}, {"a", "", ""}},
       "\n  Request ID: a"},
      {"a, b, c",
       {{"a", "", ""}, {"b", "", ""}, {"c", "", ""}},
       "\n  Request ID: c\n  Previous Request IDs: a, b"},
      {"repeats among the earlier stay",
       {{"a", "", ""}, {"a", "", ""}, {"c", "", ""}},
       "\n  Request ID: c\n  Previous Request IDs: a, a"},
      {"six earlier",
       {{"1", "", ""},
        {"2", "", ""},
        {"3", "", ""},
        {"4", "", ""},
        {"5", "", ""},
        {"6", "", ""},
        {"7", "x", "u"}},
       "\n  Request ID: 7\n  Trace ID: x\n  Trace URL: u\n  Previous Request IDs: 1, 2, ..., 5, 6"},
      {"earlier trace URLs are not shown",
       {{"", "t1", "u1"}, {"r", "", ""}},
       "\n  Request ID: r\n  Previous Trace IDs: t1"},
  };
  for (const Case& c : cases) {
    headers::Container container;
    for (const auto& h : c.entries) container.AddHeaders(h.RequestID, h.TraceID, h.TraceURL);
    root_->err.str("");
    const int code = ProcessError(cmd_, &container, Error("boom"), {});
    const std::string out = root_->err.str();
    EXPECT_EQ(code, 1) << c.name;
    const std::string want =
        c.block == "-" ? "Error: boom\n" : "Error: boom" + std::string(kBlock) + c.block + "\n";
    EXPECT_EQ(out, want) << c.name;
  }
  // Without a container at all.
  root_->err.str("");
  EXPECT_EQ(ProcessError(cmd_, nullptr, Error("boom"), {}), 1);
  EXPECT_EQ(root_->err.str(), "Error: boom\n");
}

// Every error the exit code counts as one of the own kinds shows no IDs, whether the run
// made calls before it failed or only recorded its own trace; any other error shows them.
TEST_F(ReportTest, OwnFailuresShowNoIdentifiers) {
  const struct {
    const char* name;
    Error err;
    int code;
    bool block;
  } errors[] = {
      {"bad input", NewBadInputError(Error("bad flag")), 2, false},
      {"invalid argument", NewInvalidArgumentError(Error("bad")), 3, false},
      {"internal", NewInternalError(Error("bug")), 5, false},
      {"cancelled by the user", NewCancelledByUserError(Error("declined")), 6, false},
      {"connection", NewConnectionError(Error("edge gone")), 8, false},
      // Counted as bad input: a FIFO or a kubeconfig of aliases too large, a path that
      // cannot be made absolute.
      {"unfit file", Error::Of(quorix::fs::UnfitFileError{}, "read /k: not a regular file"), 2,
       false},
      {"unfit file as a failed write",
       NewInternalError(Error::Of(quorix::fs::UnfitFileError{}, "/k is not file")), 2, false},
      {"bad path", Error::Of(BadPathError{}, "cannot expand \"~x\""), 2, false},
      // Counted as internal: another user's lock file, the copy of a cut write.
      {"lock file refused", Error::Of(quorix::fs::LockFileRefused{}, "lock file belongs to u1"), 5,
       false},
      {"left copy", Error::Of(quorix::fs::InterruptedWriteError("/c.bak"), "write cut short"), 5,
       false},
      // None of them: the IDs may help.
      {"plain", Error("boom"), 1, true},
      {"typed value", interactive::NewParseError("int", "x"), 2, true},
      {"end of input", interactive::NewPromptEndOfInput(), 2, true},
      {"auxiliary call", NewExtraCallError(calls_.Fail(StatusCode::NOT_FOUND, "gone")), 53, true},
  };
  const struct {
    const char* name;
    std::vector<headers::Headers> entries;
    std::string block;
  } runs[] = {
      {"no call: the run's own trace", {{"", "run", ""}}, "\n  Trace ID: run"},
      {"after calls",
       {{"", "run", ""}, {"r1", "t1", ""}},
       "\n  Request ID: r1\n  Trace ID: t1\n  Previous Trace IDs: run"},
  };
  for (const auto& run : runs) {
    for (const auto& e : errors) {
      SCOPED_TRACE(std::string(e.name) + ", " + run.name);
      headers::Container container;
      for (const headers::Headers& h : run.entries)
        container.AddHeaders(h.RequestID, h.TraceID, h.TraceURL);
      root_->err.str("");
      EXPECT_EQ(ProcessError(cmd_, &container, e.err, flags_), e.code);
      EXPECT_EQ(root_->err.str(), "Error: " + e.err.Message() +
                                      (e.block ? std::string(kBlock) + run.block : std::string()) +
                                      "\n");
    }
  }
}

TEST_F(ReportTest, ATracedAnswerShowsItsIdentifiersUnderAnyKind) {
  container_.AddHeaders("", "run", "");
  container_.AddHeaders("", "answer-trace", "");
  const std::pair<Error, int> traced[] = {
      {NewInternalError(NewTracedAnswerError(Error("bad query"))), 5},
      {NewTracedAnswerError(Error("bad query")), 1},
  };
  for (const auto& [err, want] : traced) {
    auto [code, out] = Report(err);
    EXPECT_EQ(code, want);
    EXPECT_EQ(out, "Error: bad query" + std::string(kBlock) +
                       "\n  Trace ID: answer-trace\n  Previous Trace IDs: run\n");
  }
}

TEST_F(ReportTest, UnknownCommandIsBadInput) {
  container_.AddHeaders("", "run", "");
  auto [code, out] = Report(Error("unknown command \"x\" for \"quorix\""));
  EXPECT_EQ(code, 2);
  // The text alone decides the code; the block follows the kinds of the error itself.
  EXPECT_THAT(out, HasSubstr("Trace ID: run"));
}

TEST_F(ReportTest, BadRequestInFlagTerms) {
  const Error err = calls_.Fail(
      StatusCode::INVALID_ARGUMENT, "invalid",
      {R"(code: "V" service: "disks" bad_request { violations { field: "metadata.name" message: "too long" } })"});
  auto [code, out] = Report(Error::Wrap("create disk", err));
  EXPECT_EQ(code, 3);
  EXPECT_EQ(out,
            "Error: rpc error: code = InvalidArgument desc = invalid\n"
            "caused by service error:\n"
            "  Bad Request V: service disks, violations:\n"
            "    --name: too long\n");
}

TEST_F(ReportTest, ExpiredTokenInTheEnvironment) {
  const Error unauthenticated = calls_.Fail(StatusCode::UNAUTHENTICATED, "token expired");
  const std::string hint =
      "\n\nThe QUORIX_IAM_TOKEN environment variable likely contains an expired token."
      "\nTry starting a new terminal session or unsetting the variable (unset QUORIX_IAM_TOKEN) "
      "in the current session.";
  EXPECT_THAT(Report(unauthenticated).second, Not(HasSubstr("QUORIX_IAM_TOKEN")));
  // Empty once trimmed, as the SDK trims it, the variable is unset.
  for (const char* unset : {"", " \t", "\xc2\xa0\xe3\x80\x80"}) {
    flags_.env = Environment::Of({{"QUORIX_IAM_TOKEN", unset}});
    EXPECT_THAT(Report(unauthenticated).second, Not(HasSubstr("QUORIX_IAM_TOKEN")));
  }
  // The process's own variable is not the run's: only the handed environment counts.
  setenv("QUORIX_IAM_TOKEN", "t0ken", 1);
  EXPECT_THAT(Report(unauthenticated).second, Not(HasSubstr("QUORIX_IAM_TOKEN")));
  unsetenv("QUORIX_IAM_TOKEN");
  flags_.env = Environment::Of({{"QUORIX_IAM_TOKEN", "t0ken"}});
  auto [code, out] = Report(unauthenticated);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(out, "Error: rpc error: code = Unauthenticated desc = token expired" + hint + "\n");
  // Through the authentication layer: its cause decides.
  auto [auth_code, auth_out] =
      Report(vosdk::auth::NewError(unauthenticated, vosdk::conn::Metadata{}));
  EXPECT_EQ(auth_code, 7);
  EXPECT_EQ(auth_out, out);
}

TEST_F(ReportTest, AuthenticationCauseDecidesTheBlock) {
  container_.AddHeaders("r1", "", "");
  // The analysed error is the cause: an internal failure inside sign-in shows no block.
  const Error auth =
      vosdk::auth::NewError(NewInternalError(Error("no browser")), vosdk::conn::Metadata{});
  auto [code, out] = Report(auth);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(out, "Error: no browser\n");
  const Error missing =
      vosdk::auth::NewError(quorix::fs::PathError("open", "/tok", ENOENT), vosdk::conn::Metadata{});
  auto [missing_code, missing_out] = Report(missing);
  EXPECT_EQ(missing_code, 4);
  EXPECT_THAT(missing_out, HasSubstr("Request ID: r1"));
}

TEST_F(ReportTest, ConfigurationHints) {
  flags_ = {.profile = "dev", .config_path = "/tmp/q.yaml"};
  const Error missing =
      Error::Wrap("load config", vosdk::config::NewMissingConfigError(Error("no file")));
  auto [code, out] = Report(missing);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(out,
            "Error: load config: missing configuration: no file\n"
            "To configure quorix, run:\n\t$ quorix profile create dev --config=/tmp/q.yaml\n");

  vosdk::config::ProfilesConfig profiles;
  profiles["zeta"] = nullptr;
  profiles["alpha"] = nullptr;
  const Error lookup =
      vosdk::config::NewGetProfileError(Error("unknown profile \"dev\""), profiles);
  auto [lookup_code, lookup_out] = Report(lookup);
  EXPECT_EQ(lookup_code, 3);
  EXPECT_EQ(lookup_out,
            "Error: get profile: unknown profile \"dev\"\n"
            "You can create a new profile:\n\t$ quorix profile create dev --config=/tmp/q.yaml\n"
            "or activate an existing one:\n"
            "\t$ quorix profile activate alpha --config=/tmp/q.yaml\n"
            "\t$ quorix profile activate zeta --config=/tmp/q.yaml\n");

  // Both, without the flags; no names to offer.
  flags_ = {};
  const Error both =
      Error::Join({vosdk::config::NewMissingConfigError(Error("a")),
                   vosdk::config::NewGetProfileError(Error("b"), vosdk::config::ProfilesConfig{})});
  auto [both_code, both_out] = Report(both);
  EXPECT_EQ(both_code, 4);
  EXPECT_EQ(both_out,
            "Error: missing configuration: a\nget profile: b\n"
            "To configure quorix, run:\n\t$ quorix profile create\n"
            "You can create a new profile:\n\t$ quorix profile create\n");
}

// The report is in the styling of the run it is handed, and with no command left it goes to
// that run's error stream.
TEST_F(ReportTest, TheRunsRecordStylesTheReportAndHoldsItsStream) {
  flags_.run.styling = {.color_switch = true};
  EXPECT_EQ(Report(Error("boom")).second, "\x1b[31mError: boom\x1b[0m\n");

  root_->err.str("");
  std::ostringstream run_err;
  flags_.run.err = &run_err;
  flags_.run.styling = {};
  EXPECT_EQ(ProcessError(nullptr, nullptr, Error("boom"), flags_), 1);
  EXPECT_EQ(run_err.str(), "Error: boom\n");
  EXPECT_EQ(root_->err.str(), "");
}

TEST_F(ReportTest, ServerTextsCannotDriveTheTerminal) {
  const Error err =
      calls_.Fail(StatusCode::INTERNAL, "bad\x1b]0;owned\x07 thing\x1b[2J\r", {}, "r1");
  auto [code, out] = Report(err);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_EQ(out.find('\r'), std::string::npos) << out;
  // Shown as text, not stripped: what the report shows is what the server sent.
  EXPECT_THAT(out, HasSubstr(R"(desc = bad\x1b]0;owned\a thing\x1b[2J\r request = r1)"));
  // The report's own line breaks and a tab of the text stay layout.
  auto [layout_code, layout_out] =
      Report(calls_.Fail(StatusCode::INTERNAL, "first\n\tsecond \u009b2J", {}, "r1"));
  EXPECT_EQ(layout_code, 5);
  EXPECT_THAT(layout_out, HasSubstr("desc = first\n\tsecond \\u009b2J"));

  // Bytes that are not UTF-8 are shown escaped, as they stand among the rest.
  auto [bytes_code, bytes_out] =
      Report(calls_.Fail(StatusCode::INTERNAL, "bad \xff\xc3( byte", {}, "r1"));
  EXPECT_EQ(bytes_code, 5);
  EXPECT_THAT(bytes_out, HasSubstr("desc = bad \\xff\\xc3( byte request = r1\n"));
}

TEST(PreviousIDsTest, ShortensLongLists) {
  EXPECT_EQ(PreviousIDs({"a"}), "a");
  EXPECT_EQ(PreviousIDs({"1", "2", "3", "4"}), "1, 2, 3, 4");
  EXPECT_EQ(PreviousIDs({"1", "2", "3", "4", "5"}), "1, 2, ..., 4, 5");
  EXPECT_EQ(PreviousIDs({"1", "2", "3", "4", "5", "6"}), "1, 2, ..., 5, 6");
}

}  // namespace
}  // namespace quorix::cli::errors
