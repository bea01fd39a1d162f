#include "cli/usage/flag_usage.h"

#include <gtest/gtest.h>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/flags/enum_flag.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::usage {
namespace {

const flags::EnumValue kViews[] = {{1, "full", ""}, {0, "basic", ""}};

// The flags of the block example: a required id and an enum view.
class FlagUsageTest : public ::testing::Test {
 protected:
  FlagUsageTest() {
    fs_.StringVar(&id_, "id", "", "the ID of the item");
    (void)fs_.SetAnnotation("id", kRequiredFlag, {"true"});
    fs_.Var(std::make_unique<flags::EnumFlag>(kViews), "view", "the view");
  }
  FlagUsageLine Line(std::string_view name, const std::vector<FlagAlias>& aliases = {}) {
    return FlagUsageLineFromFlag(*fs_.Lookup(name), aliases);
  }

  flags::FlagSet fs_;
  std::string id_;
};

TEST_F(FlagUsageTest, BlockAlignsUsageAfterTheWidestFlag) {
  FlagsUsageBlock block;
  block.Lines = {Line("id"), Line("view")};
  EXPECT_EQ(block.PrintWithIdent(""),
            "  --id <value> (string) [required] The ID of the item.\n"
            "  --view <value> (string)          The view.\n"
            "                                   A value must be one of: \n"
            "                                    * basic\n"
            "                                    * full\n");
}

TEST_F(FlagUsageTest, LineFromFlag) {
  const FlagUsageLine view = Line("view");
  EXPECT_EQ(view.Type, "string");
  EXPECT_EQ(view.EnumValues, (std::vector<std::string>{"basic", "full"}));  // by number
  bool debug = false;
  flags::Flag& d = fs_.BoolVar(&debug, "debug", false, "enable debug logs");
  (void)d;
  PrintOptions o;
  o.WithTypeDefValue = true;
  o.WithType = true;
  EXPECT_EQ(Line("debug").PrintWithIdent(o), "--debug  (bool)");

  std::string profile;
  fs_.StringVar(&profile, {"profile", 'p'}, "", "profile to use");
  const std::vector<FlagAlias> aliases = {{"prof", "profile", false, false},
                                          {"secret", "profile", false, true}};
  PrintOptions names;
  EXPECT_EQ(Line("profile", aliases).PrintWithIdent(names), "-p, --profile, --prof");
  names.Idents.WithShort = true;
  EXPECT_EQ(Line("id").PrintWithIdent(names), "    --id");

  // Aliases that hide the name: the first in byte order is shown, the others follow.
  const std::vector<FlagAlias> hiding = {{"zz", "id", true, false}, {"aa", "id", true, false}};
  const FlagUsageLine hidden = Line("id", hiding);
  EXPECT_EQ(hidden.Name, "aa");
  EXPECT_EQ(hidden.Aliases, std::vector<std::string>{"zz"});

  // Tags: deprecated before required, from either annotation; "True" is not "true".
  (void)fs_.MarkDeprecated("id", "gone");
  EXPECT_EQ(Line("id").Tags, (std::vector<Tag>{"[deprecated]", "[required]"}));
  (void)fs_.SetAnnotation("view", kRequiredFlag, {"True"});
  EXPECT_TRUE(Line("view").Tags.empty());
}

TEST_F(FlagUsageTest, JsonValuedFlagsAndTypes) {
  std::vector<std::string> list;
  fs_.StringArrayVar(&list, "items", {}, "the items");
  (void)fs_.SetAnnotation("items", kJsonSchema, {R"({"type":"structure","children":{
      "n":{"name":"n","type":"int32","comments":["Count."]}}})"});
  (void)fs_.SetAnnotation("view", kJsonSchema, {R"({"type":"string"})"});
  EXPECT_EQ(Line("items").Type, "json array");
  EXPECT_EQ(Line("view").Type, "json");

  PrintOptions o;
  o.WithType = true;
  o.WithUsage = true;
  o.WithStructure = true;
  o.NewLineUsage = true;
  o.Idents.Usage = "      ";
  o.JSONOptions.UseRealValues = true;
  o.JSONOptions.Ident = 2;
  EXPECT_EQ(Line("items").PrintWithIdent(o),
            "--items (json array)\n"
            "       The items.\n"
            "      \n"  // an empty usage line keeps its prefix
            "       (structure)\n"
            "      \n"
            "         n -> (int32)\n"
            "           Count.\n"
            "      \n"
            "       (schema)\n"
            "      \n"
            "       {        \n"  // padded to the skeleton's comment column
            "         \"n\": 0 \n"
            "       }");

  struct TypeCase {
    const char* name;
    const char* placeholder;
    const char* type;
  };
  const TypeCase types[] = {
      {"bool", "", "bool"},
      {"duration", "<value>", "duration: 2h30m10s"},
      {"timestamp", "<value>", "timestamp: 1970-01-31T02:30:59Z"},
      {"stringToString", "<[key1=value1[,key2=value2...]]>", "string->string"},
      {"stringSlice", "<value1[,value2...]>", "string array"},
      {"int64Array", "<value1[,value2...]>", "int64 array"},
      {"Slice", "<value1[,value2...]>", " array"},
      {"Slic", "<value>", "Slic"},
      {"int32", "<value>", "int32"},
  };
  for (const TypeCase& t : types) {
    EXPECT_EQ(PrintType(t.name), std::make_pair(std::string(t.placeholder), std::string(t.type)))
        << t.name;
  }
}

TEST(FormatUsageTest, EndsWithOnePeriodAndStartsUpperCase) {
  EXPECT_EQ(FormatUsage(""), "");
  EXPECT_EQ(FormatUsage("set the name."), "Set the name.");
  EXPECT_EQ(FormatUsage("ends with a question?"), "Ends with a question?.");
  EXPECT_EQ(FormatUsage("List disks"), "List disks.");
  // A text that ends its last line, or ends in blanks, keeps the period on that line.
  EXPECT_EQ(FormatUsage("Load it:\n\n\tsource x\n"), "Load it:\n\n\tsource x.");
  EXPECT_EQ(FormatUsage("two lines.\nsecond \n\n"), "Two lines.\nsecond.");
  EXPECT_EQ(FormatUsage("\n \n"), "");
}

TEST(GenUsageTest, WrapsBetweenWordsUnderTheFirstLine) {
  struct Case {
    const char* name;
    const char* text;
    size_t offset;
    size_t padding;
    int wrap;
    const char* want;
  };
  const Case cases[] = {
      {"no wrap", "one two three\nfour", 4, 2, 0, "   one two three\n       four"},
      {"wrap", "one two three four", 4, 2, 12, "   one two\n       three\n       four"},
      {"long word stays whole", "abcdefghijklmnop x", 0, 0, 5, " abcdefghijklmnop\n x"},
      {"negative width: a word a line", "a b c", 0, 1, -5, "  a\n  b\n  c"},
      {"leading spaces kept", "  indented words here", 0, 2, 10,
       "     indented\n     words\n     here"},
      {"empty line keeps the prefix", "a\n\nb", 1, 1, 0, "  a\n  \n   b"},
      {"empty", "", 3, 3, 10, ""},
      // Columns, not bytes: "é" is two bytes and "数" three, each word four columns wide.
      {"accents fit by columns", "éééé éééé", 0, 0, 10, " éééé éééé"},
      {"wide characters take two columns", "数据 数据 数据", 0, 0, 10, " 数据 数据\n 数据"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GenUsage(c.text, c.offset, c.padding, c.wrap), c.want) << c.name;
  }
}

TEST_F(FlagUsageTest, NestedBlocksAndOneOfGroups) {
  FlagsUsageBlock spec;
  spec.Name = "spec";
  spec.Description = "The disk spec.\nSecond line.";
  spec.Lines = {Line("id")};
  FlagsUsageBlock source;
  source.Name = "source";
  source.IsOneOf = true;
  source.Tags = {"[required]"};
  FlagsUsageBlock a, b, empty;
  a.Lines = {Line("view")};
  b.Lines = {Line("id")};
  source.Blocks = {a, empty, b};
  spec.OneOfGroups = {source};
  EXPECT_EQ(spec.PrintWithIdent(""),
            // Nested blocks, then one-of groups, then the block's own lines; the heading's
            // description column follows the first group's usage column.
            "spec:                       The disk spec.\n"
            "                            Second line.\n"
            "  source one of [required]:\n"
            "    --view <value> (string) The view.\n"
            "                            A value must be one of: \n"
            "                             * basic\n"
            "                             * full\n"
            "  or:\n"
            "    --id <value> (string) [required] The ID of the item.\n"
            "  --id <value> (string) [required] The ID of the item.\n");
  FlagsUsageBlock only_empty;
  only_empty.Name = "choice";
  only_empty.Blocks = {empty, empty};
  FlagsUsageBlock holder;
  holder.OneOfGroups = {only_empty};
  EXPECT_EQ(holder.PrintWithIdent(""), "  choice:\n");
}

}  // namespace
}  // namespace quorix::cli::usage
