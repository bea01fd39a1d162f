#include "cli/terminal/interactive/term/program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "tests/pty/vt_screen.h"

namespace quorix::cli::term {
namespace {

using namespace std::chrono_literals;

struct TickMsg {};
struct ResultMsg {
  int value;
};

// Quits once it has seen the keys "ab", one tick and the task's result.
class RecordingModel : public Model {
 public:
  Cmds Init() override {
    Cmds cmds;
    cmds.push_back(Cmd::Tick(5ms, [] { return Msg(TickMsg{}); }));
    cmds.push_back(Cmd::Task([] { return Msg(ResultMsg{42}); }));
    return cmds;
  }
  Cmds Update(const Msg& msg) override {
    if (const auto* k = std::any_cast<KeyMsg>(&msg)) keys += k->key.Name() + " ";
    if (std::any_cast<TickMsg>(&msg)) ++ticks;
    if (const auto* r = std::any_cast<ResultMsg>(&msg)) result = r->value;
    if (std::any_cast<WindowSizeMsg>(&msg)) ++sizes;
    Cmds cmds;
    if (keys == "a b " && ticks > 0 && result == 42) cmds.push_back(Cmd::Quit());
    return cmds;
  }
  std::string View() const override {
    return "keys: " + keys + "\nticks: " + std::to_string(ticks > 0) + "\n";
  }

  std::string keys;
  int ticks = 0;
  int result = 0;
  int sizes = 0;
};

TEST(ProgramTest, KeysTicksAndTasksReachTheModelAndTheLastViewStays) {
  std::istringstream in("ab");
  std::ostringstream out;
  RecordingModel model;
  EXPECT_THAT(RunProgram(model, {.input = &in, .output = &out, .read_any_input = true}), IsOk());
  EXPECT_EQ(model.keys, "a b ");
  EXPECT_EQ(model.result, 42);
  EXPECT_EQ(model.sizes, 0);  // the output is no terminal: no size is known
  quorix::testing::VtScreen screen(40, 5);
  screen.Feed(out.str());
  EXPECT_EQ(screen.Text(), "keys: a b\nticks: 1");
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorRow(), 2);
}

class InterruptModel : public Model {
 public:
  Cmds Init() override {
    Cmds cmds;
    cmds.push_back(Cmd::TaskAfter(10ms, [] {
      raise(SIGINT);
      return Msg();
    }));
    return cmds;
  }
  Cmds Update(const Msg& msg) override {
    Cmds cmds;
    if (const auto* k = std::any_cast<KeyMsg>(&msg); k && k->key.type == KeyType::kCtrlC) {
      interrupted = true;
      cmds.push_back(Cmd::Quit());
    }
    return cmds;
  }
  std::string View() const override { return interrupted ? "interrupted\n" : "waiting\n"; }
  bool interrupted = false;
};

TEST(ProgramTest, SigintWhileRunningArrivesAsCtrlC) {
  std::ostringstream out;
  InterruptModel model;
  // What was there before (another part of the process may have installed a handler).
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &before), 0);
  EXPECT_THAT(RunProgram(model, {.output = &out}), IsOk());
  EXPECT_TRUE(model.interrupted);
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, before.sa_handler);
}

class QuitAtOnce : public Model {
 public:
  Cmds Init() override {
    Cmds c;
    c.push_back(Cmd::Quit());
    return c;
  }
  Cmds Update(const Msg&) override {
    ++updates;
    return {};
  }
  std::string View() const override { return "done\n"; }
  int updates = 0;
};

TEST(ProgramTest, QuitFromInitDrawsTheViewOnce) {
  std::ostringstream out;
  QuitAtOnce model;
  EXPECT_THAT(RunProgram(model, {.output = &out}), IsOk());
  EXPECT_EQ(model.updates, 0);
  quorix::testing::VtScreen screen(20, 3);
  screen.Feed(out.str());
  EXPECT_EQ(screen.Text(), "done");
}

TEST(ProgramTest, AlternateScreenIsEnteredAndLeftOnlyWhenAsked) {
  QuitAtOnce model;
  std::ostringstream alt;
  ASSERT_THAT(RunProgram(model, {.output = &alt, .alt_screen = true}), IsOk());
  EXPECT_NE(alt.str().find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(alt.str().find("\x1b[?1049l"), std::string::npos);

  std::ostringstream plain;
  ASSERT_THAT(RunProgram(model, {.output = &plain, .alt_screen = false}), IsOk());
  EXPECT_EQ(plain.str().find("\x1b[?1049h"), std::string::npos);
}

TEST(CmdTest, DelaysAndKinds) {
  const Cmd task = Cmd::TaskAfter(-5ms, [] { return Msg(1); });
  EXPECT_TRUE(task.IsTask());
  EXPECT_EQ(task.delay(), Cmd::Duration::zero());  // a negative delay counts as 0
  EXPECT_EQ(std::any_cast<int>(task.Run()), 1);
  const Cmd tick = Cmd::Tick(300ms, [] { return Msg(); });
  EXPECT_TRUE(tick.IsTick());
  EXPECT_EQ(tick.delay(), 300ms);
  EXPECT_TRUE(Cmd::Quit().IsQuit());
}

}  // namespace
}  // namespace quorix::cli::term
