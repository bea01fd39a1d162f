#include "cli/flags/flag_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"

namespace quorix::cli::flags {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A set with the flag shapes that matter to parsing: booleans with shorthands (so they
// cluster), a string and an integer that need values, and a list.
class ParseTest : public ::testing::Test {
 protected:
  ParseTest() {
    fs_.BoolVar(&verbose_, {"verbose", 'v'}, false, "");
    fs_.BoolVar(&quiet_, {"quiet", 'q'}, false, "");
    fs_.StringVar(&name_, {"name", 'n'}, "", "");
    fs_.Int64Var(&count_, {"count", 'c'}, 1, "");
    fs_.StringSliceVar(&tags_, "tag", {}, "");
  }

  FlagSet fs_{"test"};
  bool verbose_ = false;
  bool quiet_ = false;
  std::string name_;
  int64_t count_ = 0;
  std::vector<std::string> tags_;
};

std::vector<std::string> Words(std::initializer_list<const char*> words) {
  return {words.begin(), words.end()};
}

TEST_F(ParseTest, Forms) {
  struct Case {
    std::vector<std::string> args;
    bool verbose, quiet;
    std::string name;
    int64_t count;
    std::vector<std::string> positional;
  };
  const Case cases[] = {
      {Words({}), false, false, "", 1, {}},
      {Words({"--name=x"}), false, false, "x", 1, {}},
      {Words({"--name", "x"}), false, false, "x", 1, {}},
      {Words({"--name="}), false, false, "", 1, {}},
      {Words({"--name=a=b"}), false, false, "a=b", 1, {}},
      {Words({"--name", "-v"}), false, false, "-v", 1, {}},  // a needed value is taken as is
      {Words({"--verbose"}), true, false, "", 1, {}},
      {Words({"--verbose=false"}), false, false, "", 1, {}},
      {Words({"--verbose=true", "arg"}), true, false, "", 1, {"arg"}},
      {Words({"--verbose", "false"}), true, false, "", 1, {"false"}},  // no separate value
      {Words({"-n", "x"}), false, false, "x", 1, {}},
      {Words({"-nx"}), false, false, "x", 1, {}},
      {Words({"-n=x"}), false, false, "x", 1, {}},
      {Words({"-vq"}), true, true, "", 1, {}},
      {Words({"-vqn", "x"}), true, true, "x", 1, {}},
      {Words({"-vqnx"}), true, true, "x", 1, {}},
      {Words({"-vn=x"}), true, false, "x", 1, {}},
      {Words({"-v=false"}), false, false, "", 1, {}},
      {Words({"-c", "0x10"}), false, false, "", 16, {}},
      {Words({"-c-5"}), false, false, "", -5, {}},
      {Words({"a", "--verbose", "b", "-n", "x", "c"}), true, false, "x", 1, {"a", "b", "c"}},
      {Words({"-", "-v"}), true, false, "", 1, {"-"}},
      {Words({""}), false, false, "", 1, {""}},
      {Words({"-v", "--", "-q", "--name", "x"}), true, false, "", 1, {"-q", "--name", "x"}},
      {Words({"--", "--"}), false, false, "", 1, {"--"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    FlagSet fs("t");
    bool verbose = false, quiet = false;
    std::string name;
    int64_t count = 0;
    fs.BoolVar(&verbose, {"verbose", 'v'}, false, "");
    fs.BoolVar(&quiet, {"quiet", 'q'}, false, "");
    fs.StringVar(&name, {"name", 'n'}, "", "");
    fs.Int64Var(&count, {"count", 'c'}, 1, "");
    ASSERT_THAT(fs.Parse(c.args), IsOk());
    EXPECT_EQ(verbose, c.verbose);
    EXPECT_EQ(quiet, c.quiet);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(count, c.count);
    EXPECT_THAT(fs.Args(), ElementsAreArray(c.positional));
  }
}

TEST_F(ParseTest, Errors) {
  const struct {
    std::vector<std::string> args;
    std::string_view error;
  } cases[] = {
      {Words({"--nope"}), "unknown flag: --nope"},
      {Words({"--nope=1"}), "unknown flag: --nope"},
      {Words({"-x"}), "unknown shorthand flag: 'x' in -x"},
      {Words({"-vxq"}), "unknown shorthand flag: 'x' in -xq"},
      {Words({"--name"}), "flag needs an argument: --name"},
      {Words({"-n"}), "flag needs an argument: 'n' in -n"},
      {Words({"-vn"}), "flag needs an argument: 'n' in -n"},
      {Words({"---name"}), "bad flag syntax: ---name"},
      {Words({"--=x"}), "bad flag syntax: --=x"},
      {Words({"--count=ten"}),
       "invalid argument \"ten\" for \"-c, --count\" flag: parsing \"ten\": invalid syntax"},
      {Words({"-cten"}),
       "invalid argument \"ten\" for \"-c, --count\" flag: parsing \"ten\": invalid syntax"},
      {Words({"--verbose=maybe"}),
       "invalid argument \"maybe\" for \"-v, --verbose\" flag: parsing \"maybe\": invalid "
       "syntax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_THAT(fs_.Parse(c.args), IsErrorWithMessage(std::string(c.error)));
  }
}

// Any flag's value and any positional argument that could not be passed on whole is refused
// before a value reads it; the error names the flag or the argument's place, never the text.
TEST_F(ParseTest, TextsThatCannotBePassedOnAreRefused) {
  using std::string_literals::operator""s;
  const struct {
    std::vector<std::string> args;
    std::string_view error;
  } cases[] = {
      {Words({"--name=disk-\xff"}),
       "invalid argument for \"-n, --name\" flag: the value is not valid UTF-8"},
      {Words({"-v", "-n", "\xc0\xaf"}),
       "invalid argument for \"-n, --name\" flag: the value is not valid UTF-8"},
      {Words({"-vn\xed\xa0\x80"}),
       "invalid argument for \"-n, --name\" flag: the value is not valid UTF-8"},
      {Words({"--tag", "a,b\xc3"}),
       "invalid argument for \"--tag\" flag: the value is not valid UTF-8"},
      {Words({"--count", "1\xff"}),
       "invalid argument for \"-c, --count\" flag: the value is not valid UTF-8"},
      {Words({"a", "--verbose", "b\x80"}),
       "invalid positional argument 2: the value is not valid UTF-8"},
      {Words({"a", "--", "--name", "\xff"}),
       "invalid positional argument 3: the value is not valid UTF-8"},
      {{"a"s, "b\0c"s}, "invalid positional argument 2: the value holds a NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    name_.clear();
    EXPECT_THAT(fs_.Parse(c.args), IsErrorWithMessage(std::string(c.error)));
    EXPECT_EQ(name_, "");
  }
  // A value set by the program (a secret read from a file) is judged the same way.
  EXPECT_THAT(fs_.Set("name", "a\0b"s),
              IsErrorWithMessage("invalid argument for \"-n, --name\" flag: the value holds a NUL "
                                 "byte"));
  EXPECT_FALSE(fs_.Changed("name"));
  // So are the words after the first positional argument of a set that stops there.
  fs_.SetInterspersed(false);
  EXPECT_THAT(fs_.Parse(Words({"cmd", "--name", "\xff"})),
              IsErrorWithMessage("invalid positional argument 3: the value is not valid UTF-8"));
  // UTF-8 beyond ASCII is taken as it is.
  fs_.SetInterspersed(true);
  ASSERT_THAT(fs_.Parse(Words({"--name", "диск-\xf0\x9f\x92\xbe", "é"})), IsOk());
  EXPECT_EQ(name_, "диск-\xf0\x9f\x92\xbe");
  EXPECT_THAT(fs_.Args(), ElementsAre("é"));
}

// A secret's flag names itself in the error but never repeats the value it was given.
TEST(FlagSetTest, ASecretsValueStaysOutOfTheError) {
  FlagSet fs("test");
  std::string plain;
  std::string secret;
  fs.BytesBase64Var(&plain, "data", "", "");
  fs.BytesBase64Var(&secret, "plaintext", "", "").SetSecret(true);
  EXPECT_THAT(fs.Parse(Words({"--data", "c2Vj!mV0"})),
              IsErrorWithMessage("invalid argument \"c2Vj!mV0\" for \"--data\" flag: illegal "
                                 "base64 data at input byte 4"));
  EXPECT_THAT(
      fs.Parse(Words({"--plaintext=c2Vj!mV0"})),
      IsErrorWithMessage(
          "invalid argument for \"--plaintext\" flag: illegal base64 data at input byte 4"));
  EXPECT_FALSE(fs.Lookup("plaintext")->Changed());
  EXPECT_THAT(fs.Set("plaintext", "c2Vj!mV0"),
              IsErrorWithMessage(::testing::Not(::testing::HasSubstr("c2Vj"))));
  // A value's error that repeats the value is left out with it.
  int64_t pin = 0;
  fs.Int64Var(&pin, "pin", 0, "").SetSecret(true);
  EXPECT_THAT(fs.Parse(Words({"--pin", "12x4"})),
              IsErrorWithMessage("invalid argument for \"--pin\" flag"));
}

// A pasted file or a long value shows in an error as the start of its first line only.
TEST_F(ParseTest, ErrorsShowLongOrManyLineWordsCut) {
  const std::string pem =
      "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END PRIVATE KEY-----\n";
  const std::string long_name(200, 'x');
  const std::string forty = std::string(40, 'y');
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{pem}, "bad flag syntax: -----BEGIN PRIVATE KEY-----..."},
      {{"--" + long_name + "=v"}, "unknown flag: --" + std::string(40, 'x') + "..."},
      {{"-vz" + long_name}, "unknown shorthand flag: 'z' in -z" + std::string(39, 'x') + "..."},
      {{"--count=12\n34"},
       "invalid argument \"12\"... for \"-c, --count\" flag: parsing \"12\"...: invalid syntax"},
      {{"--count", forty + "z"},
       "invalid argument \"" + forty + "\"... for \"-c, --count\" flag: parsing \"" + forty +
           "\"...: invalid syntax"},
      // Forty characters are still shown whole.
      {{"--count", forty},
       "invalid argument \"" + forty + "\" for \"-c, --count\" flag: parsing \"" + forty +
           "\": invalid syntax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_THAT(fs_.Parse(c.args), IsErrorWithMessage(c.error));
  }
}

// A word in the place of a secret that cannot be read as flags: the error names the place
// and shows nothing of the word; other places and readable flags are not touched.
TEST_F(ParseTest, AWordInASecretsPlaceIsNeverShown) {
  fs_.SetSecretPositional([](std::span<const std::string> before) -> std::string {
    return before.size() == 1 && before[0] == "private-key" ? "the value of \"private-key\"" : "";
  });
  const std::string pem = "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n";
  const std::string hidden =
      "the value of \"private-key\" begins with \"-\" and cannot be read as flags: give it "
      "after \"--\" (its text is not shown)";
  for (const std::string& word :
       {pem, std::string("-zz"), std::string("--zz"), std::string("--count=x")}) {
    SCOPED_TRACE(word);
    EXPECT_THAT(fs_.Parse(std::vector<std::string>{"private-key", word}),
                IsErrorWithMessage(hidden));
  }
  EXPECT_THAT(fs_.Parse(std::vector<std::string>{"-v", "private-key", "--", pem}), IsOk());
  EXPECT_THAT(fs_.Args(), ElementsAre("private-key", pem));
  EXPECT_THAT(fs_.Parse(Words({"private-key", "-v", "x"})), IsOk());
  EXPECT_THAT(fs_.Parse(Words({"parent-id", "-zz"})),
              IsErrorWithMessage("unknown shorthand flag: 'z' in -zz"));
  EXPECT_THAT(fs_.Parse(Words({"private-key", "--help"})), IsErrorKind<HelpRequested>());
}

// An error names a flag by the name help shows for it, whatever name was typed.
TEST(FlagSetTest, ErrorsNameAFlagAsHelpShowsIt) {
  FlagSet fs("test");
  int64_t n = 0;
  fs.Int64Var(&n, "params-log-limit", 0, "").SetShownName("limit");
  fs.SetNormalizeFunc([](std::string_view name) {
    return name == "limit" ? std::string("params-log-limit") : std::string(name);
  });
  for (const char* typed : {"--limit", "--params-log-limit"}) {
    SCOPED_TRACE(typed);
    EXPECT_THAT(fs.Parse(std::vector<std::string>{std::string(typed) + "=x"}),
                IsErrorWithMessage("invalid argument \"x\" for \"--limit\" flag: parsing \"x\": "
                                   "invalid syntax"));
    EXPECT_THAT(fs.Parse(Words({typed})), IsErrorWithMessage("flag needs an argument: --limit"));
  }
  EXPECT_EQ(fs.Lookup("limit")->Name(), "params-log-limit");
}

TEST_F(ParseTest, HelpIsReportedWhenNotDefined) {
  EXPECT_THAT(fs_.Parse(Words({"--help"})), IsErrorKind<HelpRequested>());
  EXPECT_THAT(fs_.Parse(Words({"-vh"})), IsErrorKind<HelpRequested>());
  bool help = false;
  fs_.BoolVar(&help, {"help", 'h'}, false, "");
  EXPECT_THAT(fs_.Parse(Words({"-h"})), IsOk());
  EXPECT_TRUE(help);
}

TEST_F(ParseTest, RepeatedListAccumulatesAndMarksChanged) {
  ASSERT_THAT(fs_.Parse(Words({"--tag", "a,b", "--tag=c"})), IsOk());
  EXPECT_THAT(tags_, ElementsAre("a", "b", "c"));
  EXPECT_TRUE(fs_.Changed("tag"));
  EXPECT_FALSE(fs_.Changed("name"));
  EXPECT_FALSE(fs_.Changed("missing"));
}

TEST_F(ParseTest, ChangedEvenWhenGivenTheDefault) {
  ASSERT_THAT(fs_.Parse(Words({"--count=1", "--name="})), IsOk());
  EXPECT_TRUE(fs_.Changed("count"));
  EXPECT_TRUE(fs_.Changed("name"));
  std::vector<std::string> changed;
  fs_.Visit([&](const Flag& f) { changed.emplace_back(f.Name()); });
  EXPECT_THAT(changed, ElementsAre("count", "name"));
}

TEST_F(ParseTest, ArgsLenAtDash) {
  ASSERT_THAT(fs_.Parse(Words({"a", "-v", "b", "--", "c"})), IsOk());
  EXPECT_EQ(fs_.ArgsLenAtDash(), 2);
  EXPECT_THAT(fs_.Args(), ElementsAre("a", "b", "c"));
  ASSERT_THAT(fs_.Parse(Words({"a"})), IsOk());
  EXPECT_EQ(fs_.ArgsLenAtDash(), -1);
}

TEST_F(ParseTest, NotInterspersedStopsAtFirstPositional) {
  fs_.SetInterspersed(false);
  ASSERT_THAT(fs_.Parse(Words({"-v", "cmd", "-q", "--name", "x"})), IsOk());
  EXPECT_TRUE(verbose_);
  EXPECT_FALSE(quiet_);
  EXPECT_THAT(fs_.Args(), ElementsAre("cmd", "-q", "--name", "x"));
}

TEST_F(ParseTest, UnknownFlagsCanBeAllowed) {
  fs_.SetAllowUnknownFlags(true);
  ASSERT_THAT(fs_.Parse(Words({"--nope", "value", "-v", "--other=1", "-x", "pos", "-y=2", "end"})),
              IsOk());
  EXPECT_TRUE(verbose_);
  // The word after an unknown flag without "=" is taken as its value.
  EXPECT_THAT(fs_.Args(), ElementsAre("end"));
}

TEST(FlagSetTest, ProgrammaticSetMarksChanged) {
  FlagSet fs;
  std::string id;
  fs.StringVar(&id, "id", "", "");
  ASSERT_THAT(fs.Set("id", "abc"), IsOk());
  EXPECT_EQ(id, "abc");
  EXPECT_TRUE(fs.Changed("id"));
  EXPECT_THAT(fs.Set("nope", "x"), IsErrorWithMessage("no such flag -nope"));
}

TEST(FlagSetTest, AddFlagSetSharesFlagsAndFirstDefinitionWins) {
  FlagSet request("request"), command("command");
  std::string a, b, local_b;
  request.StringVar(&a, "a", "", "request a");
  request.StringVar(&b, "b", "", "request b");
  command.StringVar(&local_b, "b", "", "command b");
  command.AddFlagSet(request);
  ASSERT_EQ(command.Size(), 2u);
  EXPECT_EQ(command.Lookup("b")->Usage(), "command b");
  EXPECT_EQ(command.Lookup("a"), request.Lookup("a"));  // the same object
  std::vector<std::string> args = {"--a=1", "--b=2"};
  ASSERT_THAT(command.Parse(args), IsOk());
  EXPECT_TRUE(request.Changed("a"));   // seen through the other set
  EXPECT_FALSE(request.Changed("b"));  // the command's own "b" was set
  EXPECT_EQ(local_b, "2");
}

TEST(FlagSetTest, VisitOrder) {
  FlagSet fs;
  std::string s;
  fs.StringVar(&s, "zeta", "", "");
  fs.StringVar(&s, "alpha", "", "");
  fs.StringVar(&s, "mid", "", "");
  const auto names = [&] {
    std::vector<std::string> out;
    fs.VisitAll([&](const Flag& f) { out.emplace_back(f.Name()); });
    return out;
  };
  EXPECT_THAT(names(), ElementsAre("alpha", "mid", "zeta"));
  fs.SetSortFlags(false);
  EXPECT_THAT(names(), ElementsAre("zeta", "alpha", "mid"));
  fs.StringVar(&s, "beta", "", "");
  EXPECT_THAT(names(), ElementsAre("zeta", "alpha", "mid", "beta"));
}

TEST(FlagSetTest, NormaliserAppliesToDefinedAndGivenNames) {
  FlagSet fs;
  std::string price;
  fs.StringVar(&price, "max-price-v1", "", "");
  // An alias name of the kind generated commands install: "v-1" for "v1", "_" for "-".
  fs.SetNormalizeFunc([](std::string_view name) {
    std::string out(name);
    for (char& c : out) {
      if (c == '_') c = '-';
    }
    if (const size_t at = out.find("v-1"); at != std::string::npos) out.replace(at, 3, "v1");
    return out;
  });
  EXPECT_EQ(fs.Lookup("max_price_v1")->Name(), "max-price-v1");
  std::vector<std::string> args = {"--max-price-v-1=5"};
  ASSERT_THAT(fs.Parse(args), IsOk());
  EXPECT_EQ(price, "5");
  EXPECT_TRUE(fs.Changed("max-price-v1"));
}

TEST(FlagSetTest, LargeSetsFindEveryFlag) {
  FlagSet fs;
  std::vector<std::string> names;
  std::vector<int64_t> values(100);
  for (int i = 0; i < 100; ++i) names.push_back("flag-" + std::to_string(i));
  for (int i = 0; i < 100; ++i) fs.Int64Var(&values[i], names[i], i, "");
  for (int i = 0; i < 100; ++i) ASSERT_NE(fs.Lookup(names[i]), nullptr) << i;
  EXPECT_EQ(fs.Lookup("flag-100"), nullptr);
  std::vector<std::string> args = {"--flag-99=7", "--flag-0", "3"};
  ASSERT_THAT(fs.Parse(args), IsOk());
  EXPECT_EQ(values[99], 7);
  EXPECT_EQ(values[0], 3);
}

TEST(FlagSetTest, DeprecationNotes) {
  FlagSet fs;
  std::ostringstream out;
  fs.SetOutput(&out);
  bool old = false;
  std::string name;
  fs.BoolVar(&old, "old", false, "");
  fs.StringVar(&name, {"name", 'N'}, "", "");
  ASSERT_THAT(fs.MarkDeprecated("old", "use --new instead"), IsOk());
  ASSERT_THAT(fs.MarkShorthandDeprecated("name", "use --name instead"), IsOk());
  EXPECT_TRUE(fs.Lookup("old")->Hidden());
  EXPECT_THAT(fs.MarkDeprecated("old", ""),
              IsErrorWithMessage(::testing::HasSubstr("must be set")));
  EXPECT_THAT(fs.MarkHidden("nope"), IsErrorWithMessage("flag \"nope\" does not exist"));
  std::vector<std::string> args = {"--old", "-N", "x", "--name", "y"};
  ASSERT_THAT(fs.Parse(args), IsOk());
  EXPECT_EQ(out.str(),
            "Flag --old has been deprecated, use --new instead\n"
            "Flag shorthand -N has been deprecated, use --name instead\n");
  // Errors name the flag without its deprecated shorthand.
  int64_t n;
  fs.Int64Var(&n, {"num", 'u'}, 0, "");
  ASSERT_THAT(fs.MarkShorthandDeprecated("num", "gone"), IsOk());
  EXPECT_THAT(fs.Set("num", "x"), IsErrorWithMessage(::testing::HasSubstr("for \"--num\" flag")));
}

TEST(FlagSetTest, Annotations) {
  FlagSet fs;
  std::string s;
  Flag& f = fs.StringVar(&s, "parent-id", "", "");
  EXPECT_EQ(f.Annotation("field_mask"), nullptr);
  EXPECT_TRUE(f.Annotations().empty());
  ASSERT_THAT(fs.SetAnnotation("parent-id", "field_mask", {"metadata.parent_id"}), IsOk());
  ASSERT_NE(f.Annotation("field_mask"), nullptr);
  EXPECT_THAT(*f.Annotation("field_mask"), ElementsAre("metadata.parent_id"));
  f.SetAnnotation("field_mask", {});  // present but empty
  ASSERT_NE(f.Annotation("field_mask"), nullptr);
  EXPECT_THAT(*f.Annotation("field_mask"), IsEmpty());
  f.RemoveAnnotation("field_mask");
  EXPECT_EQ(f.Annotation("field_mask"), nullptr);
  EXPECT_THAT(fs.SetAnnotation("nope", "k", {}), IsErrorWithMessage("no such flag -nope"));
}

TEST(FlagSetTest, TypedReads) {
  FlagSet fs;
  bool b;
  std::string s;
  int32_t i;
  uint64_t u;
  std::vector<std::string> v;
  std::chrono::nanoseconds d;
  fs.BoolVar(&b, "b", true, "");
  fs.StringVar(&s, "s", "text", "");
  fs.Int32Var(&i, "i", -4, "");
  fs.Uint64Var(&u, "u", 9, "");
  fs.StringSliceVar(&v, "v", {"x", "y"}, "");
  fs.DurationVar(&d, "d", std::chrono::seconds(20), "");
  EXPECT_EQ(*fs.GetBool("b"), true);
  EXPECT_EQ(*fs.GetString("s"), "text");
  EXPECT_EQ(*fs.GetInt64("i"), -4);
  EXPECT_EQ(*fs.GetUint64("u"), 9u);
  EXPECT_THAT(*fs.GetStringSlice("v"), ElementsAre("x", "y"));
  EXPECT_EQ(*fs.GetDuration("d"), std::chrono::seconds(20));
  EXPECT_THAT(fs.GetBool("nope"), IsErrorWithMessage("flag accessed but not defined: nope"));
  EXPECT_THAT(fs.GetBool("s"),
              IsErrorWithMessage("trying to get bool value of flag of type string"));
}

TEST(FlagSetTest, Usages) {
  FlagSet fs;
  bool b;
  std::string s, file, hidden;
  int64_t n;
  std::vector<std::string> tags;
  std::chrono::nanoseconds d;
  fs.BoolVar(&b, {"debug", 'd'}, false, "Enable debug logs.");
  fs.StringVar(&s, "format", "yaml", "Output format.");
  fs.StringVar(&file, {"file", 'f'}, "", "Read the `path` given.");
  fs.Int64Var(&n, "retries", 3, "Attempts.\nSecond line.");
  fs.StringSliceVar(&tags, "tag", {}, "Tags.");
  fs.DurationVar(&d, "timeout", std::chrono::seconds(60), "Time-out.");
  fs.StringVar(&hidden, "secret", "", "Never shown.");
  ASSERT_THAT(fs.MarkHidden("secret"), IsOk());
  Flag& color = fs.StringVar(&s, "color", "", "Colour.");
  color.SetNoOptDefVal("always");
  EXPECT_EQ(fs.FlagUsages(),
            "      --color string[=\"always\"]   Colour.\n"
            "  -d, --debug                     Enable debug logs.\n"
            "  -f, --file path                 Read the path given.\n"
            "      --format string             Output format. (default \"yaml\")\n"
            "      --retries int               Attempts.\n"
            "                                  Second line. (default 3)\n"
            "      --tag strings               Tags.\n"
            "      --timeout duration          Time-out. (default 1m0s)\n");
}

using FlagSetDeathTest = ::testing::Test;

TEST(FlagSetDeathTest, RedefinitionStopsTheProgram) {
  EXPECT_EXIT(
      {
        FlagSet fs("get");
        std::string a;
        fs.StringVar(&a, "name", "", "");
        fs.StringVar(&a, "name", "", "");
      },
      ::testing::ExitedWithCode(2), "get flag redefined: name");
  EXPECT_EXIT(
      {
        FlagSet fs("get");
        std::string a;
        fs.StringVar(&a, {"name", 'n'}, "", "");
        fs.StringVar(&a, {"number", 'n'}, "", "");
      },
      ::testing::ExitedWithCode(2), "unable to redefine \"n\" shorthand in \"get\" flagset");
}

}  // namespace
}  // namespace quorix::cli::flags
