// RunUpdate on a fake update: what reaches the run's streams on a terminal and elsewhere.
#include "cli/commands/update/update_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"

namespace quorix::cli::custom {
namespace {

struct Outcome {
  std::string out;
  std::string err;
  Status status;
};

// An update that shows progress and a note, then ends with `result`.
Outcome RunWith(bool terminal, Result<std::string> result) {
  std::ostringstream out, err;
  RunIO io;
  io.out = &out;
  io.err = &err;
  Status status =
      RunUpdate({.io = io,
                 .output_terminal = [terminal] { return terminal; },
                 .update = [&](std::ostream& progress, std::ostream& notes) -> Result<std::string> {
                   progress << "[spinner]";
                   notes << "note\n";
                   return result;
                 }});
  return {out.str(), err.str(), std::move(status)};
}

TEST(UpdateCommandTest, ProgressOnlyOnATerminalTheResultLineAlways) {
  Outcome r = RunWith(true, std::string("updated to 1.2.3"));
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, "[spinner]updated to 1.2.3\n");
  EXPECT_EQ(r.err, "note\n");

  r = RunWith(false, std::string("updated to 1.2.3"));
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, "updated to 1.2.3\n");
  EXPECT_EQ(r.err, "note\n");
}

TEST(UpdateCommandTest, AFailedUpdatePrintsNoResultLine) {
  Outcome r = RunWith(false, Result<std::string>(Fail(Error("download latest version: 404"))));
  EXPECT_THAT(r.status, IsErrorWithMessage("download latest version: 404"));
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace quorix::cli::custom
