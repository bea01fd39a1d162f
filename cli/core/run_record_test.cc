#include "cli/core/run_record.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <vector>

namespace quorix::cli {
namespace {

// A context with no record, a command's or a call's, is none a root or a run was made with:
// asked of it, the run's record is a fault of the program that stops it, where defaults
// would answer wrong. A record at its defaults shows progress, styles nothing and names the
// process's standard streams.
TEST(RunRecordDeathTest, AContextWithoutOneStops) {
  EXPECT_DEATH((void)RunRecordOf(Context()),
               "the run's record is read from a context that carries none");
  EXPECT_DEATH((void)RunRecordOf(vosdk::conn::CallContext()),
               "the run's record is read from a context that carries none");
  EXPECT_EQ(SharedRunRecordOf(Context()), nullptr);
  const RunRecord run;
  EXPECT_FALSE(run.no_progress);
  EXPECT_EQ(run.styling, term::Styling{});
  EXPECT_EQ(&run.In(), &std::cin);
  EXPECT_EQ(&run.Out(), &std::cout);
  EXPECT_EQ(&run.Err(), &std::cerr);
}

// Every record of a run is given the maker of its logger: the one a run starts with, before
// its flags are parsed, discards (no --debug is known yet); one given none is a fault of the
// program, which stops when its logger is read rather than drop the run's lines unseen.
TEST(RunRecordDeathTest, ALoggerGivenNoMakerStops) {
  const RunRecord starting = StartingRunRecord(Environment(), StandardTerminals{});
  EXPECT_FALSE(starting.logger.Get().Enabled(log::Level::kError));
  EXPECT_DEATH((void)RunRecord().logger.Get(),
               "quorix: the run's logger is read from a record given nothing to make it");
  EXPECT_DEATH((void)RunLogger(nullptr).Get(),
               "quorix: the run's logger is read from a record given nothing to make it");
}

// The run's logger is made at its first read, once, whichever copy of the record reads it:
// a run that never logs makes none, and so writes no first line of one.
TEST(RunRecordTest, TheLoggerIsMadeOnceAtItsFirstRead) {
  int made = 0;
  auto handler = std::make_shared<log::MemoryHandler>();
  RunRecord run;
  run.logger = RunLogger([&] {
    ++made;
    log::Logger logger(handler);
    logger.Debug("made");
    return logger;
  });
  const RunRecord copy = run;
  EXPECT_EQ(made, 0);
  copy.logger.Get().Debug("read");
  run.logger.Get().Debug("again");
  EXPECT_EQ(&copy.logger.Get(), &run.logger.Get());
  EXPECT_EQ(made, 1);
  EXPECT_EQ(handler->Lines(),
            (std::vector<std::string>{"level=DEBUG msg=made", "level=DEBUG msg=read",
                                      "level=DEBUG msg=again"}));
}

// The entry carries one record in both kinds of context and decides it once the flags are
// parsed, after the contexts were made: every reader sees that decision, and the streams
// it names.
TEST(RunRecordTest, BothContextsCarryTheOneRecordAsItIsDecided) {
  auto run = std::make_shared<RunRecord>();
  const Context ctx = WithRunRecord(Context(), run);
  const vosdk::conn::CallContext call =
      WithRunRecord(vosdk::conn::CallContext(), SharedRunRecordOf(ctx));
  std::ostringstream out, err;
  *run = {.no_progress = true, .styling = {.color_switch = true}, .out = &out, .err = &err};
  for (const RunRecord* seen : {&RunRecordOf(ctx), &RunRecordOf(call)}) {
    EXPECT_EQ(seen, run.get());
    EXPECT_EQ(&seen->Out(), &out);
    EXPECT_EQ(&seen->Err(), &err);
    EXPECT_EQ(&seen->In(), &std::cin);
  }
}

}  // namespace
}  // namespace quorix::cli
