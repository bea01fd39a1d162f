#include "vosdk/validate/validator.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "vosdk/validate/cel/proto_value.h"
#include "vosdk/validate/rule_set.h"

namespace vosdk::validate {
namespace {

using cel::Value;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using quorix::Error;

cel::Timestamp SystemNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  int64_t seconds = nanos / 1000000000;
  int64_t rest = nanos % 1000000000;
  if (rest < 0) {
    rest += 1000000000;
    --seconds;
  }
  return {seconds, static_cast<int32_t>(rest)};
}

bool IsZero(const Value& v) {
  if (v.IsNull()) return true;
  if (v.IsBool()) return !v.AsBool();
  if (v.IsInt()) return v.AsInt() == 0;
  if (v.IsUint()) return v.AsUint() == 0;
  if (v.IsDouble()) return v.AsDouble() == 0;
  if (v.IsString()) return v.AsString().empty();
  if (v.IsBytes()) return v.AsBytes().empty();
  if (v.IsDuration()) return v.AsDuration() == cel::Duration{};
  if (v.IsTimestamp()) return v.AsTimestamp() == cel::Timestamp{};
  if (v.IsList()) return v.AsList().Size() == 0;
  if (v.IsMap()) return v.AsMap().Size() == 0;
  if (v.IsMessage()) {
    std::vector<const FieldDescriptor*> set;
    v.AsMessage().GetReflection()->ListFields(v.AsMessage(), &set);
    return set.empty();
  }
  return false;
}

// The subscript of a map key in a field path: ["text"], [12], [true].
std::string KeySubscript(const Value& key) {
  if (key.IsString()) return "[" + quorix::Quote(key.AsString()) + "]";
  return "[" + cel::ToText(key) + "]";
}

// One walk over a message: collects violations, stops at the first runtime failure.
class Walk {
 public:
  explicit Walk(CheckContext context) : context_(context) {}

  void Message(const MessageRules& rules, const google::protobuf::Message& m) {
    if (failure_) return;
    const Value self = Value::Message(m);
    for (const ExpressionRule& rule : rules.expressions) Expression(rule, self, false);
    for (const MessageOneofRule& rule : rules.message_oneofs) MessageOneof(rule, m);
    for (const google::protobuf::OneofDescriptor* oneof : rules.required_oneofs) {
      if (!m.GetReflection()->HasOneof(m, oneof)) {
        const size_t mark = Push(std::string(oneof->name()));
        Add("required", "exactly one field is required in oneof", false);
        path_.resize(mark);
      }
    }
    for (const FieldRules& field : rules.fields) {
      if (failure_) return;
      Field(field, m);
    }
  }

  std::vector<Violation>& violations() { return violations_; }
  std::optional<Error>& failure() { return failure_; }

 private:
  size_t Push(const std::string& name) {
    const size_t mark = path_.size();
    if (!path_.empty()) path_ += '.';
    path_ += name;
    return mark;
  }

  void Add(std::string rule_id, std::string message, bool for_key) {
    violations_.push_back({path_, std::move(rule_id), std::move(message), for_key});
  }

  void Fail(std::string what) {
    if (!failure_) {
      failure_ = Error::Of(RuntimeError{}, fmt::format("runtime error: {}: {}",
                                                       path_.empty() ? "message" : path_, what));
    }
  }

  void MessageOneof(const MessageOneofRule& rule, const google::protobuf::Message& m) {
    int set = 0;
    std::string names;
    for (const FieldDescriptor* f : rule.fields) {
      if (cel::HasField(m, *f)) ++set;
      if (!names.empty()) names += ", ";
      names += f->name();
    }
    if (set > 1) Add("message.oneof", fmt::format("only one of {} can be set", names), false);
    if (set == 0 && rule.required) {
      Add("message.oneof", fmt::format("one of {} must be set", names), false);
    }
  }

  void Expression(const ExpressionRule& rule, const Value& self, bool for_key) {
    const Value result = rule.program.Evaluate(self);
    if (result.IsError()) {
      Fail(fmt::format("rule {}: {}", quorix::Quote(rule.id), result.AsError()));
    } else if (result.IsBool()) {
      if (!result.AsBool()) Add(rule.id, rule.message, for_key);
    } else if (result.IsString()) {
      if (!result.AsString().empty()) Add(rule.id, result.AsString(), for_key);
    } else {
      Fail(fmt::format("rule {} gives {}, not bool or string", quorix::Quote(rule.id),
                       result.TypeName()));
    }
  }

  void Checks(const std::vector<Check>& checks, const Value& v, bool for_key) {
    for (const Check& check : checks) {
      std::optional<Finding> finding = check(v, context_);
      if (!finding) continue;
      if (finding->runtime_error) {
        Fail(fmt::format("rule {}: {}", quorix::Quote(finding->rule_id), finding->message));
        return;
      }
      Add(std::move(finding->rule_id), std::move(finding->message), for_key);
    }
  }

  // `holder` and `field` locate the value when it is an Any (whose type URL the `any`
  // rules test); `index` is its position in a list, or -1.
  void One(const ValueRules& rules, const Value& v, bool for_key,
           const google::protobuf::Message* holder, const FieldDescriptor* field, int index) {
    if (rules.skip || failure_) return;
    if (rules.ignore_zero && IsZero(v)) return;
    for (const ExpressionRule& rule : rules.expressions) Expression(rule, v, for_key);
    if (rules.message && rules.message->has_rules && v.IsMessage()) {
      Message(*rules.message, v.AsMessage());
    }
    if (rules.checks.empty()) return;
    if (rules.checks_read_type_url && holder && field) {
      const google::protobuf::Message& any =
          index < 0 ? holder->GetReflection()->GetMessage(*holder, field)
                    : holder->GetReflection()->GetRepeatedMessage(*holder, field, index);
      const FieldDescriptor* url = any.GetDescriptor()->FindFieldByNumber(1);
      Checks(rules.checks, Value::String(any.GetReflection()->GetString(any, url)), for_key);
      return;
    }
    Checks(rules.checks, v, for_key);
  }

  void Field(const FieldRules& rules, const google::protobuf::Message& m) {
    const FieldDescriptor& field = *rules.field;
    const bool set = cel::HasField(m, field);
    const size_t mark = Push(std::string(field.name()));
    if (rules.required && !set) {
      Add("required", "value is required", false);
      path_.resize(mark);
      return;
    }
    if (rules.ignore_unset && !set) {
      path_.resize(mark);
      return;
    }
    const Value value = cel::FieldValue(m, field);
    if (rules.ignore_zero && IsZero(value)) {
      path_.resize(mark);
      return;
    }
    for (const ExpressionRule& rule : rules.expressions) Expression(rule, value, false);
    if (!rules.collection_checks.empty()) Checks(rules.collection_checks, value, false);
    if (field.is_map()) {
      // Entry by entry, each key and value read from its entry message.
      const int size = m.GetReflection()->FieldSize(m, &field);
      for (int i = 0; i < size && !failure_; ++i) {
        const google::protobuf::Message& entry =
            m.GetReflection()->GetRepeatedMessage(m, &field, i);
        const FieldDescriptor* key_field = entry.GetDescriptor()->FindFieldByNumber(1);
        const FieldDescriptor* value_field = entry.GetDescriptor()->FindFieldByNumber(2);
        const Value key = cel::FieldValue(entry, *key_field);
        const size_t mark_entry = path_.size();
        path_ += KeySubscript(key);
        One(rules.key, key, true, &entry, key_field, -1);
        One(rules.value, cel::FieldValue(entry, *value_field), false, &entry, value_field, -1);
        path_.resize(mark_entry);
      }
    } else if (field.is_repeated()) {
      const cel::List& list = value.AsList();
      for (size_t i = 0; i < list.Size() && !failure_; ++i) {
        const size_t item = path_.size();
        path_ += fmt::format("[{}]", i);
        One(rules.value, list.Get(i), false, &m, &field, static_cast<int>(i));
        path_.resize(item);
      }
    } else {
      One(rules.value, value, false, &m, &field, -1);
    }
    path_.resize(mark);
  }

  CheckContext context_;
  std::string path_;
  std::vector<Violation> violations_;
  std::optional<Error> failure_;
};

}  // namespace

Validator::Validator(ValidatorOptions options)
    : options_(std::move(options)), rules_(std::make_unique<RuleSet>()) {}

Validator::~Validator() = default;

quorix::Status Validator::Prepare(const google::protobuf::Descriptor& type) const {
  std::lock_guard lock(mu_);
  auto rules = rules_->Get(type);
  if (!rules) return std::unexpected(rules.error());
  return quorix::Ok();
}

quorix::Status Validator::Validate(const google::protobuf::Message& message) const {
  const MessageRules* rules = nullptr;
  {
    std::lock_guard lock(mu_);
    auto got = rules_->Get(*message.GetDescriptor());
    if (!got) return std::unexpected(got.error());
    rules = *got;
  }
  if (!rules->has_rules) return quorix::Ok();
  Walk walk(CheckContext{options_.now ? options_.now() : SystemNow()});
  walk.Message(*rules, message);
  if (walk.failure()) return std::unexpected(*walk.failure());
  if (walk.violations().empty()) return quorix::Ok();
  return std::unexpected(MakeValidationError(std::move(walk.violations())));
}

}  // namespace vosdk::validate
