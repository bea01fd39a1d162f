#include "vosdk/proto/sanitize/sanitize.h"

#include <gmock/gmock.h>
#include <google/protobuf/empty.pb.h>
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include "quorix/common/v1/error.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/common/v1/resource_event.pb.h"
#include "quorix/common/v1/warning.pb.h"
#include "quorix/common/v1alpha1/operation.pb.h"
#include "vosdk/proto/sanitize/testdata/sanitize_fixture.pb.h"
#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
namespace v1 = quorix::common::v1;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

constexpr char kEmptyUrl[] = "type.googleapis.com/google.protobuf.Empty";

bool Same(const pb::Message& a, const pb::Message& b) {
  return pb::util::MessageDifferencer::Equals(a, b);
}

sanitizetest::Secrets FullSecrets() {
  sanitizetest::Secrets s;
  s.set_visible("shown");
  s.set_text("password");
  s.set_optional_text("opt");
  s.set_blob("raw-bytes");
  s.add_list("a");
  s.add_list("b");
  s.add_list("c");
  (*s.mutable_labels())["k1"] = "v1";
  (*s.mutable_labels())["k2"] = "v2";
  (*s.mutable_values())["v"].set_string_value("x");
  s.set_flag(true);
  s.set_small(7);
  s.set_big(-8);
  s.set_unsigned_big(9);
  s.set_level(sanitizetest::LEVEL_HIGH);
  s.mutable_nested()->set_name("inner");
  s.set_ratio(0.5);
  s.add_numbers(1);
  s.set_optional_number(5);
  s.set_email("someone@example.com");
  (*s.mutable_attributes()->mutable_fields())["attr"].set_string_value("kept");
  s.mutable_sensitive_self()->set_visible("gone");
  s.add_blobs("b1");
  return s;
}

TEST(SanitizeTest, SensitiveFieldsTakeFixedValuesByKind) {
  sanitizetest::Secrets s = FullSecrets();
  Sanitize(&s);
  EXPECT_EQ(s.visible(), "shown");
  EXPECT_EQ(s.text(), "**HIDDEN**");
  EXPECT_TRUE(s.has_optional_text());
  EXPECT_EQ(s.optional_text(), "**HIDDEN**");
  EXPECT_EQ(s.blob(), "**HIDDEN**");
  EXPECT_EQ(s.blob().size(), 10u);
  EXPECT_THAT(s.list(), ElementsAre("**HIDDEN**"));
  EXPECT_THAT(s.labels(), UnorderedElementsAre(Pair("**HIDDEN**", "**HIDDEN**")));
  EXPECT_THAT(s.values(), IsEmpty());
  EXPECT_FALSE(s.flag());
  EXPECT_EQ(s.small(), 0);
  EXPECT_EQ(s.big(), 0);
  EXPECT_EQ(s.unsigned_big(), 0u);
  EXPECT_EQ(s.level(), sanitizetest::LEVEL_UNSPECIFIED);
  EXPECT_FALSE(s.has_nested());
  EXPECT_EQ(s.ratio(), 0);
  EXPECT_THAT(s.numbers(), IsEmpty());
  EXPECT_TRUE(s.has_optional_number());  // presence does not tell whether it was set
  EXPECT_EQ(s.optional_number(), 0);
  EXPECT_EQ(s.email(), "**HIDDEN**");
  EXPECT_EQ(s.contact_case(), sanitizetest::Secrets::kEmail);
  // Struct and Value are left alone unless marked.
  EXPECT_EQ(s.attributes().fields().at("attr").string_value(), "kept");
  // A sensitive message is dropped even though its type has a sanitizer.
  EXPECT_FALSE(s.has_sensitive_self());
  EXPECT_THAT(s.blobs(), ElementsAre("**HIDDEN**"));  // the bytes rule, per element
}

TEST(SanitizeTest, EmptySensitiveFieldsAreHiddenToo) {
  // The log never tells whether a sensitive text or list was set.
  sanitizetest::Secrets s;
  Sanitize(&s);
  EXPECT_EQ(s.text(), "**HIDDEN**");
  EXPECT_TRUE(s.has_optional_text());
  EXPECT_EQ(s.optional_text(), "**HIDDEN**");
  EXPECT_EQ(s.blob(), "**HIDDEN**");
  EXPECT_THAT(s.list(), ElementsAre("**HIDDEN**"));
  EXPECT_THAT(s.labels(), UnorderedElementsAre(Pair("**HIDDEN**", "**HIDDEN**")));
  EXPECT_THAT(s.values(), IsEmpty());
  EXPECT_FALSE(s.has_nested());
  // No oneof member was set, so none is set now.
  EXPECT_EQ(s.contact_case(), sanitizetest::Secrets::CONTACT_NOT_SET);
}

TEST(SanitizeTest, OneofMembersOnlyWhenSet) {
  sanitizetest::Secrets phone;
  phone.set_phone("+100");  // not marked
  Sanitize(&phone);
  EXPECT_EQ(phone.phone(), "+100");

  sanitizetest::Secrets card;
  card.mutable_card()->set_name("4111");  // a marked message member
  Sanitize(&card);
  EXPECT_FALSE(card.has_card());
}

TEST(SanitizeTest, CredentialsGoThroughTokenSanitizer) {
  const auto& tokens = tokensanitizer::ExtendedTokenSanitizer();
  const std::string supported = "v1.keyid.signaturepart";
  ASSERT_TRUE(tokens.IsSupported(supported));
  const std::string unknown = "not-a-known-token-kind-at-all";
  ASSERT_FALSE(tokens.IsSupported(unknown));

  sanitizetest::Tokens t;
  t.set_grant_type("urn:exchange");
  t.set_subject_token(supported);
  t.set_actor_token("");
  t.set_both(supported);
  Sanitize(&t);
  EXPECT_EQ(t.grant_type(), "urn:exchange");
  EXPECT_EQ(t.subject_token(), tokens.Sanitize(supported));
  EXPECT_EQ(t.subject_token().find("signaturepart"), std::string::npos);
  EXPECT_EQ(t.actor_token(), "**HIDDEN**");  // empty: not supported
  EXPECT_TRUE(t.has_optional_token());
  EXPECT_EQ(t.optional_token(), "**HIDDEN**");
  EXPECT_EQ(t.both(), "**HIDDEN**");  // sensitive wins

  sanitizetest::Tokens u;
  u.set_subject_token(unknown);
  Sanitize(&u);
  EXPECT_EQ(u.subject_token(), "**HIDDEN**");
}

TEST(SanitizeTest, NestedMessagesListsMapsAndOneofs) {
  sanitizetest::Holder h;
  *h.mutable_single() = FullSecrets();
  *h.add_list() = FullSecrets();
  h.add_list();
  (*h.mutable_by_name())["x"] = FullSecrets();
  *h.mutable_chosen() = FullSecrets();
  h.mutable_untouched()->set_name("plain");
  h.set_note("note");
  Sanitize(&h);
  EXPECT_EQ(h.single().text(), "**HIDDEN**");
  EXPECT_EQ(h.list(0).text(), "**HIDDEN**");
  EXPECT_EQ(h.list(1).text(), "**HIDDEN**");
  EXPECT_EQ(h.by_name().at("x").text(), "**HIDDEN**");
  EXPECT_EQ(h.by_name().at("x").visible(), "shown");
  EXPECT_EQ(h.chosen().text(), "**HIDDEN**");
  EXPECT_EQ(h.untouched().name(), "plain");
  EXPECT_EQ(h.note(), "note");

  // Absent message fields stay absent; the other oneof member stays as it was.
  sanitizetest::Holder empty;
  empty.mutable_plain()->set_name("p");
  Sanitize(&empty);
  EXPECT_FALSE(empty.has_single());
  EXPECT_EQ(empty.plain().name(), "p");
}

TEST(SanitizeTest, AnyIsDecodedSanitizedAndEncodedAgain) {
  sanitizetest::Holder h;
  h.mutable_any()->PackFrom(FullSecrets(), "example.com/custom/prefix");
  // An unknown field in the payload is dropped on the way through.
  sanitizetest::Secrets with_unknown = FullSecrets();
  with_unknown.GetReflection()->MutableUnknownFields(&with_unknown)->AddVarint(999, 1);
  h.add_anys()->PackFrom(with_unknown);
  h.add_anys()->PackFrom(sanitizetest::Plain());
  (*h.mutable_any_by_name())["k"].PackFrom(FullSecrets());
  Sanitize(&h);

  EXPECT_EQ(h.any().type_url(), "type.googleapis.com/sanitizetest.Secrets");
  sanitizetest::Secrets out;
  ASSERT_TRUE(h.any().UnpackTo(&out));
  EXPECT_EQ(out.text(), "**HIDDEN**");
  EXPECT_EQ(out.visible(), "shown");

  ASSERT_TRUE(h.anys(0).UnpackTo(&out));
  EXPECT_EQ(out.text(), "**HIDDEN**");
  EXPECT_TRUE(out.GetReflection()->GetUnknownFields(out).empty());
  EXPECT_EQ(h.anys(1).type_url(), "type.googleapis.com/sanitizetest.Plain");
  ASSERT_TRUE(h.any_by_name().at("k").UnpackTo(&out));
  EXPECT_EQ(out.text(), "**HIDDEN**");
}

TEST(SanitizeTest, AnyThatCannotBeDecodedBecomesEmpty) {
  struct Case {
    const char* name;
    std::string type_url;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"unknown type", "type.googleapis.com/no.such.Secret", "password"},
      {"malformed payload", "type.googleapis.com/sanitizetest.Secrets",
       "\x12\x7f"
       "abc"},
      {"empty type url", "", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sanitizetest::Holder h;
    h.mutable_any()->set_type_url(c.type_url);
    h.mutable_any()->set_value(c.value);
    h.mutable_status()->add_details()->set_type_url(c.type_url);
    h.mutable_status()->mutable_details(0)->set_value(c.value);
    Sanitize(&h);
    EXPECT_EQ(h.any().type_url(), kEmptyUrl);
    EXPECT_EQ(h.any().value(), "");
    EXPECT_EQ(h.status().details(0).type_url(), kEmptyUrl);
    EXPECT_EQ(h.status().details(0).value(), "");
  }
}

TEST(SanitizeTest, AnyInsideAnyIsSanitizedToo) {
  pb::Any inner;
  inner.PackFrom(FullSecrets());
  sanitizetest::Holder h;
  h.mutable_any()->PackFrom(inner);
  Sanitize(&h);
  pb::Any decoded;
  ASSERT_TRUE(h.any().UnpackTo(&decoded));
  sanitizetest::Secrets out;
  ASSERT_TRUE(decoded.UnpackTo(&out));
  EXPECT_EQ(out.text(), "**HIDDEN**");

  // A top-level Any is treated by the same rule.
  pb::Any top;
  top.set_type_url("type.googleapis.com/no.such.Type");
  top.set_value("secret");
  Sanitize(&top);
  EXPECT_EQ(top.type_url(), kEmptyUrl);
  EXPECT_EQ(top.value(), "");
}

TEST(SanitizeTest, StatusDetailsAreSanitized) {
  sanitizetest::Holder h;
  h.mutable_status()->set_code(5);
  h.mutable_status()->set_message("not found");
  h.mutable_status()->add_details()->PackFrom(FullSecrets());
  Sanitize(&h);
  EXPECT_EQ(h.status().code(), 5);
  EXPECT_EQ(h.status().message(), "not found");
  sanitizetest::Secrets out;
  ASSERT_TRUE(h.status().details(0).UnpackTo(&out));
  EXPECT_EQ(out.text(), "**HIDDEN**");
}

TEST(SanitizeTest, WhichTypesHaveASanitizer) {
  struct Case {
    const pb::Descriptor* type;
    bool expected;
  };
  const std::vector<Case> cases = {
      {sanitizetest::Secrets::descriptor(), true},
      {sanitizetest::Tokens::descriptor(), true},
      {sanitizetest::Holder::descriptor(), true},
      {sanitizetest::Tree::descriptor(), true},
      {sanitizetest::Plain::descriptor(), false},
      {sanitizetest::Chain::descriptor(), false},
      {pb::Struct::descriptor(), false},
      {pb::Value::descriptor(), false},
      {pb::Any::descriptor(), true},
      {google::rpc::Status::descriptor(), true},
      // The common types of the schema: an operation has Any fields and a status, a
      // list response holds operations, events hold a status.
      {v1::Operation::descriptor(), true},
      {v1::ListOperationsResponse::descriptor(), true},
      {v1::ResourceEvent::descriptor(), true},
      {v1::RecurrentResourceEvent::descriptor(), true},
      {quorix::common::v1alpha1::Operation::descriptor(), true},
      {v1::ServiceError::descriptor(), false},
      {v1::Warnings::descriptor(), false},
      {v1::GetOperationRequest::descriptor(), false},
      {v1::Operation::RequestHeader::descriptor(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasSanitizer(*c.type), c.expected) << c.type->full_name();
  }
}

TEST(SanitizeTest, MessagesWithoutSanitizerAndNullAreUnchanged) {
  Sanitize(nullptr);
  sanitizetest::Chain chain;
  chain.set_name("a");
  chain.mutable_next()->set_name("b");
  const sanitizetest::Chain before = chain;
  Sanitize(&chain);
  EXPECT_TRUE(Same(chain, before));
}

TEST(SanitizeTest, RecursiveTypes) {
  sanitizetest::Tree tree;
  sanitizetest::Tree* node = &tree;
  for (int i = 0; i < 5; ++i) node = node->add_children();
  node->mutable_secrets()->set_text("deep secret");
  Sanitize(&tree);
  EXPECT_EQ(tree.children(0).children(0).children(0).children(0).children(0).secrets().text(),
            "**HIDDEN**");
}

TEST(SanitizeTest, CommonOperationTouchesOnlyItsAnyFields) {
  v1::Operation op;
  op.set_id("op1");
  op.set_description("create disk");
  op.set_created_by("serviceaccount-1");
  op.mutable_request()->PackFrom(FullSecrets());
  (*op.mutable_request_headers())["x-request-id"].add_values("r1");
  op.set_resource_id("computedisk-1");
  op.mutable_status()->add_details()->set_type_url("type.googleapis.com/no.such.Type");
  op.mutable_progress_tracker()->set_description("step");
  op.mutable_progress_data()->set_type_url("type.googleapis.com/no.such.Progress");
  op.mutable_progress_data()->set_value("secret");

  v1::Operation expected = op;
  expected.mutable_request()->PackFrom([] {
    sanitizetest::Secrets s = FullSecrets();
    Sanitize(&s);
    return s;
  }());
  expected.mutable_status()->mutable_details(0)->set_type_url(kEmptyUrl);
  expected.mutable_progress_data()->set_type_url(kEmptyUrl);
  expected.mutable_progress_data()->clear_value();

  Sanitize(&op);
  EXPECT_TRUE(Same(op, expected)) << op.DebugString();
}

TEST(SanitizeTest, AlphaOperationSanitizesEachAnyByItself) {
  quorix::common::v1alpha1::Operation op;
  op.mutable_request()->PackFrom(FullSecrets());
  op.mutable_resource()->set_type_url("type.googleapis.com/no.such.Resource");
  op.mutable_progress_data()->PackFrom(sanitizetest::Plain());
  Sanitize(&op);
  sanitizetest::Secrets out;
  ASSERT_TRUE(op.request().UnpackTo(&out));
  EXPECT_EQ(out.text(), "**HIDDEN**");
  EXPECT_EQ(op.resource().type_url(), kEmptyUrl);
  EXPECT_EQ(op.progress_data().type_url(), "type.googleapis.com/sanitizetest.Plain");
  EXPECT_FALSE(op.has_status());
}

TEST(SanitizeTest, ListOperationsResponseAndEvents) {
  v1::ListOperationsResponse list;
  list.add_operations()->mutable_request()->PackFrom(FullSecrets());
  list.add_operations();
  list.add_operations()->mutable_progress_data()->set_type_url("x/unknown.T");
  list.set_next_page_token("next");
  Sanitize(&list);
  sanitizetest::Secrets out;
  ASSERT_TRUE(list.operations(0).request().UnpackTo(&out));
  EXPECT_EQ(out.text(), "**HIDDEN**");
  EXPECT_EQ(list.operations(2).progress_data().type_url(), kEmptyUrl);
  EXPECT_EQ(list.next_page_token(), "next");

  v1::RecurrentResourceEvent recurrent;
  recurrent.set_occurrence_count(3);
  v1::ResourceEvent* event = recurrent.mutable_last_occurrence();
  event->set_code("DiskFull");
  event->set_message("disk is full");
  event->mutable_error()->add_details()->set_type_url("type.googleapis.com/unknown.Detail");
  event->mutable_error()->add_details()->PackFrom(v1::ServiceError());
  Sanitize(&recurrent);
  EXPECT_EQ(recurrent.last_occurrence().error().details(0).type_url(), kEmptyUrl);
  EXPECT_EQ(recurrent.last_occurrence().error().details(1).type_url(),
            "type.googleapis.com/quorix.common.v1.ServiceError");
  EXPECT_EQ(recurrent.last_occurrence().message(), "disk is full");
  EXPECT_EQ(recurrent.occurrence_count(), 3);

  v1::RecurrentResourceEvent without;
  without.set_occurrence_count(1);
  const v1::RecurrentResourceEvent before = without;
  Sanitize(&without);
  EXPECT_TRUE(Same(without, before));
}

}  // namespace
}  // namespace vosdk::proto
