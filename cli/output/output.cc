#include "cli/output/output.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "cli/core/output_failure.h"
#include "cli/output/json_writer.h"
#include "cli/output/jsontext/json_text.h"
#include "cli/output/proto_encoder.h"
#include "cli/output/table_output.h"
#include "cli/output/tree_builder.h"
#include "cli/output/yaml_writer.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/proto/textformat/short_text.h"

namespace quorix::cli::io {

namespace pb = google::protobuf;

namespace {

Error Internal(Error e) { return Error::Of(errors::InternalError{}, std::move(e)); }

// Describes a generic value to a sink.
void WriteValue(const nlohmann::json& v, ValueSink& sink) {
  using Type = nlohmann::json::value_t;
  switch (v.type()) {
    case Type::object:
      sink.BeginObject(v.size());
      for (const auto& [key, member] : v.items()) {
        sink.Key(key);
        WriteValue(member, sink);
      }
      sink.EndObject();
      return;
    case Type::array:
      sink.BeginArray(v.size());
      for (const auto& element : v) WriteValue(element, sink);
      sink.EndArray();
      return;
    case Type::string:
      sink.String(v.get_ref<const std::string&>());
      return;
    case Type::boolean:
      sink.Bool(v.get<bool>());
      return;
    case Type::number_integer:
    case Type::number_unsigned:
    case Type::number_float:
      sink.Number(jsontext::Dump(v));
      return;
    default:
      sink.Null();
  }
}

void AppendPlainText(std::string& out, const nlohmann::json& v) {
  using Type = nlohmann::json::value_t;
  switch (v.type()) {
    case Type::string:
      out += v.get_ref<const std::string&>();
      return;
    case Type::null:
      out += "<nil>";
      return;
    case Type::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : v) {
        if (!first) out.push_back(' ');
        first = false;
        AppendPlainText(out, element);
      }
      out.push_back(']');
      return;
    }
    case Type::object: {
      out += "map[";
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        if (!first) out.push_back(' ');
        first = false;
        out += key;
        out.push_back(':');
        AppendPlainText(out, member);
      }
      out.push_back(']');
      return;
    }
    case Type::number_float:
      out += jsonpath::FormatNumber(v.get<double>());
      return;
    default:
      out += jsontext::Dump(v);
  }
}

}  // namespace

Result<nlohmann::json> MessageToValue(const pb::Message& message, bool emit_unpopulated) {
  TreeBuilder builder;
  if (Status s = EncodeMessage(message, builder, EncodeOptions{emit_unpopulated}); !s)
    return Fail(s.error());
  return std::move(builder.Result());
}

Result<std::string> MarshalJSONPath(const nlohmann::json& value, const jsonpath::Template* templ) {
  if (templ == nullptr) return std::string();
  std::string out;
  if (Status s = templ->Execute(value, &out); !s)
    return Fail(Error::Wrap("failed to execute jsonpath", s.error()));
  return out;
}

Result<std::string> MarshalOutput(const pb::Message& message, bool emit_unpopulated,
                                  const io::OutputFormat& format) {
  const std::string& kind = format.Kind();
  Result<std::string> text = Fail("");
  if (kind == io::kFormatJSON) {
    text = MarshalJSON(message, emit_unpopulated);
  } else if (kind == io::kFormatYAML) {
    text = MarshalYAML(message, emit_unpopulated);
  } else if (kind == io::kFormatText) {
    text = EscapeControls(vosdk::proto::textformat::ShortText(message));
  } else if (kind == io::kFormatTable) {
    text = MarshalTable(message, format.Mask());
  } else if (kind == io::kFormatJSONPath) {
    auto value = MessageToValue(message, emit_unpopulated);
    text = value ? MarshalJSONPath(*value, format.JSONPath())
                 : Result<std::string>(Fail(value.error()));
    if (text && format.ToTerminal()) text = EscapeControls(*text);
  } else {
    text = Fail(fmt::format("unsupported output format: {}", kind));
  }
  if (!text) return Fail(Internal(text.error()));
  return text;
}

Status WriteOutput(std::ostream& out, const pb::Message& message, bool emit_unpopulated,
                   const io::OutputFormat& format) {
  const std::string& kind = format.Kind();
  const EncodeOptions options{emit_unpopulated};
  std::string buffer;
  Status encoded = Ok();
  bool written = true;
  if (kind == io::kFormatJSON) {
    JsonWriter writer(&buffer, 2);
    writer.StreamTo(&out);
    encoded = EncodeMessage(message, writer, options);
    written = writer.Flush();
  } else if (kind == io::kFormatYAML) {
    YamlWriter writer(&buffer, 2);
    writer.StreamTo(&out);
    encoded = EncodeMessage(message, writer, options);
    written = writer.Flush();
  } else {
    auto text = MarshalOutput(message, emit_unpopulated, format);
    if (!text) return Fail(text.error());
    out << *text;
    written = static_cast<bool>(out);
  }
  if (!encoded) return Fail(Internal(encoded.error()));
  if (!written) return Fail(Internal(OutputWriteFailure(out)));
  return Ok();
}

Result<std::string> MarshalOutput(const nlohmann::json& value, const io::OutputFormat& format) {
  const std::string& kind = format.Kind();
  if (kind == io::kFormatJSON) return jsontext::Dump(value);
  if (kind == io::kFormatYAML) {
    std::string out;
    YamlWriter writer(&out, 4);
    WriteValue(value, writer);
    return out;
  }
  if (kind == io::kFormatText) return EscapeControls(PlainValueText(value));
  if (kind == io::kFormatJSONPath) {
    Result<std::string> text = MarshalJSONPath(value, format.JSONPath());
    if (text && format.ToTerminal()) return EscapeControls(*text);
    return text;
  }
  return Fail(Internal(Error(fmt::format("{} format not yet supported", kind))));
}

std::string PlainValueText(const nlohmann::json& value) {
  std::string out;
  AppendPlainText(out, value);
  return out;
}

}  // namespace quorix::cli::io
