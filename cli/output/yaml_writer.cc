#include "cli/output/yaml_writer.h"

#include "base/yaml/scalar.h"

namespace quorix::cli::io {

// Keys longer than this are written in the explicit "? key" form, which YAML readers
// accept at any length.
constexpr size_t kMaxImplicitKey = 1024;

int YamlWriter::BeginValue() {
  if (after_key_) {
    // "key:" is written; the value's content is indented one level below the key.
    return frames_.back().indent + indent_;
  }
  if (frames_.empty()) return indent_;  // the document itself
  Frame& list = frames_.back();
  if (!(list.count == 0 && list.inline_first)) out_->append(static_cast<size_t>(list.indent), ' ');
  out_->push_back('-');
  ++list.count;
  return list.indent + indent_;
}

void YamlWriter::InlineScalar(std::string_view text, YamlStyle style) {
  const bool top = frames_.empty() && !after_key_;
  BeginValue();
  if (!top) out_->push_back(' ');
  AppendYamlScalar(*out_, text, style, quoting_.escapes);
  out_->push_back('\n');
  after_key_ = false;
  MaybeFlush();
}

void YamlWriter::Open(bool mapping, size_t size) {
  if (size == 0) {
    InlineScalar(mapping ? "{}" : "[]");
    frames_.push_back(Frame{mapping, true, 0, false, 0});
    return;
  }
  if (frames_.empty() && !after_key_) {
    frames_.push_back(Frame{mapping, false, 0, false, 0});
    return;
  }
  if (after_key_) {
    // The collection starts on the next line, one level deeper than the key.
    out_->push_back('\n');
    const int column = frames_.back().indent + indent_;
    after_key_ = false;
    frames_.push_back(Frame{mapping, false, column, false, 0});
    return;
  }
  // A list item: the collection starts on the dash's line, at the item's content column.
  const int column = BeginValue();
  const int written = frames_.back().indent + 1;
  out_->append(static_cast<size_t>(std::max(1, column - written)), ' ');
  frames_.push_back(Frame{mapping, false, written + std::max(1, column - written), true, 0});
}

void YamlWriter::BeginObject(size_t size) { Open(true, size); }
void YamlWriter::BeginArray(size_t size) { Open(false, size); }
void YamlWriter::EndObject() { frames_.pop_back(); }
void YamlWriter::EndArray() { frames_.pop_back(); }

void YamlWriter::Key(std::string_view key) {
  std::string written;
  AppendYamlFlowScalar(written, key, true, quoting_);
  WriteKey(written, key);
}

void YamlWriter::PlainKey(std::string_view key) { WriteKey(key, key); }

void YamlWriter::WriteKey(std::string_view written, std::string_view key) {
  Frame& map = frames_.back();
  if (!(map.count == 0 && map.inline_first)) out_->append(static_cast<size_t>(map.indent), ' ');
  ++map.count;
  // The limit is on the key as written: escapes make it longer.
  if (key.size() > kMaxImplicitKey || written.size() > kMaxImplicitKey) {
    out_->append("? ");
    AppendYamlDoubleQuoted(*out_, key, quoting_.escapes);
    out_->push_back('\n');
    out_->append(static_cast<size_t>(map.indent), ' ');
  } else {
    out_->append(written);
  }
  out_->push_back(':');
  after_key_ = true;
}

void YamlWriter::String(std::string_view value) {
  const YamlStyle style = ChooseYamlStyle(value, false, quoting_);
  if (style != YamlStyle::kLiteral) {
    InlineScalar(value, style);
    return;
  }
  const bool top = frames_.empty() && !after_key_;
  const int column = BeginValue();
  if (!top) out_->push_back(' ');
  after_key_ = false;
  AppendYamlLiteralHeader(*out_, value, indent_);
  out_->push_back('\n');
  AppendYamlLiteralBody(*out_, value, column);
  MaybeFlush();
}

void YamlWriter::Number(std::string_view literal) { InlineScalar(literal); }
void YamlWriter::Bool(bool value) { InlineScalar(value ? "true" : "false"); }
void YamlWriter::Null() { InlineScalar("null"); }

}  // namespace quorix::cli::io
