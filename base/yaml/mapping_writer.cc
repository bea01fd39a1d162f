#include "base/yaml/mapping_writer.h"

#include <fmt/format.h>

#include "base/yaml/scalar.h"

namespace quorix::yaml {
namespace {

constexpr size_t kIndent = 4;

}  // namespace

std::string YamlFlowScalar(std::string_view s) {
  std::string out;
  AppendYamlFlowScalar(out, s, true, kConfigFileYaml);
  return out;
}

void MappingWriter::Indent(size_t depth) { out_.append(depth * kIndent, ' '); }

void MappingWriter::OpenPending() {
  const size_t first = depth_ - pending_.size();
  for (size_t k = 0; k < pending_.size(); ++k) {
    Indent(first + k);
    out_ += YamlFlowScalar(pending_[k]);
    out_ += ":\n";
  }
  pending_.clear();
}

void MappingWriter::String(std::string_view key, std::string_view value) {
  OpenPending();
  Indent(depth_);
  out_ += YamlFlowScalar(key);
  out_ += ':';
  out_ += ' ';
  const YamlStyle style = ChooseYamlStyle(value, false, kConfigFileYaml);
  if (style != YamlStyle::kLiteral) {
    AppendYamlScalar(out_, value, style, kConfigFileYaml.escapes);
    out_ += '\n';
    return;
  }
  AppendYamlLiteralHeader(out_, value, static_cast<int>(kIndent));
  out_ += '\n';
  AppendYamlLiteralBody(out_, value, static_cast<int>((depth_ + 1) * kIndent));
}

void MappingWriter::Int(std::string_view key, int64_t value) {
  OpenPending();
  Indent(depth_);
  out_ += fmt::format("{}: {}\n", YamlFlowScalar(key), value);
}

void MappingWriter::Null(std::string_view key) {
  OpenPending();
  Indent(depth_);
  out_ += YamlFlowScalar(key);
  out_ += ": null\n";
}

void MappingWriter::BeginMap(std::string_view key) {
  pending_.emplace_back(key);
  ++depth_;
}

void MappingWriter::EndMap() {
  --depth_;
  if (!pending_.empty()) {
    // The innermost mapping got no entry: its outer pending keys open, it stays flow.
    std::string key = std::move(pending_.back());
    pending_.pop_back();
    OpenPending();
    Indent(depth_);
    out_ += YamlFlowScalar(key);
    out_ += ": {}\n";
  }
}

std::string MappingWriter::Text() const { return out_; }

}  // namespace quorix::yaml
