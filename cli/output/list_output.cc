#include "cli/output/list_output.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/quote.h"
#include "base/text_buffer.h"
#include "cli/output/json_writer.h"
#include "cli/output/jsonpath/list_run.h"
#include "cli/output/output.h"
#include "cli/output/proto_encoder.h"
#include "cli/output/table_output.h"
#include "cli/output/tablewriter/table.h"
#include "cli/output/tree_builder.h"
#include "cli/output/yaml_writer.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/proto/fieldmask/protobuf/filter.h"
#include "vosdk/proto/registry/read_message.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/textformat/short_text.h"

namespace quorix::cli::io {

namespace pb = google::protobuf;

// What each format keeps of the pages; the base class holds what every format shares,
// the list with no item above all, which prints as the empty response does.
class ListOutput::Encoder {
 public:
  Encoder(const pb::Descriptor& type, const pb::FieldDescriptor* items, const OutputFormat& format,
          bool sanitized)
      : type_(type), items_(items), format_(format), sanitized_(sanitized) {}
  virtual ~Encoder() = default;

  void Add(pb::Message& page) {
    if (items_ == nullptr) return;
    const int n = page.GetReflection()->FieldSize(page, items_);
    if (n == 0) return;
    AddItems(page, n);
    count_ += static_cast<size_t>(n);
  }

  Status Finish() {
    if (count_ > 0) return FinishItems();
    const std::unique_ptr<pb::Message> empty(
        pb::MessageFactory::generated_factory()->GetPrototype(&type_)->New());
    auto text = MarshalOutput(*empty, /*emit_unpopulated=*/false, format_);
    if (!text) {
      if (sanitized_) {
        auto hidden = MarshalOutput(*vosdk::proto::SanitizedCopy(*empty), false, format_);
        if (!hidden) empty_sanitized_ = hidden.error();
      }
      return Fail(text.error());
    }
    empty_text_ = std::move(*text);
    return Ok();
  }

  Status SanitizedStatus() const {
    if (count_ > 0) return SanitizedItems();
    if (empty_sanitized_) return Fail(*empty_sanitized_);
    return Ok();
  }

  bool WriteTo(std::ostream& out) const {
    if (count_ > 0) return WriteItems(out);
    out << empty_text_;
    return static_cast<bool>(out);
  }

 protected:
  // The `n` items of a page; count_ is the number of the items before them.
  virtual void AddItems(pb::Message& page, int n) = 0;
  virtual Status FinishItems() = 0;
  virtual Status SanitizedItems() const = 0;
  virtual bool WriteItems(std::ostream& out) const = 0;

  static Error Internal(Error e) { return Error::Of(errors::InternalError{}, std::move(e)); }

  const pb::Descriptor& type_;
  const pb::FieldDescriptor* items_;
  const OutputFormat& format_;
  const bool sanitized_;
  size_t count_ = 0;
  // For every item of the listing, sanitised copies among them: they share their types.
  ElementEncoder elements_;

 private:
  std::string empty_text_;
  std::optional<Error> empty_sanitized_;
};

// Named, not file-local: the encoders of the formats.
namespace list_output {

using Encoder = ListOutput::Encoder;

// Takes the events of a value and keeps nothing: the encoding's failures are all that is
// wanted of it.
class NullSink : public ValueSink {
 public:
  void BeginObject(size_t) override {}
  void Key(std::string_view) override {}
  void EndObject() override {}
  void BeginArray(size_t) override {}
  void EndArray() override {}
  void String(std::string_view) override {}
  void Number(std::string_view) override {}
  void Bool(bool) override {}
  void Null() override {}
};

// JSON and YAML: the writer of the whole response, given the response's object and list
// around the items; jsonpath without a template, which prints nothing, encodes only.
class WriterEncoder : public Encoder {
 public:
  WriterEncoder(const pb::Descriptor& type, const pb::FieldDescriptor* items,
                const OutputFormat& format, bool sanitized)
      : Encoder(type, items, format, sanitized) {
    if (format.Kind() == kFormatJSON) {
      writer_ = std::make_unique<JsonWriter>(&piece_, 2);
    } else if (format.Kind() == kFormatYAML) {
      writer_ = std::make_unique<YamlWriter>(&piece_, 2);
    } else {
      writer_ = std::make_unique<NullSink>();
    }
  }

 protected:
  void AddItems(pb::Message& page, int n) override {
    if (failure_) {
      FindSanitizedFailure(page, 0);
      return;
    }
    for (int i = 0; i < n; ++i) {
      if (count_ + static_cast<size_t>(i) == 0) {
        // The response holds its list alone: the size of a container only tells the
        // writers whether it is empty.
        writer_->BeginObject(1);
        writer_->Key(items_->name());
        writer_->BeginArray(1);
      }
      if (Status s = elements_.Encode(page, *items_, i, *writer_); !s) {
        failure_ = s.error();
        FindSanitizedFailure(page, i);
        return;
      }
    }
    text_.Append(piece_);
    piece_.clear();
  }

  Status FinishItems() override {
    if (failure_) return Fail(Internal(*failure_));
    writer_->EndArray();
    writer_->EndObject();
    text_.Append(piece_);
    piece_.clear();
    return Ok();
  }

  Status SanitizedItems() const override {
    if (sanitized_failure_) return Fail(Internal(*sanitized_failure_));
    return Ok();
  }

  bool WriteItems(std::ostream& out) const override { return text_.WriteTo(out); }

 private:
  // The sanitised response fails, if at all, at the item where this one failed or later:
  // sanitising only hides values and takes out what cannot be decoded, so an item that
  // encodes encodes sanitised too.
  void FindSanitizedFailure(const pb::Message& page, int from) {
    if (!sanitized_ || sanitized_failure_) return;
    const std::unique_ptr<pb::Message> copy = vosdk::proto::SanitizedCopy(page);
    NullSink sink;
    const int n = copy->GetReflection()->FieldSize(*copy, items_);
    for (int i = from; i < n; ++i) {
      if (Status s = elements_.Encode(*copy, *items_, i, sink); !s) {
        sanitized_failure_ = s.error();
        return;
      }
    }
  }

  std::string piece_;  // the text of the page being encoded
  std::unique_ptr<ValueSink> writer_;
  TextBuffer text_;
  std::optional<Error> failure_;
  std::optional<Error> sanitized_failure_;
};

// text: a message's one-line text is the texts of its fields a blank apart, and a list's
// field text the elements' texts a blank apart.
class TextEncoder : public Encoder {
 public:
  using Encoder::Encoder;

 protected:
  void AddItems(pb::Message& page, int) override {
    const std::string text =
        EscapeControls(vosdk::proto::textformat::ShortFieldText(page, *items_));
    if (!text_.empty()) text_.Append(' ');
    text_.Append(text);
  }
  Status FinishItems() override { return Ok(); }
  Status SanitizedItems() const override { return Ok(); }
  bool WriteItems(std::ostream& out) const override { return text_.WriteTo(out); }

 private:
  TextBuffer text_;
};

// table: the rows' cells, each item filtered by the column mask as the whole table's rows
// are. An item the mask fails to filter makes the whole table fall back to a table of
// the response itself; that table reads the items only when the mask selects the list
// from the response, and only then are the items kept as well, in their wire form.
class TableEncoder : public Encoder {
 public:
  TableEncoder(const pb::Descriptor& type, const pb::FieldDescriptor* items,
               const OutputFormat& format, bool sanitized)
      : Encoder(type, items, format, sanitized), table_(TableStyleFromEnvironment()) {
    mask_ = format.Mask();
    if (mask_ == nullptr || mask_->IsEmpty()) {
      default_mask_ = DefaultTableMask(type);
      mask_ = &default_mask_;
    }
    columns_ = ColumnsForMessage(*items->message_type(), mask_);
    std::vector<std::string> header = TableHeader(columns_);
    if (!header.empty()) table_.AppendHeader(std::move(header));
    auto sub = mask_->GetSubMask(items->name());
    keep_items_ = !sub || *sub;
  }

 protected:
  void AddItems(pb::Message& page, int n) override {
    const pb::Reflection* r = page.GetReflection();
    if (keep_items_) {
      for (int i = 0; i < n; ++i)
        kept_.push_back(r->GetRepeatedMessage(page, items_, i).SerializeAsString());
    }
    if (filter_failed_) return;
    for (int i = 0; i < n; ++i) {
      pb::Message* item = r->MutableRepeatedMessage(&page, items_, i);
      if (!vosdk::fieldmask::protobuf::FilterWithSelectMaskAndReduceLists(item, mask_, true)) {
        filter_failed_ = true;
        table_ = tablewriter::Table(TableStyleFromEnvironment());
        return;
      }
      table_.AppendRow(TableRowCells(*item, columns_));
    }
  }

  Status FinishItems() override {
    if (!filter_failed_) return Ok();
    std::unique_ptr<pb::Message> whole(
        pb::MessageFactory::generated_factory()->GetPrototype(&type_)->New());
    // Without the list in the mask the fallback clears it: the items do not matter.
    // Each item read from its own bytes, as deep as the answer that held it was.
    for (const std::string& bytes : kept_)
      (void)vosdk::proto::ReadMessage(bytes,
                                      *whole->GetReflection()->AddMessage(whole.get(), items_));
    kept_.clear();
    auto text = MarshalOutput(*whole, /*emit_unpopulated=*/false, format_);
    if (!text) {
      if (sanitized_) {
        auto hidden = MarshalOutput(*vosdk::proto::SanitizedCopy(*whole), false, format_);
        if (!hidden) sanitized_failure_ = hidden.error();
      }
      return Fail(text.error());
    }
    fallback_ = std::move(*text);
    return Ok();
  }

  Status SanitizedItems() const override {
    if (sanitized_failure_) return Fail(*sanitized_failure_);
    return Ok();
  }

  bool WriteItems(std::ostream& out) const override {
    if (!filter_failed_) return table_.WriteTo(out);
    out << fallback_;
    return static_cast<bool>(out);
  }

 private:
  const vosdk::fieldmask::mask::Mask* mask_ = nullptr;
  vosdk::fieldmask::mask::Mask default_mask_;
  std::vector<ColumnInfo> columns_;
  tablewriter::Table table_;
  bool keep_items_ = false;
  std::vector<std::string> kept_;
  bool filter_failed_ = false;
  std::string fallback_;
  std::optional<Error> sanitized_failure_;
};

// jsonpath with a template: each item's generic value through the template's run; with
// `sanitized`, the sanitised items through a second run that keeps no text.
class JsonPathEncoder : public Encoder {
 public:
  JsonPathEncoder(const pb::Descriptor& type, const pb::FieldDescriptor* items,
                  const OutputFormat& format, bool sanitized)
      : Encoder(type, items, format, sanitized), run_(*format.JSONPath(), items->name()) {
    if (sanitized)
      twin_ = std::make_unique<jsonpath::ListRun>(*format.JSONPath(), items->name(), false);
  }

 protected:
  void AddItems(pb::Message& page, int n) override {
    if (!failure_) Feed(page, n, run_, failure_);
    if (twin_ && !sanitized_failure_) {
      const std::unique_ptr<pb::Message> copy = vosdk::proto::SanitizedCopy(page);
      Feed(*copy, copy->GetReflection()->FieldSize(*copy, items_), *twin_, sanitized_failure_);
    }
  }

  Status FinishItems() override {
    if (failure_) {
      FinishTwin();
      return Fail(Internal(*failure_));
    }
    if (Status s = run_.Finish(); !s) {
      FinishTwin();
      return Fail(Internal(Error::Wrap("failed to execute jsonpath", s.error())));
    }
    return Ok();
  }

  Status SanitizedItems() const override {
    if (sanitized_failure_) return Fail(Internal(*sanitized_failure_));
    return Ok();
  }

  bool WriteItems(std::ostream& out) const override {
    if (!format_.ToTerminal()) return run_.WriteTo(out);
    std::ostringstream text;
    if (!run_.WriteTo(text)) return false;
    out << EscapeControls(std::move(text).str());
    return static_cast<bool>(out);
  }

 private:
  void Feed(const pb::Message& page, int n, jsonpath::ListRun& run, std::optional<Error>& failure) {
    for (int i = 0; i < n; ++i) {
      TreeBuilder builder;
      if (Status s = elements_.Encode(page, *items_, i, builder); !s) {
        failure = s.error();
        return;
      }
      run.Add(builder.Result());
    }
  }

  // The template over the sanitised response, once this one has failed.
  void FinishTwin() {
    if (!twin_ || sanitized_failure_) return;
    if (Status s = twin_->Finish(); !s)
      sanitized_failure_ = Error::Wrap("failed to execute jsonpath", s.error());
  }

  jsonpath::ListRun run_;
  std::unique_ptr<jsonpath::ListRun> twin_;
  std::optional<Error> failure_;
  std::optional<Error> sanitized_failure_;
};

// A kind with no form of a list (MarshalOutput's failure names it): the pages add nothing.
class NoItemsEncoder : public Encoder {
 public:
  NoItemsEncoder(const pb::Descriptor& type, const OutputFormat& format, bool sanitized)
      : Encoder(type, nullptr, format, sanitized) {}

 protected:
  void AddItems(pb::Message&, int) override {}
  Status FinishItems() override { return Ok(); }
  Status SanitizedItems() const override { return Ok(); }
  bool WriteItems(std::ostream&) const override { return true; }
};

std::unique_ptr<Encoder> NewEncoder(const pb::Descriptor& type, const pb::FieldDescriptor* items,
                                    const OutputFormat& format, bool sanitized) {
  const std::string& kind = format.Kind();
  if (items == nullptr) return std::make_unique<NoItemsEncoder>(type, format, sanitized);
  if (kind == kFormatJSON || kind == kFormatYAML ||
      (kind == kFormatJSONPath && format.JSONPath() == nullptr))
    return std::make_unique<WriterEncoder>(type, items, format, sanitized);
  if (kind == kFormatText) return std::make_unique<TextEncoder>(type, items, format, sanitized);
  if (kind == kFormatTable) return std::make_unique<TableEncoder>(type, items, format, sanitized);
  if (kind == kFormatJSONPath)
    return std::make_unique<JsonPathEncoder>(type, items, format, sanitized);
  return std::make_unique<NoItemsEncoder>(type, format, sanitized);
}

}  // namespace list_output

ListOutput::ListOutput(const pb::Descriptor& type, const pb::FieldDescriptor* items,
                       const OutputFormat& format, bool sanitized)
    : encoder_(list_output::NewEncoder(type, items, format, sanitized)) {}

ListOutput::~ListOutput() = default;

void ListOutput::Add(pb::Message& page) { encoder_->Add(page); }

Status ListOutput::Finish() { return encoder_->Finish(); }

Status ListOutput::SanitizedStatus() const { return encoder_->SanitizedStatus(); }

bool ListOutput::WriteTo(std::ostream& out) const { return encoder_->WriteTo(out); }

}  // namespace quorix::cli::io
