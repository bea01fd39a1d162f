#include "cli/app/selfupdate/offer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "cli/core/run_record.h"
#include "cli/core/testing/test_run_record.h"
#include "cli/terminal/console.h"

namespace quorix::cli::selfupdate {
namespace {

using ::testing::HasSubstr;

// A run whose streams are strings, and an update that records its call.
class OfferTest : public ::testing::Test {
 protected:
  OfferOptions Options(bool in_tty, bool out_tty, Result<std::string> update_result) {
    OfferOptions o;
    o.input_terminal = [in_tty] { return in_tty; };
    o.output_terminal = [out_tty] { return out_tty; };
    o.update = [this, update_result](const vosdk::conn::CallContext&, const log::Logger&,
                                     std::ostream& out, std::ostream&) {
      ++updates_;
      out << "downloading\n";
      return update_result;
    };
    return o;
  }

  std::istringstream in_;
  std::ostringstream out_, err_;
  // The run as it ended, which the offer reads.
  const Context run_ = WithRunRecord(
      Context(), std::make_shared<const RunRecord>(
                     testing_tree::TestRunRecord({.in = &in_, .out = &out_, .err = &err_})));
  int updates_ = 0;
};

TEST_F(OfferTest, NoQuestionWithoutDemandOrTerminal) {
  EXPECT_EQ(OfferUpdate(run_, false, {}, Options(true, true, std::string("done"))),
            OfferOutcome::kNotAsked);
  EXPECT_EQ(OfferUpdate(run_, true, {}, Options(false, true, std::string("done"))),
            OfferOutcome::kNotAsked);
  EXPECT_EQ(updates_, 0);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(OfferTest, YesRunsTheUpdateAndPrintsItsMessage) {
  in_.str("y\n");
  EXPECT_EQ(
      OfferUpdate(run_, true, {}, Options(true, true, std::string("quorix has been updated"))),
      OfferOutcome::kUpdated);
  EXPECT_EQ(updates_, 1);
  EXPECT_EQ(out_.str(),
            "\nWould you like to update now? [Y/n]: downloading\nquorix has been updated\n");
}

TEST_F(OfferTest, UpdateOutputIsDiscardedWhenOutputIsNoTerminal) {
  in_.str("\n");  // the default is yes
  EXPECT_EQ(OfferUpdate(run_, true, {}, Options(true, false, std::string("updated"))),
            OfferOutcome::kUpdated);
  EXPECT_THAT(out_.str(), ::testing::Not(HasSubstr("downloading")));
  EXPECT_THAT(out_.str(), ::testing::EndsWith("updated\n"));
}

TEST_F(OfferTest, NoOrEndOfInputDeclines) {
  in_.str("no\n");
  EXPECT_EQ(OfferUpdate(run_, true, {}, Options(true, true, std::string("x"))),
            OfferOutcome::kDeclined);
  in_.clear();
  in_.str("");
  out_.str("");
  EXPECT_EQ(OfferUpdate(run_, true, {}, Options(true, true, std::string("x"))),
            OfferOutcome::kDeclined);
  EXPECT_THAT(out_.str(), ::testing::EndsWith("^D\n"));
  EXPECT_EQ(updates_, 0);
}

TEST_F(OfferTest, FailedUpdateIsAWarningAndDecidesNothingElse) {
  in_.str("yes\n");
  EXPECT_EQ(OfferUpdate(run_, true, {}, Options(true, true, Fail("download latest version: boom"))),
            OfferOutcome::kUpdateFailed);
  EXPECT_EQ(err_.str(), "download latest version: boom\n");
}

// Puts the process's standard streams over strings for one test and back after it.
class StandardStreams {
 public:
  explicit StandardStreams(const std::string& input)
      : in_(input),
        cin_(std::cin.rdbuf(in_.rdbuf())),
        cout_(std::cout.rdbuf(out_.rdbuf())),
        cerr_(std::cerr.rdbuf(err_.rdbuf())) {}
  ~StandardStreams() {
    std::cin.rdbuf(cin_);
    std::cout.rdbuf(cout_);
    std::cerr.rdbuf(cerr_);
  }
  std::string Out() const { return out_.str(); }
  std::string Err() const { return err_.str(); }

 private:
  std::istringstream in_;
  std::ostringstream out_, err_;
  std::streambuf* cin_;
  std::streambuf* cout_;
  std::streambuf* cerr_;
};

TEST_F(OfferTest, ARunOnTheProcessStreamsAsksThereInTheRunsStyling) {
  // The run's record names no streams of its own: the question and the warning go to the
  // process's.
  const Context run = WithRunRecord(
      Context(), std::make_shared<const RunRecord>(
                     testing_tree::TestRunRecord({.styling = {.color_switch = true}})));
  std::string out, err;
  {
    StandardStreams streams("y\n");
    EXPECT_EQ(OfferUpdate(run, true, {}, Options(true, true, Fail("boom"))),
              OfferOutcome::kUpdateFailed);
    out = streams.Out();
    err = streams.Err();
  }
  EXPECT_EQ(out, "\n\x1b[1mWould you like to update now?\x1b[0m [Y/n]: downloading\n");
  EXPECT_EQ(err, "\x1b[33mboom\x1b[0m\n");
}

}  // namespace
}  // namespace quorix::cli::selfupdate
