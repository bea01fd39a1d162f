#include "cli/commands/ai/display/section.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"

namespace quorix::cli::ai::section_test {
namespace {

TEST(SectionTest, TitleThenAlignedRows) {
  std::ostringstream out;
  TabAligner s = Section(out, "Metadata:");
  SectionRow(s, "Parent ID:", "project-e00abc");
  SectionRow(s, "Resource Version:", "3");
  SectionRow(s, "Subnet:", "");
  // The title is written at once; the rows once the section is flushed.
  EXPECT_EQ(out.str(), "Metadata:\n");
  ASSERT_THAT(s.Flush(), IsOk());
  EXPECT_EQ(out.str(),
            "Metadata:\n"
            "  Parent ID:         project-e00abc\n"
            "  Resource Version:  3\n"
            "  Subnet:            \n");
}

TEST(SectionTest, ColoursTakeNoWidth) {
  std::ostringstream out;
  TabAligner table = Aligned(out);
  table << "x\t\x1b[32mRUNNING\x1b[0m\tnext\nx\tSTOPPING\tnext\n";
  ASSERT_THAT(table.Flush(), IsOk());
  EXPECT_EQ(out.str(), "x  \x1b[32mRUNNING\x1b[0m   next\nx  STOPPING  next\n");
}

}  // namespace
}  // namespace quorix::cli::ai::section_test
