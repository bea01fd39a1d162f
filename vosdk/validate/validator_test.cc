#include "vosdk/validate/validator.h"

#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/error_matchers.h"
#include "vosdk/validate/testdata/bad_rules.pb.h"
#include "vosdk/validate/testdata/rules.pb.h"

namespace vosdk::validate {
namespace {

using google::protobuf::Message;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::string_view kPackage = "vosdk.validate.testdata.";

// A fixed present for the timestamp rules: 1970-01-12T13:46:40Z.
constexpr int64_t kNow = 1000000;

ValidatorOptions FixedClock() {
  return ValidatorOptions{[] { return cel::Timestamp{kNow, 0}; }};
}

std::unique_ptr<Message> Parse(std::string_view type, const std::string& text) {
  const auto* descriptor =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
          std::string(kPackage) + std::string(type));
  EXPECT_NE(descriptor, nullptr) << type;
  if (!descriptor) return nullptr;
  std::unique_ptr<Message> message(
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, message.get())) << text;
  return message;
}

// The violations as "path: message [id]" lines, or the text of another error.
std::vector<std::string> Lines(const quorix::Status& status) {
  std::vector<std::string> out;
  if (status) return out;
  const ValidationError* found = status.error().As<ValidationError>();
  if (!found) return {"error: " + status.error().Message()};
  for (const Violation& v : found->violations) {
    std::ostringstream line;
    line << v;
    out.push_back(line.str());
  }
  return out;
}

struct Case {
  std::string name;
  std::string type;
  std::string text;
  std::vector<std::string> want;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.type << " {" << c.text << "}"; }

class RuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(RuleTest, FindsTheViolations) {
  const Validator validator(FixedClock());
  std::unique_ptr<Message> message = Parse(GetParam().type, GetParam().text);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(Lines(validator.Validate(*message)), GetParam().want);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Required, RuleTest,
    ::testing::Values(
        Case{"Unset",
             "Required",
             "",
             {"choice: exactly one field is required in oneof [required]",
              "text: value is required [required]", "number: value is required [required]",
              "flag: value is required [required]", "color: value is required [required]",
              "inner: value is required [required]", "list: value is required [required]",
              "dict: value is required [required]", "maybe: value is required [required]"}},
        Case{"AllSet",
             "Required",
             "text: 'a' number: -1 flag: true color: RED inner { name: 'n' } list: '' "
             "dict { key: '' value: '' } maybe: 0 right: false",
             {}},
        // A required message is satisfied by its presence; its own rules still apply.
        Case{"PresentButEmptyMessage",
             "Required",
             "text: 'a' number: 1 flag: true color: GREEN inner {} list: 'x' dict { key: 'k' } "
             "maybe: 1 left: ''",
             {"inner.name: value length must be at least 1 characters [string.min_len]"}},
        Case{
            "ZeroEnum",
            "Required",
            "text: 'a' number: 1 flag: true color: COLOR_UNSPECIFIED inner { name: 'n' } list: 'x' "
            "dict { key: 'k' } maybe: 1 left: 'l'",
            {"color: value is required [required]"}},
        Case{"OptionalOneofWithoutRule",
             "Required",
             "text: 'a' number: 1 flag: true color: RED inner { name: 'n' } list: 'x' "
             "dict { key: 'k' } maybe: 1 left: 'l' up: 'u'",
             {}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Strings, RuleTest,
    ::testing::Values(
        Case{"Unset", "Strings", "", {}},
        Case{
            "AllValid",
            "Strings",
            "constant: 'fixed' len: '\u00e4bc' min_len: 'ab' max_len: '\u00e4\u00f6\u00fc' "
            "len_bytes: '\u00e4\u00f6' min_bytes: '\u00e9' max_bytes: '\u00e4b' pattern: 'abc' "
            "prefix: 'prefix' suffix: 'mypost' contains: 'amidb' not_contains: 'good' in_list: 'b' "
            "not_in_list: 'y' email: 'a.b+c@example.com' hostname: 'a-b.example.' ip: '::1' "
            "ipv4: '10.0.0.1' ipv6: 'fe80::1%eth0' ip_prefix: '10.0.0.0/8' "
            "ipv4_with_prefixlen: '10.0.0.1/8' uuid: '123e4567-e89b-12d3-a456-426614174000' "
            "host_and_port: '[::1]:80' address: '10.1.1.1' header_name: ':path' search: 'abbbc' "
            "length_range: 'abcd' tuuid: '123e4567e89b12d3a456426614174000'",
            {}},
        Case{"Const",
             "Strings",
             "constant: 'other'",
             {"constant: value must equal `fixed` [string.const]"}},
        Case{"LenCountsCharacters",
             "Strings",
             "len: 'ab' min_len: '\u00e9' max_len: 'abcd'",
             {"len: value length must be 3 characters [string.len]",
              "min_len: value length must be at least 2 characters [string.min_len]",
              "max_len: value length must be at most 3 characters [string.max_len]"}},
        Case{"BytesCountBytes",
             "Strings",
             "len_bytes: 'abc' min_bytes: 'a' max_bytes: '\u00e4\u00e4'",
             {"len_bytes: value length must be 4 bytes [string.len_bytes]",
              "min_bytes: value length must be at least 2 bytes [string.min_bytes]",
              "max_bytes: value length must be at most 3 bytes [string.max_bytes]"}},
        Case{"Pattern",
             "Strings",
             "pattern: 'Abc'",
             {"pattern: value does not match regex pattern `^[a-z]+$` [string.pattern]"}},
        // A present empty text is checked like any other.
        Case{"PatternOnEmpty",
             "Strings",
             "pattern: ''",
             {"pattern: value does not match regex pattern `^[a-z]+$` [string.pattern]"}},
        Case{"PatternSearches",
             "Strings",
             "search: 'ac'",
             {"search: value does not match regex pattern `b+` [string.pattern]"}},
        Case{"Affixes",
             "Strings",
             "prefix: 'xpre' suffix: 'postx' contains: 'mi' not_contains: 'isbad'",
             {"prefix: value does not have prefix `pre` [string.prefix]",
              "suffix: value does not have suffix `post` [string.suffix]",
              "contains: value does not contain substring `mid` [string.contains]",
              "not_contains: value contains substring `bad` [string.not_contains]"}},
        Case{"Lists",
             "Strings",
             "in_list: 'c' not_in_list: 'x'",
             {"in_list: value must be in list [\"a\", \"b\"] [string.in]",
              "not_in_list: value must not be in list [\"x\"] [string.not_in]"}},
        Case{"EmptyFormats",
             "Strings",
             "email: '' hostname: '' ip: '' uuid: '' header_name: ''",
             {"email: value is empty, which is not a valid email address [string.email_empty]",
              "hostname: value is empty, which is not a valid hostname [string.hostname_empty]",
              "ip: value is empty, which is not a valid IP address [string.ip_empty]",
              "uuid: value is empty, which is not a valid UUID [string.uuid_empty]",
              "header_name: value is empty, which is not a valid HTTP header name "
              "[string.well_known_regex.header_name_empty]"}},
        Case{"BadFormats",
             "Strings",
             "email: 'a@b@c' hostname: '1.2.3' ip: '1.2.3' ipv4: '10.0.0.01' ipv6: '1.2.3.4' "
             "ip_prefix: '10.0.0.1/8' ipv4_with_prefixlen: '10.0.0.1/33' "
             "uuid: '123e4567e89b12d3a456426614174000' host_and_port: 'example.com' address: '-x' "
             "header_name: 'bad header' tuuid: 'x'",
             {"email: value must be a valid email address [string.email]",
              "hostname: value must be a valid hostname [string.hostname]",
              "ip: value must be a valid IP address [string.ip]",
              "ipv4: value must be a valid IPv4 address [string.ipv4]",
              "ipv6: value must be a valid IPv6 address [string.ipv6]",
              "ip_prefix: value must be a valid IP prefix [string.ip_prefix]",
              "ipv4_with_prefixlen: value must be a valid IPv4 address with prefix length "
              "[string.ipv4_with_prefixlen]",
              "uuid: value must be a valid UUID [string.uuid]",
              "host_and_port: value must be a valid host (hostname or IP address) and port pair "
              "[string.host_and_port]",
              "address: value must be a valid hostname, or ip address [string.address]",
              "header_name: value must be a valid HTTP header name "
              "[string.well_known_regex.header_name]",
              "tuuid: value must be a valid trimmed UUID [string.tuuid]"}},
        Case{"RangeOfLengths",
             "Strings",
             "length_range: 'a'",
             {"length_range: value length must be at least 2 characters [string.min_len]"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Bytes, RuleTest,
    ::testing::Values(
        Case{"AllValid",
             "Bytes",
             "constant: '\\001\\002' len: 'ab' min_len: 'ab' max_len: 'ab' pattern: 'abc' "
             "prefix: '\\001x' suffix: 'a\\377' contains: 'xaby' in_list: 'a' not_in_list: 'y' "
             "ip: '\\n\\000\\000\\001' ipv4: 'abcd' ipv6: '0123456789abcdef'",
             {}},
        Case{"Broken",
             "Bytes",
             "constant: '\\001' len: 'a' min_len: 'a' max_len: 'abc' pattern: 'ABC' prefix: 'x' "
             "suffix: 'a' contains: 'ba' in_list: 'c' not_in_list: 'x' ip: 'abcde' "
             "ipv4: '0123456789abcdef' ipv6: ''",
             {"constant: value must be 0102 [bytes.const]",
              "len: value length must be 2 bytes [bytes.len]",
              "min_len: value length must be at least 2 bytes [bytes.min_len]",
              "max_len: value must be at most 2 bytes [bytes.max_len]",
              "pattern: value must match regex pattern `^[a-z]+$` [bytes.pattern]",
              "prefix: value does not have prefix 01 [bytes.prefix]",
              "suffix: value does not have suffix ff [bytes.suffix]",
              "contains: value does not contain 6162 [bytes.contains]",
              "in_list: value must be in list [a, b] [bytes.in]",
              "not_in_list: value must not be in list [x] [bytes.not_in]",
              "ip: value must be a valid IP address [bytes.ip]",
              "ipv4: value must be a valid IPv4 address [bytes.ipv4]",
              "ipv6: value is empty, which is not a valid IPv6 address [bytes.ipv6_empty]"}},
        // A pattern reads text: bytes that are not UTF-8 stop the validation.
        Case{"PatternOverBinary",
             "Bytes",
             "pattern: '\\377'",
             {"error: runtime error: pattern: rule \"bytes.pattern\": value must be valid UTF-8 to "
              "apply regexp"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Numbers, RuleTest,
    ::testing::Values(
        Case{"AtTheBounds",
             "Numbers",
             "gt: 6 gte: 5 lt: 4 lte: 5 gte_lte: 128 gt_lt: 9 gt_lt_exclusive: 11 "
             "gte_lte_exclusive: 0 gt_lte: 3 gte_lt: 1 double_gt: 1.5000001 finite: 1 constant: 7 "
             "in_list: 3 not_in_list: 1 unit: 0 big: -9223372036854775808 small: 4294967294",
             {}},
        Case{"OneSidedBounds",
             "Numbers",
             "gt: 5 gte: 4 lt: 5 lte: 6",
             {"gt: value must be greater than 5 [int32.gt]",
              "gte: value must be greater than or equal to 5 [int32.gte]",
              "lt: value must be less than 5 [int32.lt]",
              "lte: value must be less than or equal to 5 [int32.lte]"}},
        Case{"Ranges",
             "Numbers",
             "gte_lte: 129 gt_lt: 0 gt_lte: 1 gte_lt: 3",
             {"gte_lte: value must be greater than or equal to 0 and less than or equal to 128 "
              "[int64.gte_lte]",
              "gt_lt: value must be greater than 0 and less than 10 [int64.gt_lt]",
              "gt_lte: value must be greater than 1 and less than or equal to 3 [uint32.gt_lte]",
              "gte_lt: value must be greater than or equal to 1 and less than 3 [uint64.gte_lt]"}},
        Case{"BelowARange",
             "Numbers",
             "gte_lte: -1",
             {"gte_lte: value must be greater than or equal to 0 and less than or equal to 128 "
              "[int64.gte_lte]"}},
        // With the upper bound below the lower one the range excludes the values between them.
        Case{"ExclusiveRanges",
             "Numbers",
             "gt_lt_exclusive: 5 gte_lte_exclusive: 5",
             {"gt_lt_exclusive: value must be greater than 10 or less than 0 "
              "[int64.gt_lt_exclusive]",
              "gte_lte_exclusive: value must be greater than or equal to 10 or less than or equal "
              "to 0 [int64.gte_lte_exclusive]"}},
        Case{"ExclusiveRangeEdges",
             "Numbers",
             "gt_lt_exclusive: 10 gte_lte_exclusive: 10",
             {"gt_lt_exclusive: value must be greater than 10 or less than 0 "
              "[int64.gt_lt_exclusive]"}},
        Case{"Doubles",
             "Numbers",
             "double_gt: 1.5 finite: inf unit: 1.5",
             {"double_gt: value must be greater than 1.5 [double.gt]",
              "finite: value must be finite [float.finite]",
              "unit: value must be greater than or equal to 0 and less than or equal to 1 "
              "[double.gte_lte]"}},
        Case{"NanIsOutsideEveryBound",
             "Numbers",
             "double_gt: nan unit: nan finite: nan",
             {"double_gt: value must be greater than 1.5 [double.gt]",
              "finite: value must be finite [float.finite]",
              "unit: value must be greater than or equal to 0 and less than or equal to 1 "
              "[double.gte_lte]"}},
        Case{"ConstAndLists",
             "Numbers",
             "constant: 8 in_list: 4 not_in_list: 0",
             {"constant: value must equal 7 [sint32.const]",
              "in_list: value must be in list [1, 2, 3] [fixed64.in]",
              "not_in_list: value must not be in list [0] [sfixed32.not_in]"}},
        Case{"ExtremeValues",
             "Numbers",
             "big: -9223372036854775807 small: 4294967295",
             {"big: value must be less than -9223372036854775807 [sint64.lt]",
              "small: value must be less than or equal to 4294967294 [fixed32.lte]"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Enums, RuleTest,
    ::testing::Values(
        Case{"Valid",
             "Enums",
             "defined: GREEN constant: RED in_list: GREEN not_in_list: RED flag: true",
             {}},
        Case{"ZeroIsDefined", "Enums", "", {}},
        Case{"Broken",
             "Enums",
             "defined: 7 constant: GREEN in_list: COLOR_UNSPECIFIED not_in_list: GREEN flag: false",
             {"defined: value must be one of the defined enum values [enum.defined_only]",
              "constant: value must equal 1 [enum.const]",
              "in_list: value must be in list [1, 2] [enum.in]",
              "not_in_list: value must not be in list [2] [enum.not_in]",
              "flag: value must equal true [bool.const]"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Times, RuleTest,
    ::testing::Values(
        Case{"Unset", "Times", "", {}},
        Case{"Valid",
             "Times",
             "not_negative {} range { seconds: 1 nanos: 1 } in_list { nanos: 500000000 } "
             "before_now { seconds: 999999 } after_now { seconds: 1000001 } "
             "within { seconds: 1000060 } after { seconds: 1001 } "
             "any_in { [type.googleapis.com/google.protobuf.Duration] {} } "
             "any_not_in { [type.googleapis.com/google.protobuf.Duration] {} } "
             "wrapped { value: 1 } wrapped_text { value: 'ab' }",
             {}},
        Case{
            "Broken",
            "Times",
            "not_negative { nanos: -1 } range { seconds: 1 } in_list { seconds: 2 } "
            "before_now { seconds: 1000000 } after_now { seconds: 10 } within { seconds: 1000061 } "
            "after { seconds: 1000 } "
            "any_in { [type.googleapis.com/google.protobuf.Timestamp] {} } "
            "any_not_in { [type.googleapis.com/google.protobuf.Timestamp] {} } "
            "wrapped {} wrapped_text { value: 'a' }",
            {"not_negative: value must be greater than or equal to 0s [duration.gte]",
             "range: value must be greater than 1s and less than or equal to 60s "
             "[duration.gt_lte]",
             "in_list: value must be in list [1s, 0.5s] [duration.in]",
             "before_now: value must be less than now [timestamp.lt_now]",
             "after_now: value must be greater than now [timestamp.gt_now]",
             "within: value must be within 60s of now [timestamp.within]",
             "after: value must be greater than 1970-01-01T00:16:40Z [timestamp.gt]",
             "any_in: type URL must be in the allow list [any.in]",
             "any_not_in: type URL must not be in the block list [any.not_in]",
             "wrapped: value must be greater than 0 [int32.gt]",
             "wrapped_text: value length must be at least 2 characters [string.min_len]"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Collections, RuleTest,
    ::testing::Values(
        Case{"Empty", "Collections", "", {}},
        Case{"ItemCounts",
             "Collections",
             "min_items: 'a' max_items: ['a', 'b', 'c'] unique: [1, 2, 1]",
             {"min_items: value must contain at least 2 item(s) [repeated.min_items]",
              "max_items: value must contain no more than 2 item(s) [repeated.max_items]",
              "unique: repeated value must contain unique items [repeated.unique]"}},
        Case{"ItemsByIndex",
             "Collections",
             "items: ['ab', 'c', 'de', ''] items_cel: ['ok', 'Bad']",
             {"items[1]: value length must be at least 2 characters [string.min_len]",
              "items[3]: value length must be at least 2 characters [string.min_len]",
              "items_cel[1]: must be lower case [item.lower]"}},
        Case{"MessagesInLists",
             "Collections",
             "messages { name: 'a' children { name: 'b' } children {} } messages {}",
             {"messages[0].children[1].name: value length must be at least 1 characters "
              "[string.min_len]",
              "messages[1].name: value length must be at least 1 characters [string.min_len]"}},
        Case{"PairCounts",
             "Collections",
             "pairs { key: 'a' value: 1 }",
             {"pairs: map must be at least 2 entries [map.min_pairs]"}},
        Case{"TooManyPairs",
             "Collections",
             "pairs { key: 'a' } pairs { key: 'b' } pairs { key: 'c' } pairs { key: 'd' }",
             {"pairs: map must be at most 3 entries [map.max_pairs]"}},
        Case{"MapKeysAndValues",
             "Collections",
             "keys { key: 'Ab' value: 'x' } keys { key: 'ok' } "
             "value_rules { key: 'k' value: 'long' } value_rules { key: 'a\"b' value: 'ok' } "
             "bool_keys { key: true value: '' }",
             {"keys[\"Ab\"]: value does not match regex pattern `^[a-z]+$` [string.pattern]",
              "value_rules[\"k\"]: value length must be at most 3 characters [string.max_len]",
              "bool_keys[true]: value length must be at least 1 characters [string.min_len]"}},
        Case{"MessagesInMaps",
             "Collections",
             "values { key: -3 value {} } values { key: 5 value { name: 'n' by_name { key: 'x' "
             "value {} } } }",
             {"values[-3].name: value length must be at least 1 characters [string.min_len]",
              "values[5].by_name[\"x\"].name: value length must be at least 1 characters "
              "[string.min_len]"}},
        Case{"WholeListRule",
             "Collections",
             "cidrs: ['10.0.0.0/16', '/12', '/8']",
             {"cidrs: value must be a CIDR block or prefix length from \"/12\" to \"/28\" "
              "[list.cidrs]"}},
        Case{"WholeListRulePasses", "Collections", "cidrs: ['/16', 'anything/28']", {}},
        Case{"ZeroItemsSkipped",
             "Collections",
             "items_ignore_zero: ['', 'ab', 'abc']",
             {"items_ignore_zero[1]: value length must be at least 3 characters [string.min_len]"}},
        Case{"WholeMapRule",
             "Collections",
             "labels { key: 'a' } labels { key: 'b' } labels { key: 'c' }",
             {"labels: at most two labels [labels.few]"}},
        Case{"AnyItems",
             "Collections",
             "anys { [type.googleapis.com/google.protobuf.Empty] {} } "
             "anys { [type.googleapis.com/google.protobuf.Duration] {} } "
             "any_values { key: 'e' value { [type.googleapis.com/google.protobuf.Empty] {} } } "
             "any_values { key: 'u' value { type_url: 'type.googleapis.com/no.such.Type' } }",
             {"anys[1]: type URL must be in the allow list [any.in]",
              "any_values[\"u\"]: type URL must be in the allow list [any.in]"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Ignore, RuleTest,
    ::testing::Values(
        // A scalar without presence is checked at its zero value too; fields with presence
        // and IGNORE_IF_ZERO_VALUE fields are not.
        Case{"Empty",
             "Ignores",
             "",
             {"zero_checked: value must be greater than or equal to 1 [int64.gte]"}},
        Case{"IfZeroValue",
             "Ignores",
             "zero_checked: 1 if_zero: 'ab'",
             {"if_zero: value length must be at least 3 characters [string.min_len]"}},
        Case{"Always", "Ignores", "zero_checked: 1 always: 'a'", {}},
        Case{"PresentZeroIgnored", "Ignores", "zero_checked: 1 optional_zero: 0", {}},
        Case{"PresentNonZeroChecked",
             "Ignores",
             "zero_checked: 1 optional_zero: -1",
             {"optional_zero: value must be greater than 0 [int64.gt]"}},
        Case{"PresentZeroChecked",
             "Ignores",
             "zero_checked: 1 optional_checked: 0",
             {"optional_checked: value must be greater than 0 [int64.gt]"}},
        Case{"UnsetMessageNotDescended", "Ignores", "zero_checked: 1", {}},
        Case{"SetMessageDescended",
             "Ignores",
             "zero_checked: 1 inner {}",
             {"inner.name: value length must be at least 1 characters [string.min_len]"}},
        // A field's own expressions come before the rules of the message it holds.
        Case{"FieldRuleOnMessage",
             "Ignores",
             "zero_checked: 1 inner_cel { name: 'x' }",
             {"inner_cel: inner must not be x [inner.not_x]"}},
        Case{"FieldRuleAndNestedRule",
             "Ignores",
             "zero_checked: 1 inner_cel {}",
             {"inner_cel.name: value length must be at least 1 characters [string.min_len]"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Expressions, RuleTest,
    ::testing::Values(
        Case{"Valid", "Expressions", "a: 2 b: 1", {}},
        Case{"MessageRuleHasNoPath",
             "Expressions",
             "a: 1 b: 2",
             {"a must be greater than b [a_gt_b]"}},
        Case{"TextResultIsTheMessage",
             "Expressions",
             "a: 0 b: -1",
             {"a must not be zero [a_not_zero]"}},
        Case{"MessageRulesInOrder",
             "Expressions",
             "",
             {"a must be greater than b [a_gt_b]", "a must not be zero [a_not_zero]"}},
        Case{"FieldRuleBeforeNestedRules",
             "Expressions",
             "a: 2 b: 1 inner {}",
             {"inner: inner needs a name [inner.named]",
              "inner.name: value length must be at least 1 characters [string.min_len]"}},
        Case{"FieldRulesInOrder",
             "Expressions",
             "a: 2 b: 1 text: 'TooLong'",
             {"text: text is too long [text.short]", "text: text is not lower case [text.lower]"}},
        Case{"NestedMessageRule",
             "Expressions",
             "a: 2 b: 1 nested {} nested_list { flag: true } nested_list {}",
             {"nested: flag must be set [nested.flag]",
              "nested_list[1]: flag must be set [nested.flag]"}},
        Case{"RuntimeFailure",
             "RuntimeFailure",
             "",
             {"error: runtime error: text: rule \"text.divide\": divide by zero"}},
        Case{"NoRuntimeFailure", "RuntimeFailure", "text: 'abc'", {}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Messages, RuleTest,
    ::testing::Values(
        Case{"OneofRuleRequired", "MessageOneof", "", {"one of a, b must be set [message.oneof]"}},
        Case{"OneofRuleAtMostOne",
             "MessageOneof",
             "a: 'xy' b: 'z'",
             {"only one of a, b can be set [message.oneof]"}},
        Case{"OneofRuleMemberRules",
             "MessageOneof",
             "a: 'x'",
             {"a: value length must be at least 2 characters [string.min_len]"}},
        // Members of a oneof rule are checked only when set.
        Case{"OneofRuleOtherMember", "MessageOneof", "b: 'z'", {}},
        Case{"Disabled", "Disabled", "", {}},
        Case{"Recursive",
             "Recursive",
             "child { child { name: 'long' } name: 'ok' }",
             {"child.child.name: value length must be at most 3 characters [string.max_len]"}},
        Case{"NoRules", "Plain", "text: 'x' child { child {} }", {}}),
    CaseName);

TEST(ValidatorTest, ReportsInThePublishedForm) {
  const Validator validator;
  testdata::Collections message;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
      "max_items: ['a', 'b', 'c'] keys { key: 'A' value: '' }", &message));
  const quorix::Status status = validator.Validate(message);
  EXPECT_THAT(status,
              IsErrorWithMessage("validation error:\n"
                                 " - max_items: value must contain no more than 2 item(s) "
                                 "[repeated.max_items]\n"
                                 " - keys[\"A\"]: value does not match regex pattern `^[a-z]+$` "
                                 "[string.pattern]"));
  ASSERT_THAT(status, IsErrorKind<ValidationError>());
  const ValidationError& error = *status.error().As<ValidationError>();
  EXPECT_THAT(error.violations,
              ElementsAre(Violation{"max_items", "repeated.max_items",
                                    "value must contain no more than 2 item(s)", false},
                          Violation{"keys[\"A\"]", "string.pattern",
                                    "value does not match regex pattern `^[a-z]+$`", true}));
  // A command wraps it with its own words, and the kind stays reachable.
  const quorix::Error wrapped = quorix::Error::Wrap("validation failed", status.error());
  EXPECT_THAT(wrapped.Message(), ::testing::StartsWith("validation failed: validation error:\n"));
  EXPECT_TRUE(wrapped.Is<ValidationError>());
}

TEST(ValidatorTest, ReportsAMessageRuleWithoutPath) {
  EXPECT_EQ(ViolationsText({{"", "a_gt_b", "a must be greater than b", false}}),
            "validation error:\n - a must be greater than b [a_gt_b]");
}

TEST(ValidatorTest, RuntimeFailureIsItsOwnKind) {
  const Validator validator;
  const quorix::Status status = validator.Validate(testdata::RuntimeFailure());
  EXPECT_THAT(status, IsErrorKind<RuntimeError>());
  EXPECT_FALSE(status.error().Is<ValidationError>());
}

TEST(ValidatorTest, UsesTheSystemClockByDefault) {
  const Validator validator;
  testdata::Times times;
  times.mutable_before_now()->set_seconds(1);            // long ago
  times.mutable_after_now()->set_seconds(253402300799);  // the last second of year 9999
  EXPECT_THAT(validator.Validate(times), IsOk());
  times.mutable_before_now()->set_seconds(253402300799);
  EXPECT_THAT(Lines(validator.Validate(times)),
              ElementsAre("before_now: value must be less than now [timestamp.lt_now]"));
}

struct BadCase {
  std::string type;
  std::string error;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.type; }

class CompilationTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CompilationTest, RefusesTheRules) {
  const Validator validator;
  std::unique_ptr<Message> message = Parse(GetParam().type, "");
  ASSERT_NE(message, nullptr);
  const quorix::Status status = validator.Validate(*message);
  EXPECT_THAT(status, IsErrorKind<CompilationError>());
  EXPECT_THAT(status, IsErrorWithMessage(GetParam().error));
  // Preparing the type fails the same way, and so does every later attempt.
  EXPECT_THAT(validator.Prepare(*message->GetDescriptor()), IsErrorWithMessage(GetParam().error));
  EXPECT_THAT(validator.Validate(*message), IsErrorWithMessage(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    BadRules, CompilationTest,
    ::testing::Values(
        BadCase{"UnknownField",
                "compilation error: field vosdk.validate.testdata.UnknownField.text: rule \"x\": "
                "type string has no fields at 5"},
        BadCase{"BadSyntax",
                "compilation error: field vosdk.validate.testdata.BadSyntax.a: rule \"x\": syntax "
                "error at 6: unexpected end of expression"},
        BadCase{
            "WrongRuleType",
            "compilation error: field vosdk.validate.testdata.WrongRuleType.number: string rules "
            "do not fit a field of type int32"},
        BadCase{"BadPattern",
                "compilation error: field vosdk.validate.testdata.BadPattern.text: invalid pattern "
                "\"([\": missing ]: ["},
        BadCase{"BadResult",
                "compilation error: field vosdk.validate.testdata.BadResult.text: rule \"x\": the "
                "expression gives int, not bool or string"},
        BadCase{"BadMessageRule",
                "compilation error: message vosdk.validate.testdata.BadMessageRule: rule \"m\": "
                "undefined field \"missing\" of vosdk.validate.testdata.BadMessageRule at 5"},
        BadCase{
            "UnknownOneofField",
            "compilation error: message vosdk.validate.testdata.UnknownOneofField: a oneof rule "
            "names the unknown field \"missing\""},
        BadCase{
            "Unsupported",
            "compilation error: field vosdk.validate.testdata.Unsupported.text: the string rules "
            "uri and uri_ref are not supported"},
        BadCase{
            "UniqueMessages",
            "compilation error: field vosdk.validate.testdata.UniqueMessages.items: the repeated "
            "rule unique applies to scalar items only"},
        // A type that reaches a broken one cannot be validated either.
        BadCase{"ParentOfBad",
                "compilation error: field vosdk.validate.testdata.BadSyntax.a: rule \"x\": syntax "
                "error at 6: unexpected end of expression"},
        BadCase{"ItemRulesMismatch",
                "compilation error: field vosdk.validate.testdata.ItemRulesMismatch.items items: "
                "int64 rules do not fit values of type string"},
        BadCase{
            "RepeatedOnSingular",
            "compilation error: field vosdk.validate.testdata.RepeatedOnSingular.text: repeated "
            "rules do not fit a field of type string"},
        BadCase{"Predefined",
                "compilation error: field vosdk.validate.testdata.Predefined.text: predefined "
                "rules (rule extensions) are not supported"},
        BadCase{
            "BadRegexLiteral",
            "compilation error: field vosdk.validate.testdata.BadRegexLiteral.text: rule \"x\": "
            "invalid regular expression \"(\": missing ): ( at 13"}));

TEST(ValidatorTest, AFailedTypeLeavesOthersWorking) {
  const Validator validator;
  EXPECT_THAT(validator.Validate(testdata::ParentOfBad()), IsErrorKind<CompilationError>());
  // The broken child's failure is its own, and valid types are unaffected.
  EXPECT_THAT(validator.Validate(testdata::BadSyntax()), IsErrorKind<CompilationError>());
  testdata::Expressions ok;
  ok.set_a(2);
  ok.set_b(1);
  EXPECT_THAT(validator.Validate(ok), IsOk());
  EXPECT_THAT(validator.Prepare(*testdata::Collections::descriptor()), IsOk());
}

TEST(ValidatorTest, ValidatesDynamicMessagesOfGeneratedTypes) {
  const Validator validator;
  google::protobuf::DynamicMessageFactory factory;
  std::unique_ptr<Message> dynamic(factory.GetPrototype(testdata::Strings::descriptor())->New());
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString("max_len: 'abcd'", dynamic.get()));
  EXPECT_THAT(Lines(validator.Validate(*dynamic)),
              ElementsAre("max_len: value length must be at most 3 characters [string.max_len]"));
}

TEST(ValidatorTest, IsSafeToShare) {
  const Validator validator;
  testdata::Collections bad;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString("items: ['a']", &bad));
  std::atomic<int> found = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        if (Lines(validator.Validate(bad)).size() == 1) ++found;
        if (!validator.Validate(testdata::Expressions())) ++found;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(found.load(), 800);
}

}  // namespace
}  // namespace vosdk::validate
