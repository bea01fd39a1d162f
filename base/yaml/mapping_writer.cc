#include "base/yaml/mapping_writer.h"

#include <fmt/format.h>

#include "base/yaml/scalar.h"

namespace quorix::yaml {
namespace {

constexpr size_t kIndent = 4;

// The longest key, as written, that stands on its value's line: YAML allows 1,024
// characters, quotes included, and some readers count them in bytes.
constexpr size_t kMaxImplicitKey = 1024;

}  // namespace

std::string YamlFlowScalar(std::string_view s) {
  std::string out;
  AppendYamlFlowScalar(out, s, true, kConfigFileYaml);
  return out;
}

void MappingWriter::Indent(size_t depth) { out_.append(depth * kIndent, ' '); }

void MappingWriter::Key(size_t depth, std::string_view key) {
  Indent(depth);
  // Written in place; one too long as written moves behind "? ".
  const size_t at = out_.size();
  AppendYamlFlowScalar(out_, key, true, kConfigFileYaml);
  if (out_.size() - at > kMaxImplicitKey) {
    // An explicit key: "? key", then the value after ":" on the next line.
    out_.insert(at, "? ");
    out_ += '\n';
    Indent(depth);
  }
  out_ += ':';
}

void MappingWriter::OpenPending() {
  const size_t first = depth_ - pending_.size();
  for (size_t k = 0; k < pending_.size(); ++k) {
    Key(first + k, pending_[k]);
    out_ += '\n';
  }
  pending_.clear();
}

void MappingWriter::String(std::string_view key, std::string_view value) {
  OpenPending();
  Key(depth_, key);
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
  Key(depth_, key);
  out_ += fmt::format(" {}\n", value);
}

void MappingWriter::Null(std::string_view key) {
  OpenPending();
  Key(depth_, key);
  out_ += " null\n";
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
    Key(depth_, key);
    out_ += " {}\n";
  }
}

std::string MappingWriter::Text() const { return out_; }

}  // namespace quorix::yaml
