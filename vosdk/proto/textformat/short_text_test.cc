#include "vosdk/proto/textformat/short_text.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include "quorix/common/v1/error.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "vosdk/proto/textformat/testdata/text_fixture.pb.h"
#include "vosdk/proto/textformat/walk.h"

namespace vosdk::proto::textformat {
namespace {

namespace pb = google::protobuf;

// The runtime's own printer, set to declaration order and one line: the text form
// ShortText must agree with, down to the escaping of texts and the digits of floats.
std::string Reference(const pb::Message& message) {
  pb::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  printer.SetUseUtf8StringEscaping(true);
  printer.SetPrintMessageFieldsInIndexOrder(true);
  printer.SetHideUnknownFields(true);
  printer.SetExpandAny(true);
  std::string out;
  printer.PrintToString(message, &out);
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

texttest::Everything Rich() {
  texttest::Everything e;
  e.set_name("caf\xc3\xa9 \"quoted\"\n\ttab");
  e.set_raw(std::string("\x00\xff\x01z", 4));
  e.add_numbers(3);
  e.add_numbers(-1);
  (*e.mutable_by_number())[7] = "seven";
  (*e.mutable_by_number())[-2] = "minus";
  (*e.mutable_by_flag())[true] = "t";
  (*e.mutable_by_flag())[false] = "";
  (*e.mutable_children())["b"].set_name("bee");
  (*e.mutable_children())["a"];
  e.set_ratio(0.1);
  e.set_weight(1.5e-7f);
  e.set_color(texttest::COLOR_BLUE);
  e.set_label("in oneof");
  e.mutable_child()->mutable_child()->set_big(-9);
  e.set_flag(true);
  e.add_colors(texttest::COLOR_RED);
  e.add_colors(static_cast<texttest::Color>(42));  // proto2 keeps it as unknown field
  e.SetExtension(texttest::note, "ext");
  e.SetExtension(texttest::rank, 2);
  quorix::common::v1::ServiceError error;
  error.set_service("compute");
  error.mutable_bad_request()->add_violations()->set_field("spec.name");
  e.mutable_any()->PackFrom(error);
  e.GetReflection()->MutableUnknownFields(&e)->AddVarint(999, 1);
  return e;
}

TEST(ShortTextTest, AgreesWithRuntimePrinterInDeclarationOrder) {
  const texttest::Everything e = Rich();
  EXPECT_EQ(ShortText(e), Reference(e));

  quorix::common::v1::Operation op;
  op.set_id("op1");
  op.mutable_created_at()->set_seconds(5);
  (*op.mutable_request_headers())["x-request-id"].add_values("r1");
  op.set_resource_id("disk1");
  op.mutable_status()->set_code(3);
  op.mutable_progress_tracker();
  op.mutable_request()->PackFrom(e);
  EXPECT_EQ(ShortText(op), Reference(op));
}

TEST(ShortTextTest, Examples) {
  quorix::common::v1::ServiceError error;
  EXPECT_EQ(ShortText(error), "");

  error.set_retry_type(quorix::common::v1::ServiceError::UNIT_OF_WORK);
  error.mutable_resource_not_found()->set_resource_id("computedisk-1");
  error.set_service("compute");
  EXPECT_EQ(ShortText(error),
            R"(service: "compute" resource_not_found { resource_id: "computedisk-1" })"
            R"( retry_type: UNIT_OF_WORK)");

  // Open enums: an unnamed number prints as the number.
  error.set_retry_type(static_cast<quorix::common::v1::ServiceError::RetryType>(7));
  error.clear_details();
  error.mutable_bad_request();
  EXPECT_EQ(ShortText(error), R"(service: "compute" bad_request { } retry_type: 7)");
}

TEST(ShortTextTest, AnyOfUnknownTypeShowsItsFields) {
  quorix::common::v1::Operation op;
  op.mutable_request()->set_type_url("type.googleapis.com/no.such.Type");
  op.mutable_request()->set_value("\x01\x02");
  EXPECT_EQ(ShortText(op),
            R"(request { type_url: "type.googleapis.com/no.such.Type" value: "\001\002" })");
  EXPECT_EQ(ShortText(op), Reference(op));
}

// A message's text is the texts of its set fields a blank apart, so a list's text can be
// written a page of elements at a time.
TEST(ShortTextTest, FieldTextsMakeTheMessagesText) {
  texttest::Everything e = Rich();
  texttest::Everything* deep = &e;
  for (int i = 0; i < 120; ++i) deep = deep->mutable_child();
  deep->set_name("cut below the limit, as in the whole text");
  std::string joined;
  for (const pb::FieldDescriptor* f : SetFieldsInOrder(e)) {
    const std::string text = ShortFieldText(e, *f);
    ASSERT_FALSE(text.empty()) << f->full_name();
    joined += (joined.empty() ? "" : " ") + text;
  }
  EXPECT_EQ(joined, ShortText(e));
  EXPECT_EQ(ShortFieldText(texttest::Everything(),
                           *texttest::Everything::descriptor()->FindFieldByName("name")),
            "");
}

TEST(ShortTextTest, DeepMessagesAreCut) {
  texttest::Everything root;
  texttest::Everything* e = &root;
  for (int i = 0; i < 150; ++i) e = e->mutable_child();
  e->set_name("deep");
  const std::string text = ShortText(root);
  EXPECT_EQ(text.find("deep"), std::string::npos);
  EXPECT_NE(text.find("..."), std::string::npos);
}

}  // namespace
}  // namespace vosdk::proto::textformat
