// Every rule in the registered schema compiles: an expression outside the supported
// language, a misspelt field, a rule that does not fit its field's type or a bad pattern
// fails here, not in a user's validate-only run. New schema packages are covered as soon
// as they are registered.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "base/testing/error_matchers.h"
#include "buf/validate/validate.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/validate/validator.h"

namespace vosdk::validate {
namespace {

using google::protobuf::Descriptor;

void ForEachMessage(const google::protobuf::FileDescriptor& file,
                    const std::function<void(const Descriptor&)>& visit) {
  std::function<void(const Descriptor&)> walk = [&](const Descriptor& d) {
    visit(d);
    for (int i = 0; i < d.nested_type_count(); ++i) walk(*d.nested_type(i));
  };
  for (int i = 0; i < file.message_type_count(); ++i) walk(*file.message_type(i));
}

// The expressions that `type` declares on itself and its fields (items, keys, values too).
void CollectExpressions(const Descriptor& type, std::set<std::string>& out, int& count) {
  for (const auto& rule : type.options().GetExtension(buf::validate::message).cel()) {
    out.insert(rule.expression());
    ++count;
  }
  for (int i = 0; i < type.field_count(); ++i) {
    const buf::validate::FieldRules& rules =
        type.field(i)->options().GetExtension(buf::validate::field);
    for (const auto* nested :
         {&rules, &rules.repeated().items(), &rules.map().keys(), &rules.map().values()}) {
      for (const auto& rule : nested->cel()) {
        out.insert(rule.expression());
        ++count;
      }
    }
  }
}

TEST(RegistryTest, CompilesEveryRuleOfTheSchema) {
  const Validator validator;
  std::set<std::string> distinct;
  int expressions = 0, messages = 0;
  for (const std::string& path : vosdk::proto::RegisteredFiles()) {
    const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(path);
    ASSERT_NE(file, nullptr) << path;
    ForEachMessage(*file, [&](const Descriptor& type) {
      ++messages;
      CollectExpressions(type, distinct, expressions);
      EXPECT_THAT(validator.Prepare(type), quorix::IsOk()) << type.full_name();
    });
  }
  // The schema's expressions are many; finding none would mean the options were not read.
  EXPECT_GT(expressions, 40);
  EXPECT_GT(distinct.size(), 20u);
  RecordProperty("messages", messages);
  RecordProperty("expressions", expressions);
  RecordProperty("distinct_expressions", static_cast<int>(distinct.size()));
}

TEST(RegistryTest, EmptyMessagesValidateWithoutFailing) {
  // An empty message may break rules, but no rule fails to run on it.
  const Validator validator;
  for (const std::string& path : vosdk::proto::RegisteredFiles()) {
    const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(path);
    ForEachMessage(*file, [&](const Descriptor& type) {
      if (type.options().map_entry()) return;
      const google::protobuf::Message* prototype =
          google::protobuf::MessageFactory::generated_factory()->GetPrototype(&type);
      const quorix::Status status = validator.Validate(*prototype);
      if (!status) {
        EXPECT_TRUE(status.error().Is<ValidationError>())
            << type.full_name() << ": " << status.error().Message();
      }
    });
  }
}

}  // namespace
}  // namespace vosdk::validate
