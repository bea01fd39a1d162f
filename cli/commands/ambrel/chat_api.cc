#include "cli/commands/ambrel/chat_api.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "base/error.h"
#include "base/json_scan.h"
#include "base/text.h"

namespace quorix::cli::ambrel {
namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The raw text of the last top-level member whose decoded name matches `name` in any
// letter case. `doc` must already be known to be a valid JSON object.
std::string_view RawMember(std::string_view doc, std::string_view name) {
  std::string_view found;
  // The parser accepts a document behind a UTF-8 byte order mark.
  if (doc.starts_with("\xEF\xBB\xBF")) doc.remove_prefix(3);
  size_t i = SkipJsonSpace(doc, 0);
  if (i >= doc.size() || doc[i] != '{') return found;
  ++i;
  while (true) {
    i = SkipJsonSpace(doc, i);
    if (i >= doc.size() || doc[i] != '"') break;
    const size_t key_end = JsonStringEnd(doc, i);
    const Json key = Json::parse(doc.substr(i, key_end - i), nullptr, false);
    i = SkipJsonSpace(doc, key_end);
    if (i >= doc.size() || doc[i] != ':') break;
    i = SkipJsonSpace(doc, i + 1);
    const size_t value_end = JsonValueEnd(doc, i);
    if (key.is_string() && EqualFoldAscii(key.get_ref<const std::string&>(), name)) {
      found = doc.substr(i, value_end - i);
    }
    i = SkipJsonSpace(doc, value_end);
    if (i >= doc.size() || doc[i] != ',') break;
    ++i;
  }
  return found;
}

// The member of `object` named `name` in any letter case; of several, the last.
const Json* Member(const Json& object, std::string_view name) {
  const Json* found = nullptr;
  for (const auto& [key, value] : object.items()) {
    if (EqualFoldAscii(key, name)) found = &value;
  }
  return found;
}

Status ReadString(const Json& object, std::string_view name, std::string_view where,
                  std::string* out) {
  const Json* value = Member(object, name);
  if (value == nullptr || value->is_null()) return Ok();
  if (!value->is_string()) {
    return Fail(Error(fmt::format("{}{}: a {} where a string belongs", where, name,
                                  std::string(value->type_name()))));
  }
  *out = value->get<std::string>();
  return Ok();
}

Result<ApprovalRequest> DecodeApproval(const Json& value, size_t index) {
  ApprovalRequest approval;
  if (value.is_null()) return approval;
  const std::string where = fmt::format("approvals[{}].", index);
  if (!value.is_object()) {
    return Fail(Error(fmt::format("approvals[{}]: a {} where an object belongs", index,
                                  std::string(value.type_name()))));
  }
  for (auto [name, field] :
       {std::pair{"type", &approval.type}, std::pair{"tool_call_id", &approval.tool_call_id},
        std::pair{"tool_name", &approval.tool_name},
        std::pair{"tool_arguments", &approval.tool_arguments}}) {
    if (Status s = ReadString(value, name, where, field); !s) return Fail(s.error());
  }
  return approval;
}

}  // namespace

std::string EncodeChatRequest(const ChatRequest& request) {
  std::string out = "{\"prompt\":" + Dump(request.prompt);
  out += ",\"project_id\":" + Dump(request.project_id);
  out += ",\"session_id\":" + Dump(request.session_id);
  out += ",\"history\":";
  out += request.history.empty() ? std::string("null") : request.history;
  if (!request.approvals.empty()) {
    Json approvals = Json::array();
    for (const UserApproval& a : request.approvals) {
      Json item = Json::object();
      item["type"] = a.type;
      item["tool_call_id"] = a.tool_call_id;
      item["approved"] = a.approved;
      if (!a.comment.empty()) item["comment"] = a.comment;
      approvals.push_back(std::move(item));
    }
    out += ",\"approvals\":" + Dump(approvals);
  }
  out += "}";
  return out;
}

Result<ChatResponse> DecodeChatResponse(std::string_view body) {
  Json doc;
  try {
    doc = Json::parse(body.begin(), body.end());
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // The library's own prefix ("[json.exception.parse_error.101] ") says nothing to a user.
    if (size_t end = what.find("] "); what.starts_with("[json.") && end != std::string::npos) {
      what.erase(0, end + 2);
    }
    return Fail(Error(what));
  }
  ChatResponse response;
  if (doc.is_null()) return response;
  if (!doc.is_object()) {
    return Fail(Error(fmt::format("a {} where an object belongs", std::string(doc.type_name()))));
  }
  if (Status s = ReadString(doc, "response", "", &response.response); !s) return Fail(s.error());
  if (Status s = ReadString(doc, "session_id", "", &response.session_id); !s) {
    return Fail(s.error());
  }
  if (Member(doc, "history") != nullptr) response.history = std::string(RawMember(body, "history"));
  if (const Json* approvals = Member(doc, "approvals");
      approvals != nullptr && !approvals->is_null()) {
    if (!approvals->is_array()) {
      return Fail(Error(fmt::format("approvals: a {} where an array belongs",
                                    std::string(approvals->type_name()))));
    }
    for (size_t i = 0; i < approvals->size(); ++i) {
      auto approval = DecodeApproval((*approvals)[i], i);
      if (!approval) return Fail(approval.error());
      response.approvals.push_back(std::move(*approval));
    }
  }
  return response;
}

std::string CommandOfToolArguments(std::string_view tool_arguments) {
  const Json args = Json::parse(tool_arguments.begin(), tool_arguments.end(), nullptr, false);
  if (!args.is_object()) return std::string();
  const Json* command = Member(args, "command");
  if (command == nullptr || !command->is_string()) return std::string();
  return command->get<std::string>();
}

}  // namespace quorix::cli::ambrel
