#include "cli/input/input.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <google/protobuf/util/json_util.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>

#include "base/bool_text.h"
#include "base/environment.h"
#include "base/excerpt.h"
#include "base/json_check.h"
#include "base/quote.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "base/text_position.h"
#include "base/utf8.h"
#include "base/yaml/document.h"
#include "base/yaml/problem.h"
#include "cli/input/json_decode_error.h"
#include "cli/input/json_field_names.h"
#include "cli/input/message_text.h"
#include "cli/input/proto_yaml.h"
#include "cli/runtime/errors/errors.h"
#include "proto/descriptors.h"
#include "vosdk/proto/fieldmask/mask/input_mask.h"
#include "vosdk/proto/sanitize/sanitize.h"

namespace quorix::cli::io {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

namespace {

constexpr std::string_view kFromPositional = "positional arguments";
constexpr std::string_view kFromStdin = "stdin";
constexpr std::string_view kFromFile = "file specified by --file";

Error BadInput(Error e) { return Error::Of(errors::BadInputError{}, std::move(e)); }

bool IsJSON(std::string_view text) {
  const std::string_view t = TrimAsciiSpace(text);
  return !t.empty() && (t.front() == '{' || t.front() == '[');
}

// The root of the first YAML document of `text`: a mapping, a sequence, null (nothing or
// a null scalar) or another scalar; or none when the text is not YAML.
// A document too deep to read is a collection of either kind.
enum class YamlRoot { kInvalid, kNull, kMapping, kSequence, kScalar, kTooDeep };
YamlRoot YamlRootKind(std::string_view text) {
  auto doc = yaml::Document::Parse(text, {.first_only = true});
  if (!doc) return doc.error().Is<yaml::TooDeepError>() ? YamlRoot::kTooDeep : YamlRoot::kInvalid;
  const yaml::Node* root = doc->root();
  if (root == nullptr || root->IsNull()) return YamlRoot::kNull;
  switch (root->kind) {
    case yaml::Node::Kind::kMapping:
      return YamlRoot::kMapping;
    case yaml::Node::Kind::kSequence:
      return YamlRoot::kSequence;
    default:
      return YamlRoot::kScalar;
  }
}

bool IsParsedMap(std::string_view text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_discarded() && json.is_object()) return true;
  const YamlRoot root = YamlRootKind(text);
  return root == YamlRoot::kMapping || root == YamlRoot::kNull;
}

bool IsParsedArray(std::string_view text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_discarded() && json.is_array()) return true;
  const YamlRoot root = YamlRootKind(text);
  return root == YamlRoot::kSequence || root == YamlRoot::kNull;
}

// The normalised text of a boolean-looking argument, or none.
std::optional<std::string_view> IsBool(std::string_view text) {
  const std::optional<bool> b = ReadBool(text);
  if (!b) return std::nullopt;
  return *b ? "true" : "false";
}

std::unexpected<Error> BoolArgError(std::string_view normalised) {
  return Fail(BadInput(Error(
      fmt::format("invalid positional arguments: use --flag={} for boolean flags", normalised))));
}

// The JSON parser's message as an error shows it. The parser quotes the line of the text
// where it stopped and the values it refused, and a request's text may hold secrets or a
// whole file: its first line only, each quoted value cut to an excerpt, or hidden in a
// request that holds secrets.
std::string DecoderMessage(std::string_view message, const pb::Descriptor& type) {
  std::string_view line = message.substr(0, message.find('\n'));
  const bool secrets = vosdk::proto::HasSanitizer(type);
  std::string out;
  while (!line.empty()) {
    const size_t open = line.find('"');
    if (open == std::string_view::npos) break;
    size_t close = open + 1;
    while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
    if (close >= line.size()) break;
    out += line.substr(0, open);
    const std::string_view value = line.substr(open + 1, close - open - 1);
    if (secrets) {
      out += vosdk::proto::kHidden;
    } else if (ShowsWhole(value)) {
      out += line.substr(open, close - open + 1);
    } else {
      out +=
          "\"" + std::string(Utf8Prefix(value, kExcerptColumns)) + "\"" + std::string(kExcerptCut);
    }
    line.remove_prefix(close + 1);
  }
  out += line;
  return out;
}

// The reader's error about `json` read into `type`, placed in the document when `placed`
// (the document is the user's own text), its words escaped: "2:3: spec: unknown field
// \"x\"", as the YAML reader words its errors.
std::string DecodeProblem(std::string_view json, const pb::Descriptor& type,
                          std::string_view message, bool placed) {
  message = message.substr(0, message.find('\n'));
  const JsonDecodeError error = ParseJsonDecodeError(json, type, message);
  std::string text = error.unknown_field ? "unknown field " + QuotedExcerpt(*error.unknown_field)
                                         : DecoderMessage(error.problem, type);
  if (!error.path.empty()) text = error.path + ": " + text;
  text = EscapeUnprintable(text);
  if (!placed || !error.offset) return text;
  const TextPosition at = TextPositionAt(json, *error.offset);
  return fmt::format("{}:{}: {}", at.line, at.column, text);
}

// Refuses what is not JSON: the protocol-buffer reader takes single quotes, trailing
// commas, control characters in strings and a member given twice (the last one winning).
Status CheckStrictJSON(std::string_view data) {
  // The check names no place for a byte that is not UTF-8.
  if (Status s = CheckDocumentUtf8(data); !s) return s;
  if (std::optional<JsonFault> fault = CheckJson(data, kMaxYamlDepth)) {
    const TextPosition at = TextPositionAt(data, fault->pos);
    return Fail(yaml::ProblemAt(at.line, at.column, fault->problem));
  }
  return Ok();
}

// Refuses a field set under both its names in `data`, JSON that CheckStrictJSON took, a
// document of `type` or, given `field`, that field's value alone: the reader would keep
// whichever came last. Placed in `data` as the reader's errors are.
Status CheckFieldNamedOnce(std::string_view data, const pb::Descriptor& type,
                           const FD* field = nullptr) {
  const std::optional<JsonFault> fault =
      field != nullptr ? FindFieldNamedTwice(data, *field) : FindFieldNamedTwice(data, type);
  if (!fault) return Ok();
  const TextPosition at = TextPositionAt(data, fault->pos);
  return Fail(fmt::format("{}:{}: {}", at.line, at.column, EscapeUnprintable(fault->problem)));
}

// Decodes `data`, JSON that CheckStrictJSON took; `placed` as DecodeProblem has it.
Status DecodeJSON(std::string_view data, pb::Message* message, bool placed) {
  pb::util::JsonParseOptions options;
  // The parser resolves an Any's payload type by name, in any schema file.
  const pb::util::Status status = quorix::proto::JsonToMessage(data, message, options);
  if (!status.ok()) {
    return Fail(
        DecodeProblem(data, *message->GetDescriptor(), std::string(status.message()), placed));
  }
  // The reader refuses bytes that are not UTF-8 but takes "\u0000".
  return CheckMessageText(*message);
}

}  // namespace

Status UnmarshalJSON(std::string_view data, pb::Message* message) {
  message->Clear();
  Status s = CheckStrictJSON(data);
  if (s) s = CheckFieldNamedOnce(data, *message->GetDescriptor());
  if (s) s = DecodeJSON(data, message, /*placed=*/true);
  return s;
}

namespace {

const FD* FindJSONField(const pb::Descriptor& type, std::string_view key) {
  for (int i = 0; i < type.field_count(); ++i) {
    if (type.field(i)->json_name() == key) return type.field(i);
  }
  return type.FindFieldByName(std::string(key));
}

// Whether the empty object or list at `path` of a document read into a `type` empties a
// map or list field: an update's input then names that field, so that it is cleared. An
// empty object that stands for a message names nothing (the message's fields stay as
// they are), nor does one the schema cannot place.
bool EmptiesMapOrList(const pb::Descriptor& type, std::span<const std::string> path,
                      vosdk::fieldmask::mask::EmptyContainer kind) {
  const pb::Descriptor* in = &type;
  const FD* field = nullptr;
  for (size_t i = 0; i < path.size(); ++i) {
    if (in == nullptr) return false;
    field = FindJSONField(*in, path[i]);
    if (field == nullptr) return false;
    if (i + 1 == path.size()) break;
    if (field->is_repeated()) {
      // The next key is the element's index or the map's key: the container itself is
      // not what the path ends at.
      if (++i + 1 == path.size()) return false;
      const FD* element = field->is_map() ? field->message_type()->map_value() : field;
      in = element->message_type();
    } else {
      in = field->message_type();
    }
  }
  if (field == nullptr) return false;
  const pb::Descriptor* message = field->is_repeated() ? nullptr : field->message_type();
  if (kind == vosdk::fieldmask::mask::EmptyContainer::kObject) {
    return field->is_map() || (message != nullptr &&
                               message->well_known_type() == pb::Descriptor::WELLKNOWNTYPE_STRUCT);
  }
  return (field->is_repeated() && !field->is_map()) ||
         (message != nullptr &&
          message->well_known_type() == pb::Descriptor::WELLKNOWNTYPE_LISTVALUE);
}

Result<std::optional<vosdk::fieldmask::mask::Mask>> Decode(const Input& input, pb::Message* message,
                                                           bool want_mask) {
  if (input.type == "json") {
    Status s = CheckStrictJSON(input.data);
    if (s) s = CheckFieldNamedOnce(input.data, *message->GetDescriptor());
    if (s) s = DecodeJSON(input.data, message, /*placed=*/true);
    if (!s) {
      return Fail(Error::Wrap(fmt::format("read protojson from {}", input.source), s.error()));
    }
  } else if (input.type == "yaml") {
    Status s = UnmarshalYAML(input.data, message);
    if (s) s = CheckMessageText(*message);
    if (!s)
      return Fail(Error::Wrap(fmt::format("read protoyaml from {}", input.source), s.error()));
  } else {
    return Fail(fmt::format("unknown input type: {}", input.type));
  }
  if (!want_mask) return std::optional<vosdk::fieldmask::mask::Mask>();
  const pb::Descriptor& type = *message->GetDescriptor();
  auto mask = vosdk::fieldmask::mask::ParseFormat(
      input.data, input.type,
      {.empty_leaf = [&type](std::span<const std::string> path,
                             vosdk::fieldmask::mask::EmptyContainer kind) {
        return EmptiesMapOrList(type, path, kind);
      }});
  if (!mask)
    return Fail(Error::Wrap(fmt::format("parse field mask from {}", input.source), mask.error()));
  return std::optional<vosdk::fieldmask::mask::Mask>(std::move(*mask));
}

// ---- Enum names in JSON flag values.

void NormalizeObject(nlohmann::ordered_json& object, const pb::Descriptor& type, int depth);

void NormalizeSingular(nlohmann::ordered_json& value, const FD& field, int depth) {
  if (field.cpp_type() == FD::CPPTYPE_ENUM && value.is_string()) {
    if (const pb::EnumValueDescriptor* named =
            LookupEnumValueName(*field.enum_type(), value.get<std::string>())) {
      value = named->name();
    }
  } else if (field.cpp_type() == FD::CPPTYPE_MESSAGE && value.is_object()) {
    NormalizeObject(value, *field.message_type(), depth + 1);
  }
}

void NormalizeObject(nlohmann::ordered_json& object, const pb::Descriptor& type, int depth) {
  if (depth > kMaxYamlDepth) return;  // the JSON reader refuses such depths anyway
  for (auto& [key, value] : object.items()) {
    const FD* field = FindJSONField(type, key);
    if (field == nullptr) continue;
    if (field->is_map()) {
      if (!value.is_object()) continue;
      for (auto& [_, entry] : value.items())
        NormalizeSingular(entry, *field->message_type()->map_value(), depth);
    } else if (field->is_repeated()) {
      if (!value.is_array()) continue;
      for (auto& element : value) NormalizeSingular(element, *field, depth);
    } else {
      NormalizeSingular(value, *field, depth);
    }
  }
}

std::string NormalizeJSONEnumStrings(const std::string& text, const pb::Descriptor& type) {
  nlohmann::ordered_json value = nlohmann::ordered_json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return text;
  NormalizeObject(value, type, 0);
  try {
    return value.dump();
  } catch (const nlohmann::json::exception&) {
    return text;  // not UTF-8: the reader reports it
  }
}

// The reason of an errno in lower case, as the messages print it ("no such file or directory").
std::string Reason(int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

// How much is read of an input limited to `max_bytes`: one byte more, to tell a longer one.
size_t OnePast(size_t max_bytes) {
  return max_bytes == std::numeric_limits<size_t>::max() ? max_bytes : max_bytes + 1;
}

// Reads `path` into `data`, at most one byte past the input limit: the caller refuses a
// longer input without reading an endless one (/dev/zero) to its end.
Status ReadFile(std::string_view path, size_t max_bytes, std::string* data) {
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(fmt::format("open {}: {}", path, Reason(errno)));
  const size_t limit = OnePast(max_bytes);
  char buffer[64 * 1024];
  Status result = Ok();
  while (data->size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - data->size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = Fail(fmt::format("read {}: {}", path, Reason(errno)));
      break;
    }
    if (n == 0) break;
    data->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return result;
}

// Reads standard input into `data` as ReadFile does a file.
Status ReadStream(std::istream& in, size_t max_bytes, std::string* data) {
  const size_t limit = OnePast(max_bytes);
  char buffer[64 * 1024];
  while (data->size() < limit && in) {
    in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, limit - data->size())));
    data->append(buffer, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return Fail(Error::Wrap("read stdin", Error("input/output error")));
  return Ok();
}

}  // namespace

bool IsMostLikelyID(std::string_view text) {
  if (text == "-") return false;
  if (IsJSON(text)) return false;
  if (IsParsedMap(text)) return false;
  if (IsParsedArray(text)) return false;
  // Refused when it is read, not sent as an ID.
  if (YamlRootKind(text) == YamlRoot::kTooDeep) return false;
  return true;
}

Result<PositionalArgs> ParsePositionalArgs(std::span<const std::string> args) {
  PositionalArgs result;
  switch (args.size()) {
    case 0:
      return result;
    case 1:
      if (auto b = IsBool(args[0])) return BoolArgError(*b);
      if (IsMostLikelyID(args[0])) {
        result.id = args[0];
      } else {
        result.input = args[0];
      }
      return result;
    case 2: {
      for (const std::string& arg : args) {
        if (auto b = IsBool(arg)) return BoolArgError(*b);
      }
      const bool first = IsMostLikelyID(args[0]);
      const bool second = IsMostLikelyID(args[1]);
      if (first == second) {
        return Fail(
            BadInput(Error("invalid positional arguments: use one for ID and another for input "
                           "data (json or yaml)")));
      }
      result.id = first ? args[0] : args[1];
      result.input = first ? args[1] : args[0];
      return result;
    }
    default:
      return Fail(BadInput(Error("invalid number of positional arguments")));
  }
}

Result<std::string> GetResourceID(std::string_view positional, std::string_view flag) {
  // The server cannot read a request whose strings are not UTF-8.
  if (!IsValidUtf8(positional)) {
    return Fail(BadInput(Error("invalid positional arguments: the ID is not valid UTF-8")));
  }
  if (!IsValidUtf8(flag)) return Fail(BadInput(Error("invalid value of --id: not valid UTF-8")));
  if (positional.empty()) return std::string(flag);
  if (flag.empty() || flag == positional) return std::string(positional);
  return Fail(
      Error::Of(errors::InvalidArgumentError{},
                fmt::format("ids from positional arguments and from flag are different: {} and {}",
                            QuotedName(positional), QuotedName(flag))));
}

Result<size_t> MaxInputBytes(const Environment& env) {
  const std::string raw = env.Value(kMaxInputBytesEnv);
  const std::string_view text = TrimAsciiSpace(raw);
  if (text.empty()) return kDefaultMaxInputBytes;
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 ||
      value > std::numeric_limits<size_t>::max()) {
    return Fail(fmt::format("invalid {} {}: not a positive whole number of bytes",
                            kMaxInputBytesEnv, Quote(text)));
  }
  return static_cast<size_t>(value);
}

Result<std::optional<Input>> ReadInput(std::istream& in, std::string_view positional,
                                       std::string_view file, const Environment& env) {
  if (positional.empty() && file.empty()) return std::optional<Input>();
  if (!positional.empty() && !file.empty()) {
    return Fail(
        "\"--file\" flag is set as well as argument. Unable to read 2 inputs, please choose one");
  }
  const Result<size_t> max_bytes = MaxInputBytes(env);
  if (!max_bytes) return Fail(max_bytes.error());
  Input input;
  if (!file.empty()) {
    input.source = kFromFile;
    if (Status s = ReadFile(file, *max_bytes, &input.data); !s) return Fail(s.error());
  } else if (positional == "-") {
    input.source = kFromStdin;
    if (Status s = ReadStream(in, *max_bytes, &input.data); !s) return Fail(s.error());
  } else {
    input.source = kFromPositional;
    input.data = std::string(positional);
  }
  if (input.data.size() > *max_bytes) {
    return Fail(
        fmt::format("input from {} is larger than {} bytes, the largest request accepted ({})",
                    input.source, *max_bytes, kMaxInputBytesEnv));
  }
  const std::string_view trimmed = TrimAsciiSpace(input.data);
  if (!trimmed.empty())
    input.type = trimmed.front() == '{' || trimmed.front() == '[' ? "json" : "yaml";
  return std::optional<Input>(std::move(input));
}

Result<std::string> ReadFlagFile(std::istream& in, std::string_view path,
                                 std::string_view flag_name, const Environment& env) {
  const Result<size_t> max_bytes = MaxInputBytes(env);
  if (!max_bytes) return Fail(BadInput(max_bytes.error()));
  std::string data;
  Status s = path == "-" ? ReadStream(in, *max_bytes, &data) : ReadFile(path, *max_bytes, &data);
  if (!s) return Fail(BadInput(Error::Wrap(fmt::format("read --{}", flag_name), s.error())));
  if (data.size() > *max_bytes) {
    return Fail(BadInput(
        Error(fmt::format("--{} is larger than {} bytes, the largest request accepted ({})",
                          flag_name, *max_bytes, kMaxInputBytesEnv))));
  }
  return data;
}

Status UnmarshalInput(std::istream& in, std::string_view positional, pb::Message* message,
                      std::string_view file, const Environment& env) {
  auto input = ReadInput(in, positional, file, env);
  if (!input) return Fail(BadInput(input.error()));
  if (!*input) return Ok();
  auto decoded = Decode(**input, message, false);
  if (!decoded) return Fail(BadInput(decoded.error()));
  return Ok();
}

Result<std::optional<vosdk::fieldmask::mask::Mask>> UnmarshalInputWithMask(
    std::istream& in, std::string_view positional, pb::Message* message, std::string_view file,
    const Environment& env) {
  auto input = ReadInput(in, positional, file, env);
  if (!input) return Fail(BadInput(input.error()));
  if (!*input) return std::optional<vosdk::fieldmask::mask::Mask>();
  auto decoded = Decode(**input, message, true);
  if (!decoded) return Fail(BadInput(decoded.error()));
  return decoded;
}

Status UnmarshalJSONFlag(pb::Message* message, std::string_view json_name,
                         std::string_view flag_name, std::string_view value) {
  if (value.empty())
    return Fail(BadInput(Error(fmt::format("read json from --{}: empty value", flag_name))));
  // The value itself is checked: the text built around it is re-encoded below, which
  // would drop a member given twice.
  Status s = CheckStrictJSON(value);
  if (s) {
    if (const FD* field = FindJSONField(*message->GetDescriptor(), json_name)) {
      s = CheckFieldNamedOnce(value, *message->GetDescriptor(), field);
    }
  }
  const std::string text = NormalizeJSONEnumStrings(fmt::format("{{\"{}\": {}}}", json_name, value),
                                                    *message->GetDescriptor());
  // The places of the reader's errors are in that built text, not the flag's.
  if (s) s = DecodeJSON(text, message, /*placed=*/false);
  if (!s) {
    return Fail(
        BadInput(Error::Wrap(fmt::format("read protojson from --{}", flag_name), s.error())));
  }
  return Ok();
}

}  // namespace quorix::cli::io
