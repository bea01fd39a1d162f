#include "cli/commands/ambrel/chat_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::ambrel {
namespace {

using ::testing::HasSubstr;

TEST(EncodeChatRequestTest, FirstRequestHasAnEmptyHistoryAndNoApprovals) {
  ChatRequest request;
  request.prompt = "list my buckets";
  request.project_id = "project-e00abc";
  EXPECT_EQ(EncodeChatRequest(request),
            R"({"prompt":"list my buckets","project_id":"project-e00abc","session_id":"",)"
            R"("history":[]})");
}

TEST(EncodeChatRequestTest, ApprovalsAndTheHistoryAsTheyCame) {
  ChatRequest request;
  request.prompt = "";
  request.project_id = "p";
  request.session_id = "s-1";
  // Spacing, escapes and number forms of the server's history stay exactly as sent.
  request.history = R"([ {"role": "user", "text": "caf\u00e9", "n": 1.50E+2} ])";
  request.approvals = {{.tool_call_id = "call-1", .approved = true, .comment = ""},
                       {.tool_call_id = "call-2", .approved = false, .comment = "use --dry-run"}};
  EXPECT_EQ(EncodeChatRequest(request),
            R"({"prompt":"","project_id":"p","session_id":"s-1",)"
            R"("history":[ {"role": "user", "text": "caf\u00e9", "n": 1.50E+2} ],)"
            R"("approvals":[{"type":"user_approval","tool_call_id":"call-1","approved":true},)"
            R"({"type":"user_approval","tool_call_id":"call-2","approved":false,)"
            R"("comment":"use --dry-run"}]})");
}

TEST(EncodeChatRequestTest, TextsAreEscapedAndInvalidUtf8Replaced) {
  ChatRequest request;
  request.prompt = "say \"hi\"\n\x01 and \xff";
  request.project_id = "p";
  request.history = "null";
  EXPECT_EQ(EncodeChatRequest(request),
            "{\"prompt\":\"say \\\"hi\\\"\\n\\u0001 and \xEF\xBF\xBD\",\"project_id\":\"p\","
            "\"session_id\":\"\",\"history\":null}");
}

TEST(DecodeChatResponseTest, Members) {
  auto r = DecodeChatResponse(R"({
    "response": "**Done**", "session_id": "s-9",
    "history": {"turns": [1, 2.0, "x\"]}"]},
    "approvals": [{"type": "tool_approval", "tool_call_id": "c1", "tool_name": "cli_execute",
                   "tool_arguments": "{\"command\": \"quorix compute instance stop --id abc\"}"}],
    "extra": {"ignored": true}
  })");
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->response, "**Done**");
  EXPECT_EQ(r->session_id, "s-9");
  EXPECT_EQ(r->history, R"({"turns": [1, 2.0, "x\"]}"]})");
  ASSERT_EQ(r->approvals.size(), 1u);
  EXPECT_EQ(r->approvals[0],
            (ApprovalRequest{"tool_approval", "c1", "cli_execute",
                             R"({"command": "quorix compute instance stop --id abc"})"}));
}

TEST(DecodeChatResponseTest, ShapesOfTheHistory) {
  struct Case {
    const char* body;
    const char* history;
  } cases[] = {
      {R"({"response": "x"})", "null"},  // none: sent back as null
      {R"({"history": null})", "null"},
      {R"({"history":"text , with } inside"})", R"("text , with } inside")"},
      {R"({"history": -12.5e3 , "response": ""})", "-12.5e3"},
      {R"({"history": true})", "true"},
      {R"({"history": [], "History": [[{}]]})", "[[{}]]"},  // any case; the last wins
      {R"({"hist\u006fry": [7]})", "[7]"},                  // escaped names match too
      {R"({"a": {"history": 1}, "history": 2})", "2"},      // only top-level members
      {"\xEF\xBB\xBF{\"history\": [3]}", "[3]"},            // after a byte order mark
  };
  for (const Case& c : cases) {
    auto r = DecodeChatResponse(c.body);
    ASSERT_THAT(r, IsOk()) << c.body;
    EXPECT_EQ(r->history, c.history) << c.body;
  }
}

TEST(DecodeChatResponseTest, NamesInAnyCaseAndNulls) {
  auto r = DecodeChatResponse(
      R"({"RESPONSE": "hi", "Session_Id": null, "approvals": [null, {"Tool_Name": "t"}]})");
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->response, "hi");
  EXPECT_EQ(r->session_id, "");
  ASSERT_EQ(r->approvals.size(), 2u);
  EXPECT_EQ(r->approvals[1].tool_name, "t");

  auto null_doc = DecodeChatResponse("null");
  ASSERT_THAT(null_doc, IsOk());
  EXPECT_EQ(null_doc->response, "");
  EXPECT_TRUE(null_doc->approvals.empty());
}

TEST(DecodeChatResponseTest, Errors) {
  struct Case {
    const char* body;
    const char* message_part;
  } cases[] = {
      {"", "syntax error"},
      {"<html>busy</html>", "syntax error"},
      {R"({"response": "x"} trailing)", "syntax error"},
      {"[1]", "a array where an object belongs"},
      {R"({"response": 5})", "response: a number where a string belongs"},
      {R"({"session_id": {}})", "session_id: a object where a string belongs"},
      {R"({"approvals": {}})", "approvals: a object where an array belongs"},
      {R"({"approvals": [3]})", "approvals[0]: a number where an object belongs"},
      {R"({"approvals": [{"tool_arguments": {"command": "x"}}]})",
       "approvals[0].tool_arguments: a object where a string belongs"},
  };
  for (const Case& c : cases) {
    auto r = DecodeChatResponse(c.body);
    ASSERT_FALSE(r.has_value()) << c.body;
    EXPECT_THAT(r.error().Message(), HasSubstr(c.message_part)) << c.body;
    EXPECT_THAT(r.error().Message(), ::testing::Not(HasSubstr("json.exception"))) << c.body;
  }
}

TEST(CommandOfToolArgumentsTest, OnlyAnObjectWithACommandText) {
  struct Case {
    const char* args;
    const char* want;
  } cases[] = {
      {R"({"command": "quorix iam whoami"})", "quorix iam whoami"},
      {R"({"Command": "quorix iam whoami", "other": 1})", "quorix iam whoami"},
      {R"({"command": ""})", ""},
      {R"({"command": 42})", ""},
      {R"({"cmd": "x"})", ""},
      {R"(["command"])", ""},
      {"not json", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandOfToolArguments(c.args), c.want) << c.args;
}

}  // namespace
}  // namespace quorix::cli::ambrel
