#include "vosdk/config/fileutil/yaml_writer.h"

#include <fmt/format.h>

#include "base/yaml_scalar.h"

namespace vosdk::config::fileutil {
namespace {

constexpr size_t kIndent = 4;

}  // namespace

std::string YamlFlowScalar(std::string_view s) {
  std::string out;
  quorix::AppendYamlFlowScalar(out, s, true, quorix::kConfigFileYaml);
  return out;
}

void YamlWriter::Indent(size_t depth) { out_.append(depth * kIndent, ' '); }

void YamlWriter::OpenPending() {
  const size_t first = depth_ - pending_.size();
  for (size_t k = 0; k < pending_.size(); ++k) {
    Indent(first + k);
    out_ += YamlFlowScalar(pending_[k]);
    out_ += ":\n";
  }
  pending_.clear();
}

void YamlWriter::String(std::string_view key, std::string_view value) {
  OpenPending();
  Indent(depth_);
  out_ += YamlFlowScalar(key);
  out_ += ':';
  out_ += ' ';
  const quorix::YamlStyle style = quorix::ChooseYamlStyle(value, false, quorix::kConfigFileYaml);
  if (style != quorix::YamlStyle::kLiteral) {
    quorix::AppendYamlScalar(out_, value, style, quorix::kConfigFileYaml.escapes);
    out_ += '\n';
    return;
  }
  quorix::AppendYamlLiteralHeader(out_, value, static_cast<int>(kIndent));
  out_ += '\n';
  quorix::AppendYamlLiteralBody(out_, value, static_cast<int>((depth_ + 1) * kIndent));
}

void YamlWriter::Int(std::string_view key, int64_t value) {
  OpenPending();
  Indent(depth_);
  out_ += fmt::format("{}: {}\n", YamlFlowScalar(key), value);
}

void YamlWriter::Null(std::string_view key) {
  OpenPending();
  Indent(depth_);
  out_ += YamlFlowScalar(key);
  out_ += ": null\n";
}

void YamlWriter::BeginMap(std::string_view key) {
  pending_.emplace_back(key);
  ++depth_;
}

void YamlWriter::EndMap() {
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

std::string YamlWriter::Text() const { return out_; }

}  // namespace vosdk::config::fileutil
