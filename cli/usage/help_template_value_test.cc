#include "cli/usage/help_template_value.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cli/core/command.h"

namespace quorix::cli::usage::template_syntax {
namespace {

TEST(HelpTemplateValueTest, TruthPrintAndTypeName) {
  Command cmd(Text("get"));
  CommandAnnotations none;
  CommandAnnotations some;
  some.Set("b", "2");
  some.Set("a", "1");
  struct Case {
    Val v;
    bool truth;
    const char* print;
    const char* type;
  };
  const Case cases[] = {
      {Val{}, false, "<no value>", "nil"},
      {Val{true}, true, "true", "bool"},
      {Val{int64_t{0}}, false, "0", "int"},
      {Val{2.5}, true, "2.5", "float64"},
      {Val{std::string()}, false, "", "string"},
      {Val{&cmd}, true, "get", "*Command"},
      {Val{static_cast<Command*>(nullptr)}, false, "<nil>", "*Command"},
      {Val{&none}, false, "map[]", "map[string]string"},
      {Val{&some}, true, "map[a:1 b:2]", "map[string]string"},
      {Val{CommandGroup{"g", "Group"}}, true, "{g Group}", "Group"},
      {MakeList({}), false, "[]", "[]interface {}"},
      {MakeList({Val{std::string("a")}, Val{int64_t{1}}}), true, "[a 1]", "[]interface {}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Truth(c.v), c.truth) << c.print;
    EXPECT_EQ(Print(c.v), c.print);
    EXPECT_EQ(TypeName(c.v), c.type) << c.print;
  }
}

TEST(HelpTemplateValueTest, ToAndFromTheRegisteredFunctionsValues) {
  Command cmd(Text("get"));
  const Val list = MakeList({Val{std::string("a")}, Val{&cmd}});
  const TemplateValue t = ToTemplate(list);
  ASSERT_TRUE(std::holds_alternative<TemplateValue::List>(t.variant()));
  const Val back = FromTemplate(t);
  ASSERT_NE(back.List(), nullptr);
  ASSERT_EQ(back.List()->size(), 2u);
  EXPECT_EQ(*(*back.List())[0].Str(), "a");
  EXPECT_EQ((*back.List())[1].Cmd(), &cmd);
  // A group or an annotation map has no form of the registered functions': nil.
  EXPECT_TRUE(ToTemplate(Val{CommandGroup{"g", "G"}}).IsEmpty());
  CommandAnnotations a;
  EXPECT_TRUE(ToTemplate(Val{&a}).IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::usage::template_syntax
