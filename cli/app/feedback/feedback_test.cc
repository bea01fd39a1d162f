#include "cli/app/feedback/feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <thread>

#include "base/testing/error_matchers.h"
#include "cli/app/deps/deps.h"
#include "cli/core/run_record.h"
#include "vosdk/browser/browser.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::feedback {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using vosdk::config::testing::FileMode;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::ScopedEnv;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

constexpr std::string_view kSuggestion =
    "\nHelp us improve the Quorix CLI: share feedback, bugs, or missing features: "
    "https://quorix.cloud/cli-feedback\nTo hide this message, run: $ quorix feedback disable\n\n";

// A temporary HOME, an interactive session and a clock the test moves.
class FeedbackTest : public ::testing::Test {
 protected:
  // The run's clock and terminal check are the test's; the suggestion goes to `err`.
  RunIO IO(std::ostream* err = nullptr) {
    return RunIO{.in = nullptr,
                 .out = err,
                 .err = err,
                 .now = [this] { return now_; },
                 .interactive = [this] { return interactive_; },
                 .prompter = nullptr};
  }
  // The run's record, carried as the entry carries it: in the context and in its call
  // context; a test changes it as the entry decides it.
  vosdk::conn::CallContext Call() { return WithRunRecord(vosdk::conn::CallContext(), run_); }
  Context Base() { return WithRunCallContext(WithRunRecord(Context(), run_), Call()); }
  Context Prepare() { return PrepareContext(Base(), log::Logger(), IO()); }
  // One run of an API command: its pre-run counts it; true when it got a marker.
  bool Count() { return HasRunMarker(RunCallContext(Prepare())); }
  State Read() {
    State s;
    EXPECT_THAT(ReadState(&s), IsOk());
    return s;
  }
  std::string StatePath() const { return home_.Path(".quorix/.feedback_suggestion.yaml"); }
  void Advance(std::chrono::nanoseconds d) { now_ += d; }

  TempHome home_;
  std::shared_ptr<RunRecord> run_ = std::make_shared<RunRecord>();
  bool interactive_ = true;
  Timestamp now_ = ParseRFC3339("2026-10-22T08:00:00.25Z").value();
};

TEST_F(FeedbackTest, ThirdCommandWithinADayGetsTheMarkerAndPrintsOnce) {
  EXPECT_FALSE(Count());
  EXPECT_EQ(Read().AcceptedCommandAt, std::vector<Timestamp>{now_});
  EXPECT_EQ(FileMode(StatePath()), 0644u);
  Advance(std::chrono::hours(1));
  EXPECT_FALSE(Count());
  Advance(std::chrono::hours(1));

  const Context run = Prepare();
  ASSERT_TRUE(HasRunMarker(RunCallContext(run)));
  EXPECT_EQ(Read().AcceptedCommandAt.size(), 3u);
  std::ostringstream err;
  MaybePrint(run, log::Logger(), IO(&err));
  EXPECT_EQ(err.str(), kSuggestion);
  EXPECT_EQ(Read(), (State{.Disabled = false, .LastPrintedAt = now_, .AcceptedCommandAt = {}}));
  // Never twice in a run.
  MaybePrint(run, log::Logger(), IO(&err));
  MaybePrintUntracked(RunCallContext(run), log::Logger(), IO(&err));
  EXPECT_EQ(err.str(), kSuggestion);

  // Six days of pause: nothing is counted before they are over, exactly six days is enough.
  Advance(kPrintInterval - std::chrono::seconds(1));
  EXPECT_FALSE(Count());
  EXPECT_THAT(Read().AcceptedCommandAt, IsEmpty());
  Advance(std::chrono::seconds(1));
  EXPECT_FALSE(Count());
  EXPECT_EQ(Read().AcceptedCommandAt.size(), 1u);
}

// Runs counted at once are all counted: each adds to what the file holds at its write.
TEST_F(FeedbackTest, CommandsCountedAtOnceAreAllKept) {
  constexpr int kRuns = 8;
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i) runs.emplace_back([this] { Prepare(); });
  for (std::thread& t : runs) t.join();
  EXPECT_EQ(Read().AcceptedCommandAt.size(), static_cast<size_t>(kRuns));
}

TEST_F(FeedbackTest, WindowDropsCommandsOlderThanADay) {
  EXPECT_FALSE(Count());
  Advance(std::chrono::hours(1));
  EXPECT_FALSE(Count());
  Advance(std::chrono::hours(29));
  EXPECT_FALSE(Count());
  EXPECT_EQ(Read().AcceptedCommandAt, std::vector<Timestamp>{now_});
}

TEST_F(FeedbackTest, NothingCountedOrPrintedOutsideInteractiveSessions) {
  WriteState(State{.Disabled = false, .LastPrintedAt = {}, .AcceptedCommandAt = {now_, now_}});
  struct Case {
    const char* name;
    std::function<void()> set;
  } cases[] = {
      {"not a terminal", [this] { interactive_ = false; }},
      {"--no-progress", [this] { run_->no_progress = true; }},
      {"disabled", [] { ASSERT_THAT(Disable(), IsOk()); }},
  };
  for (const Case& c : cases) {
    c.set();
    const State before = Read();
    EXPECT_FALSE(Count()) << c.name;
    EXPECT_EQ(Read(), before) << c.name;
    std::ostringstream err;
    MaybePrintUntracked(Call(), log::Logger(), IO(&err));
    EXPECT_EQ(err.str(), "") << c.name;
  }
}

TEST_F(FeedbackTest, MarkerFromAnotherRunStopsPrintingWhenTheSessionChanged) {
  WriteState(State{.Disabled = false, .LastPrintedAt = {}, .AcceptedCommandAt = {now_, now_}});
  const Context run = Prepare();
  ASSERT_TRUE(HasRunMarker(RunCallContext(run)));
  run_->no_progress = true;
  std::ostringstream err;
  MaybePrint(run, log::Logger(), IO(&err));
  EXPECT_EQ(err.str(), "");
  EXPECT_FALSE(Read().LastPrintedAt);
}

TEST_F(FeedbackTest, UntrackedPrintWritesNothingButUsesTheMarker) {
  std::ostringstream err;
  MaybePrintUntracked(Call(), log::Logger(), IO(&err));
  EXPECT_EQ(err.str(), kSuggestion);
  EXPECT_FALSE(std::filesystem::exists(StatePath()));

  WriteState(State{.Disabled = false, .LastPrintedAt = {}, .AcceptedCommandAt = {now_, now_}});
  const Context run = Prepare();
  std::ostringstream first;
  MaybePrintUntracked(RunCallContext(run), log::Logger(), IO(&first));
  EXPECT_EQ(first.str(), kSuggestion);
  std::ostringstream second;
  MaybePrint(run, log::Logger(), IO(&second));
  EXPECT_EQ(second.str(), "");
}

TEST_F(FeedbackTest, TwoCallersOfOneRunPrintOnce) {
  WriteState(State{.Disabled = false, .LastPrintedAt = {}, .AcceptedCommandAt = {now_, now_}});
  const Context run = Prepare();
  std::ostringstream a, b;
  std::thread t1([&] { MaybePrint(run, log::Logger(), IO(&a)); });
  std::thread t2([&] { MaybePrint(RunCallContext(run), log::Logger(), IO(&b)); });
  t1.join();
  t2.join();
  EXPECT_EQ(a.str() + b.str(), kSuggestion);
}

TEST_F(FeedbackTest, ColourOnlyWithTheColourSwitch) {
  ScopedEnv no_color("NO_COLOR", nullptr);
  run_->styling = {.color_switch = true};
  std::ostringstream err;
  MaybePrintUntracked(Call(), log::Logger(), IO(&err));
  EXPECT_EQ(err.str(),
            "\n\x1b[33mHelp us improve the Quorix CLI: share feedback, bugs, or missing features: "
            "\x1b[0m\x1b[34mhttps://quorix.cloud/cli-feedback\x1b[0m\nTo hide this message, run: "
            "\x1b[36m$ quorix feedback disable\n\n\x1b[0m");
}

TEST_F(FeedbackTest, StateFileRoundTripsAndBadFilesCountAsEmpty) {
  const State full{.Disabled = true,
                   .LastPrintedAt = now_,
                   .AcceptedCommandAt = {now_ - std::chrono::hours(2), now_}};
  ASSERT_THAT(WriteState(full), IsOk());
  EXPECT_EQ(Read(), full);
  ASSERT_THAT(WriteState(State{}), IsOk());
  EXPECT_EQ(Read(), State{});

  WriteFile(StatePath(), "  \n\t\n");
  EXPECT_EQ(Read(), State{});

  for (const char* bad : {"accepted_command_at: [yesterday]\n", "disabled: maybe\n",
                          "last_printed_at: [\n", "- a list\n"}) {
    WriteFile(StatePath(), bad);
    State s;
    EXPECT_FALSE(ReadState(&s)) << bad;
    EXPECT_EQ(s, State{}) << bad;
    // The feedback command fails on it; a counted command starts a fresh list.
    EXPECT_FALSE(MarkPrinted(now_)) << bad;
    EXPECT_FALSE(Count()) << bad;
    EXPECT_EQ(Read().AcceptedCommandAt, std::vector<Timestamp>{now_}) << bad;
  }
}

TEST_F(FeedbackTest, StateThatCannotBeWrittenNeverGivesAMarker) {
  ScopedEnv home("HOME", "/proc/self/nonexistent");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Count()) << i;
}

TEST_F(FeedbackTest, FeedbackCommandRestartsThePauseAndOpensTheForm) {
  WriteState(State{.Disabled = false, .LastPrintedAt = {}, .AcceptedCommandAt = {now_}});
  std::ostringstream out;
  ASSERT_THAT(RunFeedbackCommand({.no_browser = true}, Call(), log::Logger(), IO(&out)), IsOk());
  EXPECT_EQ(out.str(), "Feedback form:\nhttps://quorix.cloud/cli-feedback\n");
  EXPECT_EQ(Read(), (State{.Disabled = false, .LastPrintedAt = now_, .AcceptedCommandAt = {}}));
  EXPECT_FALSE(std::filesystem::exists(home_.Path("opened")));

  const std::string opener = home_.Path("open-url");
  WriteFile(opener, "#!/bin/sh\necho \"$@\" > \"" + home_.Path("opened") + "\"\n");
  ::chmod(opener.c_str(), 0755);
  vosdk::browser::SetOpener({opener});
  std::ostringstream again;
  EXPECT_THAT(RunFeedbackCommand({.no_browser = false}, Call(), log::Logger(), IO(&again)), IsOk());
  vosdk::browser::SetOpener({});
  EXPECT_EQ(ReadFile(home_.Path("opened")), "https://quorix.cloud/cli-feedback\n");

  ASSERT_THAT(Disable(), IsOk());
  EXPECT_EQ(ReadFile(StatePath()), "disabled: true\n");
}

}  // namespace
}  // namespace quorix::cli::feedback
