#include "cli/output/json_writer.h"

#include "cli/output/jsontext/json_text.h"

namespace quorix::cli::io {

void JsonWriter::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  const bool comma = !level.first;
  level.first = false;
  if (indent_ > 0) {
    jsontext::AppendNewline(*out_, indent_ * static_cast<int>(levels_.size()), comma);
  } else if (comma) {
    out_->push_back(',');
  }
}

void JsonWriter::Open(char bracket, size_t /*size*/) {
  BeforeValue();
  out_->push_back(bracket);
  levels_.push_back(Level{true});
}

void JsonWriter::Close(char bracket) {
  const Level level = levels_.back();
  levels_.pop_back();
  if (!level.first && indent_ > 0) {
    jsontext::AppendNewline(*out_, indent_ * static_cast<int>(levels_.size()));
  }
  out_->push_back(bracket);
  MaybeFlush();
}

void JsonWriter::BeginObject(size_t size) { Open('{', size); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray(size_t size) { Open('[', size); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  jsontext::AppendString(*out_, key);
  out_->append(": ", indent_ > 0 ? 2 : 1);
  after_key_ = true;
}

void JsonWriter::String(std::string_view value) {
  BeforeValue();
  jsontext::AppendString(*out_, value);
  MaybeFlush();
}

void JsonWriter::Number(std::string_view literal) {
  BeforeValue();
  out_->append(literal.data(), literal.size());
  MaybeFlush();
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  if (value) {
    out_->append("true", 4);
  } else {
    out_->append("false", 5);
  }
}

void JsonWriter::Null() {
  BeforeValue();
  out_->append("null", 4);
}

}  // namespace quorix::cli::io
