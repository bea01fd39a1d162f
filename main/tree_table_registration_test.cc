// Help and completion from the command table register no schema file; a run of the live
// tree still registers what it sends. The program registers lazily, as quorix and every
// test program do.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "main/entry.h"
#include "main/stored/tree_table.h"
#include "proto/descriptors.h"

namespace quorix::entry {
namespace {

// Runs the program on `words` with standard output captured.
int RunCaptured(std::vector<std::string> words, std::string* out, bool with_table) {
  words.insert(words.begin(), "quorix");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  const int argc = static_cast<int>(words.size());
  const int code = with_table ? Run(argc, argv.data(), ProgramTreeTable()) : Run(argc, argv.data());
  std::cout.rdbuf(saved);
  *out = sink.str();
  return code;
}

TEST(TreeTableRegistrationTest, HelpAndCompletionRegisterNoSchemaFile) {
  ASSERT_EQ(proto::RegisteredSchemaFiles(), 0u);
  const std::vector<std::vector<std::string>> lines = {
      {"--help"},
      {"compute", "instance", "create", "--help"},
      {"de8v", "node-group", "update", "-h"},
      {"help", "storage", "transfer", "create"},
      {"__complete", "compute", "instance", "create", "--"},
      {"__completeNoDesc", "compute", "disk", "create", "--type", ""},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.back());
    std::string out;
    EXPECT_EQ(RunCaptured(line, &out, true), 0);
    EXPECT_NE(out, "");
    EXPECT_EQ(proto::RegisteredSchemaFiles(), 0u);
  }
  // The same help from the live tree builds the command's flags from its schema file.
  std::string table_help, live_help;
  RunCaptured({"compute", "instance", "create", "--help"}, &table_help, true);
  RunCaptured({"compute", "instance", "create", "--help"}, &live_help, false);
  EXPECT_EQ(live_help, table_help);
  EXPECT_GT(proto::RegisteredSchemaFiles(), 0u);
}

}  // namespace
}  // namespace quorix::entry
