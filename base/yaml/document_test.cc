#include "base/yaml/document.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"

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
      {"\xef\xbb\xbf"
       "a: b\n",
       "{a: b}"},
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
      {"a: [b\n", "line 1, column 4: "},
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

// A fault the parser names by what it made of the text is told as what is wrong, where
// the user looks for it: a quote left open at the quote, whatever follows it; a block
// scalar's line indented otherwise than its text must be, at that line.
TEST(DocumentTest, FaultsAreToldAsWhatIsWrongWhereItIs) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"default: \"abc\n", "line 1, column 10: double-quoted scalar without closing quote"},
      {"default: \"abc\nprofiles:\n  a: 1\n",
       "line 1, column 10: double-quoted scalar without closing quote before line 2, which is "
       "not indented under its key"},
      {"a:\n  x: \"abc\n   def\n\nb: 1\n",
       "line 2, column 6: double-quoted scalar without closing quote before line 5, which is "
       "not indented under its key"},
      {"- x: 'abc\n  y: 1\n",
       "line 1, column 6: single-quoted scalar without closing quote before line 2, which is "
       "not indented under its key"},
      {"a: 'abc\n", "line 1, column 4: single-quoted scalar without closing quote"},
      {"a: [ \"abc\n", "line 1, column 6: double-quoted scalar without closing quote"},
      // A block scalar's line of spaces only before its first line of text, indented
      // deeper, at its first space too many.
      {"a: b\nkey: |\n   \n  text\n",
       "line 3, column 3: block scalar's line of spaces only indented 3 spaces, deeper than "
       "the 2 of its first line of text (line 4)"},
      {"p:\n  key: >-\n\n     \n   text\n",
       "line 4, column 4: block scalar's line of spaces only indented 5 spaces, deeper than "
       "the 3 of its first line of text (line 5)"},
      {"k: |\r\n   \r\n  a\r\n",
       "line 2, column 3: block scalar's line of spaces only indented 3 spaces, deeper than "
       "the 2 of its first line of text (line 3)"},
      // Its first line of text indented less than its indentation indicator asks, at that
      // line: counted from its key, a sequence's "-", or the top.
      {"metadata:\n  name: |3\n    a\n",
       "line 3, column 5: block scalar's first line of text indented 4 spaces, less than the 5 "
       "that the indentation indicator of line 2 asks for"},
      {"profiles:\n    a:\n        endpoint: |4\n          a\n",
       "line 4, column 11: block scalar's first line of text indented 10 spaces, less than the "
       "12 that the indentation indicator of line 3 asks for"},
      {"k: |2\n\n   \n a\n",
       "line 4, column 2: block scalar's first line of text indented 1 space, less than the 2 "
       "that the indentation indicator of line 1 asks for"},
      {"k: |-2 # c\n a\n",
       "line 2, column 2: block scalar's first line of text indented 1 space, less than the 2 "
       "that the indentation indicator of line 1 asks for"},
      {"k:\n  |2\n a\n",
       "line 3, column 2: block scalar's first line of text indented 1 space, less than the 2 "
       "that the indentation indicator of line 2 asks for"},
      {"k:\n  - |2\n   a\n",
       "line 3, column 4: block scalar's first line of text indented 3 spaces, less than the 4 "
       "that the indentation indicator of line 2 asks for"},
      {"- k: !!str >2\n   a\n",
       "line 2, column 4: block scalar's first line of text indented 3 spaces, less than the 4 "
       "that the indentation indicator of line 1 asks for"},
      {"--- |2\n a\n",
       "line 2, column 2: block scalar's first line of text indented 1 space, less than the 2 "
       "that the indentation indicator of line 1 asks for"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(Document::Parse(c.text), IsErrorWithMessage(std::string(c.error)));
  }
}

// A fault is told at itself, and what is never closed where it opens: a byte order mark
// past the stream's start (which would join a key), a tab as indentation (which the parser
// names a character later, or as the key it made go on over the lines), a flow collection
// left open (which the parser tells at the text's end).
TEST(DocumentTest, FaultsAreToldAtThemselvesAndWhatIsNeverClosedWhereItOpens) {
  constexpr std::string_view kBom = "a byte order mark is allowed only at the start of the stream";
  constexpr std::string_view kTab = "tab character may not be used as indentation";
  constexpr std::string_view kSequence = "flow sequence without a closing bracket";
  constexpr std::string_view kMapping = "flow mapping without a closing brace";
  const struct {
    std::string text;
    int line;
    int column;
    std::string_view problem;
  } cases[] = {
      {"p:\n  a:\n    endpoint: x\n\xef\xbb\xbf    parent-id: y\n", 4, 1, kBom},
      {"p:\n  a:\n    endpoint: x\n    \xef\xbb\xbfparent-id: y\n", 4, 5, kBom},
      {"a: \"x\xef\xbb\xbfy\"\n", 1, 6, kBom},
      {"\xef\xbb\xbf\xef\xbb\xbf"
       "a: b\n",
       1, 2, kBom},
      {"p:\n  a:\n    endpoint: x\n\tparent-id: y\n", 4, 1, kTab},
      {"p:\n  a:\n    endpoint: x\n    \tparent-id: y\n", 4, 5, kTab},
      {"p:\n  a:\n    endpoint: x\n\n    \tparent-id: y\n", 5, 5, kTab},
      {"p:\n    \tq: r\n", 2, 5, kTab},
      {"a:\n  b: x\n \t c: y\n", 3, 2, kTab},
      {"a:\n  b:\n  - x\n\t- y\n", 4, 1, kTab},
      {"a: 1\n\tb: 2\n", 2, 1, kTab},
      {"- a: x\n  \tb: y\n", 2, 3, kTab},
      {"a: |\n  x\n\ty\n", 3, 1, kTab},
      {"a: [b\n", 1, 4, kSequence},
      {"p:\n  a:\n    endpoint: [a, b\n    parent-id: y\n", 3, 15, kSequence},
      {"a: [b, {c: d}\n", 1, 4, kSequence},
      {"a: &x !t [b\n", 1, 10, kSequence},
      {"a: [\"x]\", 'y]' # ]\n", 1, 4, kSequence},
      {"a: ['x'']', \"\\\"]\"\n", 1, 4, kSequence},
      {"a:\n  - [x, [y]\n  - z\n", 2, 5, kSequence},
      {"[a: b, c\n", 1, 1, kSequence},
      {"a: {x: 1\nb: 3\n", 1, 4, kMapping},
      {"a: [b, {c: d\n", 1, 8, kMapping},
      // Faults of their own where nothing is left open, and a key over several lines
      // indented by spaces, stay as the parser tells them.
      {"{x: 1 y: 2}\n", 1, 8, "missing comma in flow mapping"},
      {"a: [ \"abc\n", 1, 6, "double-quoted scalar without closing quote"},
      {"a: x\n  y: 1\n\tb: 2\n", 1, 4, "invalid multiline plain key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(
        Document::Parse(c.text),
        IsErrorWithMessage(fmt::format("line {}, column {}: {}", c.line, c.column, c.problem)));
  }
  // A mark after the first document, which a reader of only that one never reads.
  EXPECT_THAT(Document::Parse("a: 1\n---\n\xef\xbb\xbf"
                              "b: 2\n",
                              {.first_only = true}),
              IsOk());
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
  // An empty key stands at its indicator, past comments; an empty value at its key's colon.
  auto empty = Document::Parse("a: 1 # c\n# d\n: 2\n? \n: 3\n{x: 1, : 4}: 5\nb:\n");
  ASSERT_THAT(empty, IsOk());
  const Node& keys = *empty->root();
  ASSERT_EQ(keys.items.size(), 10u);
  EXPECT_EQ(at(keys.items[2]), std::pair(3, 1));
  EXPECT_EQ(at(keys.items[4]), std::pair(4, 1));
  EXPECT_EQ(at(keys.items[6]->items[2]), std::pair(6, 8));
  EXPECT_EQ(at(keys.items[9]), std::pair(7, 2));
  // A block scalar at its indicator, not at the line after its header (a key quoted with
  // " | " and a comment in it, a header at the end of the text, empty lines first, a line of
  // its own, a sequence's entry, line breaks of CR LF).
  auto blocks = Document::Parse(
      "\"k | #\": |2 # c\n   x\nf: >-\n\n\n  y\ng:\n  |\n  z\nh:\n- - |\r\n    w\r\ni: |");
  ASSERT_THAT(blocks, IsOk());
  const Node& block = *blocks->root();
  EXPECT_EQ(at(block.items[1]), std::pair(1, 10));
  EXPECT_EQ(at(block.items[3]), std::pair(3, 4));
  EXPECT_EQ(at(block.items[5]), std::pair(8, 3));
  EXPECT_EQ(at(block.items[7]->items[0]->items[0]), std::pair(11, 5));
  EXPECT_EQ(at(block.items[9]), std::pair(13, 4));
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
  // A flow collection left open is told where it opens, the next document's brackets
  // not its own.
  for (const char* text : {"a: [1\n", "a: [1\n---\nb: ]\n"}) {
    EXPECT_THAT(Document::Parse(text, {.first_only = true}),
                IsErrorWithMessage("line 1, column 4: flow sequence without a closing bracket"))
        << text;
  }
  auto empty = Document::Parse("# only a comment\n", {.first_only = true});
  ASSERT_THAT(empty, IsOk());
  EXPECT_EQ(empty->root(), nullptr);
}

// A byte a stream may not hold never reaches the parser, which loops for good on some of
// them in a directive: in the first document, or before a "---" or "..." ends it, it is
// refused where it stands, whatever comes before; after that end it is no fault of the
// part read.
TEST(DocumentTest, ABadByteIsRefusedBeforeTheParserSeesIt) {
  const struct {
    std::string_view text;
    std::string_view error;  // empty: read, its root a mapping
  } cases[] = {
      {"%Ntry: mpain.p\216\ne: x\n", "line 1, column 15: invalid leading UTF-8 octet: \\x8e"},
      {"name: x\n%Y \216\n", "line 2, column 4: invalid leading UTF-8 octet: \\x8e"},
      {"%YAML 1.2\n%TAG ! \216\n---\na: 1\n",
       "line 2, column 8: invalid leading UTF-8 octet: \\x8e"},
      {"a: 1\nb: 2\n# \x01\n", "line 3, column 3: control characters are not allowed: \\x01"},
      {"a: [1,\n  2\xff]\n", "line 2, column 4: invalid leading UTF-8 octet: \\xff"},
      {"\xff", "line 1, column 1: invalid leading UTF-8 octet: \\xff"},
      {"a: 1\n...\n%Y \216\n", ""},
      {"a: 1\n---\nb: \216\n", ""},
      {"a: 1\n--- \216\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto first = Document::Parse(c.text, {.first_only = true, .keep_aliases = true});
    if (c.error.empty()) {
      ASSERT_THAT(first, IsOk());
      EXPECT_EQ(first->root()->items[0]->value, "a");
    } else {
      EXPECT_THAT(first, IsErrorWithMessage(std::string(c.error)));
    }
    // A whole stream is refused for a fault in any document, where it stands.
    EXPECT_THAT(Document::Parse(c.text),
                IsErrorWithMessage(c.error.empty()
                                       ? ::testing::Matcher<std::string>(::testing::ContainsRegex(
                                             "^line [0-9]+, column [0-9]+: "))
                                       : ::testing::Matcher<std::string>(std::string(c.error))));
  }
}

// A key on its value's line is read up to 1,024 characters, whatever their width in bytes:
// one more is refused at the key, plain or quoted (the quotes count); an explicit key has
// no bound.
TEST(DocumentTest, AKeyOnItsValuesLineHoldsAtMost1024Characters) {
  const auto repeat = [](std::string_view c, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += c;
    return out;
  };
  const std::string refused =
      "line 2, column 3: a key on its value's line longer than 1024 characters";
  const struct {
    std::string name;
    std::string key;
    bool taken;
  } cases[] = {
      {"ASCII", repeat("k", 1024), true},
      {"ASCII, one more", repeat("k", 1025), false},
      {"two bytes each", repeat("\xc3\xa9", 1024), true},
      {"two bytes each, one more", repeat("\xc3\xa9", 1025), false},
      {"three bytes each", repeat("\xe6\x97\xa5", 1024), true},
      {"four bytes each, one more", repeat("\xf0\x9f\x98\x80", 1025), false},
      {"mixed widths", repeat("a\xc3\xa9", 512), true},
      {"quoted, two bytes each", "\"" + repeat("\xc3\xa9", 1022) + "\"", true},
      {"quoted, two bytes each, one more", "\"" + repeat("\xc3\xa9", 1023) + "\"", false},
      {"single-quoted, one more", "'" + repeat("\xc3\xa9", 1023) + "'", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Document::Parse("p:\n  " + c.key + ": 1\n");
    if (c.taken) {
      ASSERT_THAT(doc, IsOk());
      EXPECT_EQ(doc->root()->items[1]->items[1]->value, "1");
    } else {
      EXPECT_THAT(doc, IsErrorWithMessage(refused));
    }
    EXPECT_THAT(Document::Parse("p:\n  ? " + c.key + "\n  : 1\n"), IsOk());
  }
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
  // Brackets in quotes, comments, block scalars and the lines that go on with a plain
  // scalar are no collections: the fault is the text's own, where it stands.
  const std::string brackets(6, '[');
  const struct {
    std::string text;
    std::string error;
  } texts[] = {
      {"a: \"[[[[[[\" # [[[[[[\nb: ]\n", "line 2, column 4: "},
      {"p:\n  key: |\n    " + brackets + "\n\n    x\n  k: ]\n", "line 6, column 6: "},
      {"- >\n " + brackets + "\n- ]\n", "line 3, column 3: "},
      {"a: text\n  " + brackets + "\n  more\nb: ]\n", "line 4, column 4: "},
      {"- text\n  " + brackets + "\n- ]\n", "line 3, column 3: "},
      {"key:\n  # " + brackets + "\n  'a': ]\n", "line 3, column 8: "},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    auto refused = Document::Parse(t.text, {.max_depth = 3});
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().Is<TooDeepError>());
    EXPECT_THAT(refused.error().Message(), ::testing::StartsWith(t.error));
  }
  // Flow collections count on from the block ones they stand in, with or without a fault
  // after them: at the limit the text is read (or its own fault told), one more is refused
  // at the bracket that passes the limit.
  const struct {
    std::string text;
    std::string error;  // empty: read
  } bounds[] = {
      {"a:\n  b: {c: [[x]]}\n", ""},
      {"a:\n  b: {c: [[x]]}\n  ]\n", "line 3, column 3: "},
      {"a:\n  b: {c: [[[x]]]}\n", "line 2, column 12: nested deeper than 5 levels"},
      {"a:\n  b: {c: [[[x]]]}\n  ]\n", "line 2, column 12: nested deeper than 5 levels"},
      // The parser reads these to their end before it tells of their start.
      {"- - [[[x]]]\n]\n", "line 2, column 1: "},
      {"- - [[[[x]]]]\n]\n", "line 1, column 8: nested deeper than 5 levels"},
      {"- - - - [x]\n", ""},
      {"- - - - [x]\n]\n", "line 2, column 1: "},
      {"- - - - [[x]]\n]\n", "line 1, column 10: nested deeper than 5 levels"},
      {"- - {a: [[x], [y]]}\n- [[[[[z]]]]]\n- ]\n",
       "line 2, column 7: nested deeper than 5 levels"},
  };
  for (const auto& b : bounds) {
    SCOPED_TRACE(b.text);
    auto doc = Document::Parse(b.text, {.max_depth = 5});
    if (b.error.empty()) {
      EXPECT_THAT(doc, IsOk());
      continue;
    }
    EXPECT_THAT(doc, IsErrorWithMessage(::testing::StartsWith(b.error)));
    EXPECT_EQ(!doc && doc.error().Is<TooDeepError>(),
              b.error.find("nested deeper") != std::string::npos);
  }
  // After a block scalar or a plain one, a collection too deep is found again.
  for (const std::string& text :
       {"a: |\n  x\nb: " + brackets + "\n", "a: x\n  y\nb:\n  " + brackets + "\n",
        "a: x\nb: " + brackets + "\n", "--- " + brackets + "\n"}) {
    SCOPED_TRACE(text);
    auto refused = Document::Parse(text, {.max_depth = 3});
    EXPECT_TRUE(!refused && refused.error().Is<TooDeepError>());
  }
}

}  // namespace
}  // namespace quorix::yaml
