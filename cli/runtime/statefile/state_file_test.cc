#include "cli/runtime/statefile/state_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::statefile {
namespace {

using vosdk::config::testing::FileMode;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

TEST(StateFileTest, NewFileGetsItsModeAndTheDirectoryIsMade) {
  TempHome home;
  auto path = Path(".state.yaml");
  ASSERT_THAT(path, IsOk());
  EXPECT_EQ(*path, home.Path(".quorix/.state.yaml"));
  ASSERT_THAT(Write(*path, "a: 1\n", 0644), IsOk());
  EXPECT_EQ(ReadFile(*path), "a: 1\n");
  EXPECT_EQ(FileMode(*path), 0644u);
  EXPECT_EQ(FileMode(home.Path(".quorix")) & 0777, 0755u & ~0022u);
}

TEST(StateFileTest, ExistingFileKeepsItsModeAndNoTemporaryFileStays) {
  TempHome home;
  const std::string path = home.Path(".quorix/.state.yaml");
  WriteFile(path, "old\n");
  ::chmod(path.c_str(), 0640);
  ASSERT_THAT(Write(path, "new\n", 0600), IsOk());
  EXPECT_EQ(ReadFile(path), "new\n");
  EXPECT_EQ(FileMode(path), 0640u);
  std::set<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(home.Path(".quorix")))
    entries.insert(e.path().filename().string());
  EXPECT_EQ(entries, std::set<std::string>{".state.yaml"});
}

// An update changes what the file holds when it runs, under the lock.
TEST(StateFileTest, UpdateChangesTheCurrentText) {
  TempHome home;
  const std::string path = home.Path(".quorix/.count");
  auto increment =
      [](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
    return std::to_string(current ? std::stoi(*current) + 1 : 1);
  };
  for (int i = 0; i < 3; ++i) ASSERT_THAT(Update(path, increment, 0600), IsOk());
  EXPECT_EQ(ReadFile(path), "3");
  auto unchanged = [](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
    return std::nullopt;
  };
  ASSERT_THAT(Update(path, unchanged, 0600), IsOk());
  EXPECT_EQ(ReadFile(path), "3");
}

TEST(StateFileTest, WriteFailsWhenTheDirectoryCannotBeMade) {
  TempHome home;
  WriteFile(home.Path(".quorix"), "a file, not a directory");
  EXPECT_FALSE(Write(home.Path(".quorix/.state.yaml"), "x", 0600));
}

TEST(StateFileTest, LocalTimeCarriesTheOffsetAndDropsTrailingZeros) {
  const Timestamp t = ParseRFC3339("2026-10-22T08:23:45.120Z").value();
  struct Case {
    const char* tz;
    const char* want;
  } cases[] = {
      {"UTC", "2026-10-22T08:23:45.12Z"},
      {"Europe/Amsterdam", "2026-10-22T10:23:45.12+02:00"},
      {"America/St_Johns", "2026-10-22T05:53:45.12-02:30"},
  };
  const char* old = std::getenv("TZ");
  const std::string saved = old != nullptr ? old : "";
  for (const Case& c : cases) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    EXPECT_EQ(FormatLocalTime(t), c.want) << c.tz;
    // The text reads back as the same instant.
    EXPECT_EQ(ParseRFC3339(FormatLocalTime(t)).value(), t) << c.tz;
  }
  if (old != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace quorix::cli::statefile
