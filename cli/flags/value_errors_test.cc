#include "cli/flags/value_errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/flags/enum_flag.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::flags {
namespace {

// A long value is shortened, never the reason of its refusal: the possible values of an
// enum, the form of a map item, the list's syntax.
TEST(FlagSetTest, ALongValueKeepsTheReasonOfItsRefusal) {
  static const EnumValue kTypes[] = {
      {.index = 0, .value = Text::Borrowed("unspecified")},
      {.index = 1, .value = Text::Borrowed("network_ssd")},
      {.index = 2, .value = Text::Borrowed("network_hdd")},
  };
  FlagSet fs("test");
  fs.Var(std::make_unique<EnumFlag>(kTypes), "type", "");
  fs.Var(std::make_unique<SliceEnumFlag>(kTypes), "types", "");
  std::map<std::string, std::string> labels;
  fs.StringToStringVar(&labels, "labels", {}, "");
  std::vector<std::string> tags;
  fs.StringSliceVar(&tags, "tag", {}, "");
  std::vector<int64_t> sizes;
  fs.Int64SliceVar(&sizes, "sizes", {}, "");

  const std::string a56(56, 'a');
  const std::string a40(40, 'a');
  const std::string b50(50, 'b');
  const std::string b40(40, 'b');
  const std::string possible = "Possible values: unspecified|network_ssd|network_hdd";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--type", a56},
       "invalid argument \"" + a40 + "\"... for \"--type\" flag: unexpected flag value \"" + a40 +
           "\".... " + possible},
      // The item that failed shows as its own excerpt.
      {{"--types", "network_ssd," + b50},
       "invalid argument \"network_ssd," + std::string(28, 'b') +
           "\"... for \"--types\" flag: unexpected flag value \"" + b40 + "\".... " + possible},
      {{"--types", a56},
       "invalid argument \"" + a40 + "\"... for \"--types\" flag: unexpected flag value \"" + a40 +
           "\".... " + possible},
      {{"--labels", a56},
       "invalid argument \"" + a40 + "\"... for \"--labels\" flag: " + a40 +
           "... must be formatted as key=value"},
      {{"--labels", "k=1,x=2," + b50},
       "invalid argument \"k=1,x=2," + std::string(32, 'b') +
           "\"... for \"--labels\" flag: " + b40 + "... must be formatted as key=value"},
      {{"--tag", "a\"" + a56},
       "invalid argument \"a\\\"" + std::string(38, 'a') +
           "\"... for \"--tag\" flag: parse error on line 1, column 2: bare \" in non-quoted "
           "field"},
      {{"--sizes", a56},
       "invalid argument \"" + a40 + "\"... for \"--sizes\" flag: parsing \"" + a40 +
           "\"...: invalid syntax"},
      // Short values are shown whole, as they always were.
      {{"--type", "ssd"},
       "invalid argument \"ssd\" for \"--type\" flag: unexpected flag value \"ssd\". " + possible},
      {{"--labels", "k=1,x=2,bad"},
       "invalid argument \"k=1,x=2,bad\" for \"--labels\" flag: bad must be formatted as "
       "key=value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_THAT(fs.Parse(c.args), IsErrorWithMessage(c.error));
  }
}

}  // namespace
}  // namespace quorix::cli::flags
