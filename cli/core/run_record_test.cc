#include "cli/core/run_record.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace quorix::cli {
namespace {

TEST(RunRecordTest, AContextWithoutOneAnswersTheDefaults) {
  for (const RunRecord* run : {&RunRecordOf(Context()), &RunRecordOf(vosdk::conn::CallContext())}) {
    EXPECT_FALSE(run->no_progress);
    EXPECT_FALSE(run->debug);
    EXPECT_EQ(run->styling, term::Styling{});
    EXPECT_EQ(&run->In(), &std::cin);
    EXPECT_EQ(&run->Out(), &std::cout);
    EXPECT_EQ(&run->Err(), &std::cerr);
  }
  EXPECT_EQ(SharedRunRecordOf(Context()), nullptr);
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
  *run = {.no_progress = true,
          .debug = true,
          .styling = {.color_switch = true},
          .out = &out,
          .err = &err};
  for (const RunRecord* seen : {&RunRecordOf(ctx), &RunRecordOf(call)}) {
    EXPECT_EQ(seen, run.get());
    EXPECT_EQ(&seen->Out(), &out);
    EXPECT_EQ(&seen->Err(), &err);
    EXPECT_EQ(&seen->In(), &std::cin);
  }
}

}  // namespace
}  // namespace quorix::cli
