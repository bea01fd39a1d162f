#include "base/yaml/document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_matchers.h"

namespace quorix::yaml {
namespace {

// A node in short: a plain scalar as it is ("~" for a null), a quoted one in quotes,
// collections in flow form.
std::string Shape(const Node& node) {
  switch (node.kind) {
    case Node::Kind::kScalar:
      if (node.IsNull()) return "~";
      return node.plain ? node.value : "'" + node.value + "'";
    case Node::Kind::kAlias:
      return "*" + node.value;
    case Node::Kind::kSequence: {
      std::string out = "[";
      for (size_t i = 0; i < node.items.size(); ++i) {
        out += (i > 0 ? ", " : "") + Shape(*node.items[i]);
      }
      return out + "]";
    }
    case Node::Kind::kMapping: {
      std::string out = "{";
      for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
        out += (i > 0 ? ", " : "") + Shape(*node.items[i]) + ": " + Shape(*node.items[i + 1]);
      }
      return out + "}";
    }
  }
  return "";
}

// Documents that YAML reads one way, read that way: anchors with colons, a flow sequence of
// a plain scalar that starts with "?", tabs as separation, empty keys, the flow forms.
TEST(DocumentTest, ReadsValidDocumentsAsYamlReadsThem) {
  const struct {
    std::string_view text;
    std::string_view shape;
  } cases[] = {
      {"key: &an:chor value\nother: *an:chor\n", "{key: value, other: value}"},
      {"[?x]\n", "[?x]"},
      {"[? x]\n", "[{x: ~}]"},
      {"a:\tb\nc:\t[d,\te]\n", "{a: b, c: [d, e]}"},
      {"-\ta\n-\t\"b\"\n", "[a, 'b']"},
      {"{: v}\n", "{~: v}"},
      {"? \n: v\n", "{~: v}"},
      {"[a: b, : c]\n", "[{a: b}, {~: c}]"},
      {"{a, b: c}\n", "{a: ~, b: c}"},
      {"[a, b, ]\n", "[a, b]"},
      {"{\"a\":b}\n", "{'a': b}"},
      {"{a: 1,\n b: [x,\n  y]}\n", "{a: 1, b: [x, y]}"},
      {"a: 'it''s'\nb: '''''@'\nc: 'x''''y'\n", "{a: 'it's', b: '''@', c: 'x''y'}"},
      {"a: 'one\n  two  \n\n  three '\n", "{a: 'one two\nthree '}"},
      {"a: \"x\\\"\\\"y\"\n", "{a: 'x\"\"y'}"},
      {"k: |\n  lit\nf: >-\n  a\n  b\n", "{k: 'lit\n', f: 'a b'}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto doc = Document::Parse(c.text);
    ASSERT_THAT(doc, IsOk());
    EXPECT_EQ(Shape(*doc->root()), c.shape);
  }
}

// Documents that YAML refuses, refused where the fault stands: a comment glued to a quoted
// scalar, continuation lines of a quoted scalar that are not indented, and the like.
TEST(DocumentTest, RefusesInvalidDocumentsWithTheirPlace) {
  const struct {
    std::string_view text;
    std::string_view error;  // the start of the message
  } cases[] = {
      {"endpoint: \"api.example.invalid\"# comment\n", "line 1, column 32: "},
      {"endpoint: 'api'# comment\n", "line 1, column 16: "},
      {"p:\n  endpoint: \"api.example\ninvalid\"\n", "line 2, column 13: "},
      {"a: b: c\n", "line 1, column 5: "},
      {"[a, b]]\n", "line 1, column 7: "},
      {"a: [b\n", "line 2, column 1: "},
      {"- a\nb: c\n", "line 2, column 1: "},
      {"a: \"\\q\"\n", "line 1, column 5: "},
      {"a:\n\tb: 1\n", "line 2, column 1: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(Document::Parse(c.text),
                IsErrorWithMessage(::testing::StartsWith(std::string(c.error))));
  }
}

// Nodes start where they are written: a quoted scalar at its quote, a node with properties
// at the first of them, a mapping of one flow pair at its key.
TEST(DocumentTest, NodesStartWhereTheyAreWritten) {
  auto doc = Document::Parse("a: 'x'\nb: \"y\"\nc: &n !!str z\nd: [k: v]\n");
  ASSERT_THAT(doc, IsOk());
  const Node& root = *doc->root();
  const auto at = [](const Node* node) { return std::pair(node->line, node->column); };
  EXPECT_EQ(at(root.items[1]), std::pair(1, 4));
  EXPECT_EQ(at(root.items[3]), std::pair(2, 4));
  EXPECT_EQ(at(root.items[5]), std::pair(3, 4));
  EXPECT_EQ(at(root.items[7]->items[0]), std::pair(4, 5));
}

TEST(DocumentTest, KeepsEachScalarAsWrittenWithItsPlaceAndStyle) {
  auto doc = Document::Parse("a: ~\nb: \"123\"\nc: !!str yes\n");
  ASSERT_THAT(doc, IsOk());
  const Node& root = *doc->root();
  ASSERT_EQ(root.kind, Node::Kind::kMapping);
  ASSERT_EQ(root.items.size(), 6u);
  EXPECT_EQ(root.items[1]->value, "~");
  EXPECT_TRUE(root.items[1]->plain);
  EXPECT_TRUE(root.items[1]->IsNull());
  EXPECT_EQ(root.items[3]->value, "123");
  EXPECT_FALSE(root.items[3]->plain);
  EXPECT_EQ(root.items[5]->tag, "tag:yaml.org,2002:str");
  EXPECT_FALSE(root.items[5]->IsNull());
  EXPECT_EQ(root.items[4]->line, 3);
  EXPECT_EQ(root.items[5]->column, 4);
}

TEST(DocumentTest, FindsTheFirstKeyOfAText) {
  auto doc = Document::Parse("~: a\n'k': 1\nk: 2\n[k]: 3\nnull: 4\n");
  ASSERT_THAT(doc, IsOk());
  const Node& root = *doc->root();
  ASSERT_NE(root.Find("k"), nullptr);
  EXPECT_EQ(root.Find("k")->value, "1");
  // A null key is no text: neither "~" nor "null" finds it.
  EXPECT_EQ(root.Find("~"), nullptr);
  EXPECT_EQ(root.Find("null"), nullptr);
  EXPECT_EQ(root.Find("x"), nullptr);
  EXPECT_EQ(root.items[1]->Find("k"), nullptr);
}

TEST(DocumentTest, AliasesReferToTheirAnchorOrStayAliases) {
  const std::string text = "a: &x [1]\nb: *x\n";
  auto resolved = Document::Parse(text);
  ASSERT_THAT(resolved, IsOk());
  EXPECT_EQ(resolved->root()->items[3], resolved->root()->items[1]);
  EXPECT_THAT(Document::Parse("b: *nowhere\n"),
              IsErrorWithMessage("line 1, column 4: unknown anchor \"nowhere\""));

  auto kept = Document::Parse(text, {.keep_aliases = true});
  ASSERT_THAT(kept, IsOk());
  const Node& alias = *kept->root()->items[3];
  EXPECT_EQ(alias.kind, Node::Kind::kAlias);
  EXPECT_EQ(alias.value, "x");
  EXPECT_EQ(alias.line, 2);
  // No anchor is looked up: an unknown one is no error.
  EXPECT_THAT(Document::Parse("b: *nowhere\n", {.keep_aliases = true}), IsOk());
}

// Every key and value after an anchor stays in its place, whichever node holds the
// anchor and whether aliases are resolved or kept.
TEST(DocumentTest, NodesAfterAnAnchorKeepTheirPlaces) {
  constexpr size_t kNone = ~size_t{0};
  const struct {
    std::string_view text;
    std::vector<std::string_view> scalars;  // the root's items: a scalar's text, "" for
                                            // the collection or the alias
    size_t anchored;                        // the item that holds the anchor
    size_t alias = kNone;                   // the item that names it
  } cases[] = {
      {"a: &x 1\nb: 2\nc: *x\n", {"a", "1", "b", "2", "c", ""}, 1, 5},
      {"a: &x 1\nb: 2\n", {"a", "1", "b", "2"}, 1},
      {"&x a: 1\nb: *x\n", {"a", "1", "b", ""}, 0, 3},
      {"a: &x [1]\nb: 2\nc: *x\n", {"a", "", "b", "2", "c", ""}, 1, 5},
      {"{a: &x 1, b: 2, c: *x}", {"a", "1", "b", "2", "c", ""}, 1, 5},
      {"- &x 1\n- 2\n- *x\n", {"1", "2", ""}, 0, 2},
  };
  for (const auto& c : cases) {
    for (const bool keep : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.text << (keep ? " (aliases kept)" : ""));
      auto doc = Document::Parse(c.text, {.keep_aliases = keep});
      ASSERT_THAT(doc, IsOk());
      const std::vector<const Node*>& items = doc->root()->items;
      ASSERT_EQ(items.size(), c.scalars.size());
      for (size_t i = 0; i < items.size(); ++i) {
        if (i == c.alias) {
          if (keep) {
            EXPECT_EQ(items[i]->kind, Node::Kind::kAlias);
            EXPECT_EQ(items[i]->value, "x");
          } else {
            EXPECT_EQ(items[i], items[c.anchored]);
          }
        } else if (!c.scalars[i].empty()) {
          EXPECT_EQ(items[i]->kind, Node::Kind::kScalar) << i;
          EXPECT_EQ(items[i]->value, c.scalars[i]) << i;
        } else {
          EXPECT_EQ(items[i]->kind, Node::Kind::kSequence) << i;
        }
      }
    }
  }
}

// The reader's own errors (a byte that is not UTF-8, a control character) name the line
// and the column of that byte and show it escaped.
TEST(DocumentTest, AByteTheReaderRefusesIsShownEscapedWhereItStands) {
  const struct {
    std::string_view text;
    std::string_view want;
  } cases[] = {
      {"metadata:\n  name: a\xff"
       "b\n",
       "line 2, column 10: invalid leading UTF-8 octet: \\xff"},
      {"a: 1\r\nb: \"x\xc3(\"\n", "line 2, column 6: invalid trailing UTF-8 octet: \\xc3("},
      {"a: 1\nb: 2\n\x01"
       "c: 3\n",
       "line 3, column 1: control characters are not allowed: \\x01"},
      {std::string_view("a: \"\x00\"\n", 7),
       "line 1, column 5: control characters are not allowed: \\x00"},
      {"a: 日本\x1b[2J\n", "line 1, column 6: control characters are not allowed: \\x1b"},
      {"a: b\xe2\x82", "line 1, column 5: incomplete UTF-8 octet sequence: \\xe2"},
      {"a: \xe2\x82\xe2\x82\xac",
       "line 1, column 4: invalid trailing UTF-8 octet: \\xe2\\x82\\xe2"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(Document::Parse(c.text), IsErrorWithMessage(std::string(c.want))) << c.text;
  }
}

TEST(DocumentTest, OnlyTheFirstDocumentIsReadWhenAsked) {
  EXPECT_THAT(Document::Parse("a: 1\n---\nb: 2\n"),
              IsErrorWithMessage("line 2, column 1: more than one document"));
  // The reading stops at the first document's end: nothing after it is read, not even a
  // second document that cannot be read.
  for (const char* text : {"a: 1\n---\nb: [\n", "a: 1\n...\n]\n", "a: 1\n...\n\t@\n"}) {
    auto doc = Document::Parse(text, {.first_only = true});
    ASSERT_THAT(doc, IsOk()) << text;
    EXPECT_EQ(doc->root()->items[0]->value, "a") << text;
  }
  EXPECT_THAT(Document::Parse("a: [1\n", {.first_only = true}),
              IsErrorWithMessage(::testing::StartsWith("line 2, column 1: ")));
  auto empty = Document::Parse("# only a comment\n", {.first_only = true});
  ASSERT_THAT(empty, IsOk());
  EXPECT_EQ(empty->root(), nullptr);
}

TEST(DocumentTest, RefusesCollectionsDeeperThanTheLimit) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_THAT(Document::Parse(nested(3), {.max_depth = 3}), IsOk());
  auto deep = Document::Parse(nested(4), {.max_depth = 3});
  EXPECT_THAT(deep, IsErrorWithMessage("line 1, column 4: nested deeper than 3 levels"));
  EXPECT_TRUE(deep.error().Is<TooDeepError>());
  EXPECT_THAT(Document::Parse(nested(kMaxDepth)), IsOk());
  EXPECT_THAT(Document::Parse(nested(kMaxDepth + 1)),
              IsErrorWithMessage(::testing::HasSubstr("nested deeper than 100 levels")));
  // Too deep before a fault further on: the depth is told, where it is passed.
  for (const std::string& text :
       {"a: {b: " + std::string(5, '[') + "}", "- " + std::string(5, '{') + "x: 'y']",
        std::string("# [[[[[[\n\"[[[[[[\": [[[[ \"]]]]\" ]]]]]]]")}) {
    SCOPED_TRACE(text);
    auto refused = Document::Parse(text, {.max_depth = 3});
    EXPECT_TRUE(!refused && refused.error().Is<TooDeepError>()) << refused.error().Message();
  }
  // Brackets in quotes and comments are no collections: the fault is the text's own.
  auto quoted = Document::Parse("a: \"[[[[[[\" # [[[[[[\nb: ]\n", {.max_depth = 3});
  ASSERT_FALSE(quoted);
  EXPECT_FALSE(quoted.error().Is<TooDeepError>()) << quoted.error().Message();
}

}  // namespace
}  // namespace quorix::yaml
