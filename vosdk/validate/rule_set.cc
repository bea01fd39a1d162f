#include "vosdk/validate/rule_set.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "base/text.h"
#include "buf/validate/validate.pb.h"
#include "vosdk/validate/cel/proto_value.h"
#include "vosdk/validate/violation.h"

namespace vosdk::validate {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::OneofDescriptor;
using quorix::Error;
using quorix::Result;

// The type of one value of `field`: "string", "int64", a message's full name.
std::string ItemTypeText(const FieldDescriptor& field) {
  return field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE
             ? std::string(field.message_type()->full_name())
             : field.type_name();
}

std::string TypeText(const FieldDescriptor& field) {
  if (field.is_map()) return "map";
  return field.is_repeated() ? "repeated " + ItemTypeText(field) : ItemTypeText(field);
}

Result<std::vector<ExpressionRule>> CompileExpressions(
    const google::protobuf::RepeatedPtrField<buf::validate::Rule>& rules,
    const cel::TypePtr& this_type) {
  std::vector<ExpressionRule> out;
  for (const buf::validate::Rule& rule : rules) {
    auto program = cel::Program::Compile(rule.expression(), this_type);
    if (!program) {
      return std::unexpected(
          Error::Wrap(fmt::format("rule {}", quorix::Quote(rule.id())), program.error()));
    }
    const cel::Type::Kind kind = program->result_type()->kind();
    if (kind != cel::Type::Kind::kBool && kind != cel::Type::Kind::kString &&
        kind != cel::Type::Kind::kDyn) {
      return std::unexpected(
          Error(fmt::format("rule {}: the expression gives {}, not bool or string",
                            quorix::Quote(rule.id()), program->result_type()->Name())));
    }
    out.push_back({rule.id(), rule.message(), std::move(*program)});
  }
  return out;
}

// The name of the member of FieldRules' `type` that is set ("string", "int64", …), or "".
std::string TypeRuleName(const buf::validate::FieldRules& rules) {
  const OneofDescriptor* type = rules.GetDescriptor()->FindOneofByName("type");
  const FieldDescriptor* set = rules.GetReflection()->GetOneofFieldDescriptor(rules, type);
  return set ? std::string(set->name()) : "";
}

const google::protobuf::Message& TypeRuleSet(const buf::validate::FieldRules& rules) {
  const OneofDescriptor* type = rules.GetDescriptor()->FindOneofByName("type");
  const FieldDescriptor* set = rules.GetReflection()->GetOneofFieldDescriptor(rules, type);
  return rules.GetReflection()->GetMessage(rules, set);
}

// The rules of one item, key or value: `value_field` describes its type.
Result<ValueRules> CompileItem(const buf::validate::FieldRules& rules,
                               const FieldDescriptor& value_field) {
  ValueRules out;
  out.skip = rules.ignore() == buf::validate::IGNORE_ALWAYS;
  out.ignore_zero = rules.ignore() == buf::validate::IGNORE_IF_ZERO_VALUE;
  auto expressions = CompileExpressions(rules.cel(), cel::ItemType(value_field));
  if (!expressions) return std::unexpected(expressions.error());
  out.expressions = std::move(*expressions);
  const std::string name = TypeRuleName(rules);
  if (!name.empty()) {
    if (!RulesFitField(name, value_field, true)) {
      return std::unexpected(Error(
          fmt::format("{} rules do not fit values of type {}", name, ItemTypeText(value_field))));
    }
    auto checks = CompileTypeRules(name, TypeRuleSet(rules), value_field);
    if (!checks) return std::unexpected(checks.error());
    out.checks = std::move(*checks);
    out.checks_read_type_url = name == "any";
  }
  return out;
}

// Whether values of `field` are messages that may have rules of their own (the
// well-known types have none and are read in their own forms).
bool HoldsRuleMessages(const FieldDescriptor& field) {
  return field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE &&
         field.message_type()->well_known_type() == Descriptor::WELLKNOWNTYPE_UNSPECIFIED;
}

}  // namespace

Result<const MessageRules*> RuleSet::Get(const Descriptor& type) {
  if (auto f = failures_.find(&type); f != failures_.end()) return std::unexpected(f->second);
  if (auto r = rules_.find(&type); r != rules_.end()) return r->second.get();
  std::vector<const Descriptor*> created;
  Result<const MessageRules*> built = Reach(type, created);
  if (!built) {
    // Nothing of a failed compilation is kept but the failure.
    for (const Descriptor* d : created) rules_.erase(d);
    Error error =
        built.error().Is<CompilationError>()
            ? built.error()
            : Error::Of(CompilationError{}, Error::Wrap("compilation error", built.error()));
    failures_.emplace(&type, error);
    return std::unexpected(error);
  }
  // A type has rules when it declares one or reaches a type that has; cycles settle
  // after a few rounds.
  for (bool changed = true; changed;) {
    changed = false;
    for (const Descriptor* d : created) {
      MessageRules& m = *rules_.at(d);
      if (m.has_rules) continue;
      for (const FieldRules& f : m.fields) {
        if ((f.value.message && f.value.message->has_rules) ||
            (f.key.message && f.key.message->has_rules)) {
          m.has_rules = true;
          changed = true;
          break;
        }
      }
    }
  }
  // Fields that neither check anything nor lead to rules are dropped from the walk.
  for (const Descriptor* d : created) {
    MessageRules& m = *rules_.at(d);
    std::erase_if(m.fields, [](const FieldRules& f) {
      const bool leads = f.value.message && f.value.message->has_rules;
      return !leads && !f.required && f.expressions.empty() && f.collection_checks.empty() &&
             !f.value.HasOwnRules() && !f.key.HasOwnRules();
    });
  }
  return *built;
}

Result<const MessageRules*> RuleSet::Reach(const Descriptor& type,
                                           std::vector<const Descriptor*>& created) {
  if (auto f = failures_.find(&type); f != failures_.end()) return std::unexpected(f->second);
  if (auto r = rules_.find(&type); r != rules_.end()) return r->second.get();
  auto built = Build(type, created);
  if (!built) return std::unexpected(built.error());
  return *built;
}

Result<MessageRules*> RuleSet::Build(const Descriptor& type,
                                     std::vector<const Descriptor*>& created) {
  auto owned = std::make_unique<MessageRules>();
  MessageRules* m = owned.get();
  m->type = &type;
  rules_.emplace(&type, std::move(owned));
  created.push_back(&type);

  auto fail = [&](std::string_view where, const Error& cause) {
    return std::unexpected(Error::Of(
        CompilationError{}, Error::Wrap(fmt::format("compilation error: {}", where), cause)));
  };

  const buf::validate::MessageRules& own = type.options().GetExtension(buf::validate::message);
  if (own.disabled()) return m;
  const std::string message_name(type.full_name());

  auto expressions = CompileExpressions(own.cel(), cel::Type::Message(type));
  if (!expressions) return fail(fmt::format("message {}", message_name), expressions.error());
  m->expressions = std::move(*expressions);

  // Fields named by a message-level oneof rule are checked only when set.
  std::set<const FieldDescriptor*> in_message_oneof;
  for (const buf::validate::MessageOneofRule& rule : own.oneof()) {
    MessageOneofRule compiled;
    compiled.required = rule.required();
    if (rule.fields().empty()) {
      return fail(fmt::format("message {}", message_name), Error("a oneof rule names no field"));
    }
    for (const std::string& name : rule.fields()) {
      const FieldDescriptor* field = type.FindFieldByName(name);
      if (!field) {
        return fail(
            fmt::format("message {}", message_name),
            Error(fmt::format("a oneof rule names the unknown field {}", quorix::Quote(name))));
      }
      if (std::find(compiled.fields.begin(), compiled.fields.end(), field) !=
          compiled.fields.end()) {
        return fail(fmt::format("message {}", message_name),
                    Error(fmt::format("a oneof rule names {} twice", quorix::Quote(name))));
      }
      compiled.fields.push_back(field);
      in_message_oneof.insert(field);
    }
    m->message_oneofs.push_back(std::move(compiled));
  }

  for (int i = 0; i < type.oneof_decl_count(); ++i) {
    const OneofDescriptor* oneof = type.oneof_decl(i);
    if (oneof->is_synthetic()) continue;
    if (oneof->options().GetExtension(buf::validate::oneof).required()) {
      m->required_oneofs.push_back(oneof);
    }
  }
  if (!m->expressions.empty() || !m->message_oneofs.empty() || !m->required_oneofs.empty()) {
    m->has_rules = true;
  }

  for (int i = 0; i < type.field_count(); ++i) {
    const FieldDescriptor& field = *type.field(i);
    const buf::validate::FieldRules& rules = field.options().GetExtension(buf::validate::field);
    if (rules.ignore() == buf::validate::IGNORE_ALWAYS) continue;
    const std::string where = fmt::format("field {}", field.full_name());
    FieldRules f;
    f.field = &field;
    f.required = rules.required();
    f.ignore_zero =
        rules.ignore() == buf::validate::IGNORE_IF_ZERO_VALUE || in_message_oneof.contains(&field);
    f.ignore_unset = field.has_presence() || f.ignore_zero;

    const std::string type_rules = TypeRuleName(rules);
    if (!type_rules.empty() && !RulesFitField(type_rules, field, false)) {
      return fail(where, Error(fmt::format("{} rules do not fit a field of type {}", type_rules,
                                           TypeText(field))));
    }
    auto expressions = CompileExpressions(rules.cel(), cel::FieldType(field));
    if (!expressions) return fail(where, expressions.error());

    if (field.is_map()) {
      f.expressions = std::move(*expressions);
      const Descriptor& entry = *field.message_type();
      const FieldDescriptor& key = *entry.FindFieldByNumber(1);
      const FieldDescriptor& value = *entry.FindFieldByNumber(2);
      if (type_rules == "map") {
        f.collection_checks = CompileMapRules(rules.map());
        if (rules.map().has_keys()) {
          auto k = CompileItem(rules.map().keys(), key);
          if (!k) return fail(where + " keys", k.error());
          f.key = std::move(*k);
        }
        if (rules.map().has_values()) {
          auto v = CompileItem(rules.map().values(), value);
          if (!v) return fail(where + " values", v.error());
          f.value = std::move(*v);
        }
      }
      if (HoldsRuleMessages(value)) {
        auto child = Reach(*value.message_type(), created);
        if (!child) return std::unexpected(child.error());
        f.value.message = *child;
      }
    } else if (field.is_repeated()) {
      f.expressions = std::move(*expressions);
      if (type_rules == "repeated") {
        auto checks = CompileRepeatedRules(rules.repeated(), field);
        if (!checks) return fail(where, checks.error());
        f.collection_checks = std::move(*checks);
        if (rules.repeated().has_items()) {
          auto items = CompileItem(rules.repeated().items(), field);
          if (!items) return fail(where + " items", items.error());
          f.value = std::move(*items);
        }
      }
      if (HoldsRuleMessages(field)) {
        auto child = Reach(*field.message_type(), created);
        if (!child) return std::unexpected(child.error());
        f.value.message = *child;
      }
    } else {
      // A singular field's expressions belong to its value, which they see before the
      // value's message rules and its standard rules.
      f.value.expressions = std::move(*expressions);
      if (!type_rules.empty()) {
        auto checks = CompileTypeRules(type_rules, TypeRuleSet(rules), field);
        if (!checks) return fail(where, checks.error());
        f.value.checks = std::move(*checks);
        f.value.checks_read_type_url = type_rules == "any";
      }
      if (HoldsRuleMessages(field)) {
        auto child = Reach(*field.message_type(), created);
        if (!child) return std::unexpected(child.error());
        f.value.message = *child;
      }
    }
    if (f.required || !f.expressions.empty() || !f.collection_checks.empty() ||
        f.value.HasOwnRules() || f.key.HasOwnRules()) {
      m->has_rules = true;
    }
    m->fields.push_back(std::move(f));
  }
  return m;
}

}  // namespace vosdk::validate
