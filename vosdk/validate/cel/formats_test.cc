#include "vosdk/validate/cel/formats.h"

#include <gtest/gtest.h>

#include <string>

namespace vosdk::validate::cel {
namespace {

struct FormatCase {
  std::string text;
  bool valid;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" " << (c.valid ? "valid" : "invalid");
}

class EmailTest : public ::testing::TestWithParam<FormatCase> {};
TEST_P(EmailTest, Reads) { EXPECT_EQ(IsEmail(GetParam().text), GetParam().valid); }
INSTANTIATE_TEST_SUITE_P(
    Formats, EmailTest,
    ::testing::Values(FormatCase{"a@b", true}, FormatCase{"first.last+tag@example.co.uk", true},
                      FormatCase{"!#$%&'*+/=?^_`{|}~-@example.com", true},
                      FormatCase{"x@a-b.example", true}, FormatCase{"", false},
                      FormatCase{"@example.com", false}, FormatCase{"a@", false},
                      FormatCase{"a@b@c", false}, FormatCase{"a b@example.com", false},
                      FormatCase{"a@-example.com", false}, FormatCase{"a@example-.com", false},
                      FormatCase{"a@example..com", false}, FormatCase{"a@example.com.", false},
                      FormatCase{"\"a\"@example.com", false},
                      FormatCase{"a@" + std::string(63, 'x') + ".com", true},
                      FormatCase{"a@" + std::string(64, 'x') + ".com", false}));

class HostnameTest : public ::testing::TestWithParam<FormatCase> {};
TEST_P(HostnameTest, Reads) { EXPECT_EQ(IsHostname(GetParam().text), GetParam().valid); }
INSTANTIATE_TEST_SUITE_P(
    Formats, HostnameTest,
    ::testing::Values(FormatCase{"example.com", true}, FormatCase{"Example.COM.", true},
                      FormatCase{"a-b.c1", true}, FormatCase{"1a", true},
                      FormatCase{"localhost", true}, FormatCase{"", false}, FormatCase{".", false},
                      FormatCase{"-a.com", false}, FormatCase{"a-.com", false},
                      FormatCase{"a..com", false}, FormatCase{"a_b.com", false},
                      FormatCase{"1.2.3", false}, FormatCase{"123", false},
                      FormatCase{std::string(63, 'a') + ".com", true},
                      FormatCase{std::string(64, 'a') + ".com", false},
                      // 253 characters in all is the longest name.
                      FormatCase{std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                     std::string(63, 'c') + "." + std::string(61, 'd'),
                                 true},
                      FormatCase{std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                     std::string(63, 'c') + "." + std::string(62, 'd'),
                                 false}));

struct IpCase {
  std::string text;
  int version;
  bool valid;
};

void PrintTo(const IpCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" v" << c.version << (c.valid ? " valid" : " invalid");
}

class IpTest : public ::testing::TestWithParam<IpCase> {};
TEST_P(IpTest, Reads) { EXPECT_EQ(IsIp(GetParam().text, GetParam().version), GetParam().valid); }
INSTANTIATE_TEST_SUITE_P(
    Formats, IpTest,
    ::testing::Values(
        IpCase{"10.1.2.3", 0, true}, IpCase{"10.1.2.3", 4, true}, IpCase{"10.1.2.3", 6, false},
        IpCase{"255.255.255.255", 4, true}, IpCase{"0.0.0.0", 4, true},
        IpCase{"256.0.0.1", 4, false}, IpCase{"10.01.2.3", 4, false}, IpCase{"10.1.2", 4, false},
        IpCase{"10.1.2.3.4", 4, false}, IpCase{"10.1.2.", 4, false}, IpCase{" 10.1.2.3", 4, false},
        IpCase{"1111.1.1.1", 4, false}, IpCase{"::", 6, true}, IpCase{"::1", 6, true},
        IpCase{"1::", 6, true}, IpCase{"fe80::1%eth0", 6, true}, IpCase{"fe80::1%", 6, false},
        IpCase{"2001:db8:0:0:0:0:2:1", 6, true}, IpCase{"2001:DB8::2:1", 6, true},
        IpCase{"1:2:3:4:5:6:7::", 6, true}, IpCase{"1:2:3:4:5:6:7:8::", 6, false},
        IpCase{"1:2:3:4:5:6:7", 6, false}, IpCase{"1:2:3:4:5:6:7:8:9", 6, false},
        IpCase{"1::2::3", 6, false}, IpCase{":1:2:3:4:5:6:7", 6, false},
        IpCase{"1:2:3:4:5:6:7:", 6, false}, IpCase{"12345::", 6, false}, IpCase{"g::", 6, false},
        IpCase{"::ffff:10.1.2.3", 6, true}, IpCase{"1:2:3:4:5:6:10.1.2.3", 6, true},
        IpCase{"1:2:3:4:5:6:7:10.1.2.3", 6, false}, IpCase{"::10.1.2.3:1", 6, false},
        IpCase{"::1", 4, false}, IpCase{"::1", 0, true}, IpCase{"10.1.2.3", 5, false},
        IpCase{"", 0, false}));

struct PrefixCase {
  std::string text;
  int version;
  bool strict;
  bool valid;
};

void PrintTo(const PrefixCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" v" << c.version << (c.strict ? " strict" : "")
      << (c.valid ? " valid" : " invalid");
}

class IpPrefixTest : public ::testing::TestWithParam<PrefixCase> {};
TEST_P(IpPrefixTest, Reads) {
  EXPECT_EQ(IsIpPrefix(GetParam().text, GetParam().version, GetParam().strict), GetParam().valid);
}
INSTANTIATE_TEST_SUITE_P(
    Formats, IpPrefixTest,
    ::testing::Values(
        PrefixCase{"10.1.2.0/24", 0, true, true}, PrefixCase{"10.1.2.1/24", 0, true, false},
        PrefixCase{"10.1.2.1/24", 0, false, true}, PrefixCase{"10.1.2.1/32", 4, true, true},
        PrefixCase{"0.0.0.0/0", 4, true, true}, PrefixCase{"10.0.0.0/0", 4, true, false},
        PrefixCase{"127.0.0.0/16", 4, true, true}, PrefixCase{"127.0.0.1/16", 4, true, false},
        PrefixCase{"10.1.2.0/33", 4, false, false}, PrefixCase{"10.1.2.0/024", 4, false, false},
        PrefixCase{"10.1.2.0/", 4, false, false}, PrefixCase{"10.1.2.0", 4, false, false},
        PrefixCase{"/24", 0, false, false}, PrefixCase{"10.1.2.0/24/1", 4, false, false},
        PrefixCase{"fe80::/10", 6, true, true}, PrefixCase{"fe80::1/10", 6, true, false},
        PrefixCase{"fe80::1/10", 6, false, true}, PrefixCase{"2001:db8::/128", 6, true, true},
        PrefixCase{"2001:db8::/129", 6, false, false},
        PrefixCase{"fe80::%eth0/64", 6, false, false}, PrefixCase{"fe80::/64", 4, false, false},
        PrefixCase{"10.0.0.0/8", 6, false, false}, PrefixCase{"10.0.0.0/8", 3, false, false}));

struct HostPortCase {
  std::string text;
  bool port_required;
  bool valid;
};

void PrintTo(const HostPortCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HostAndPortTest : public ::testing::TestWithParam<HostPortCase> {};
TEST_P(HostAndPortTest, Reads) {
  EXPECT_EQ(IsHostAndPort(GetParam().text, GetParam().port_required), GetParam().valid);
}
INSTANTIATE_TEST_SUITE_P(
    Formats, HostAndPortTest,
    ::testing::Values(
        HostPortCase{"example.com:443", true, true}, HostPortCase{"10.0.0.1:0", true, true},
        HostPortCase{"[::1]:65535", true, true}, HostPortCase{"[::1]", false, true},
        HostPortCase{"[::1]", true, false}, HostPortCase{"example.com", false, true},
        HostPortCase{"example.com", true, false}, HostPortCase{"example.com:65536", true, false},
        HostPortCase{"example.com:080", true, false}, HostPortCase{"example.com:", true, false},
        HostPortCase{"::1:80", true, false}, HostPortCase{"[10.0.0.1]:80", true, false},
        HostPortCase{"[::1]80", true, false}, HostPortCase{"", false, false}));

TEST(FormatsTest, Uuids) {
  EXPECT_TRUE(IsUuid("123e4567-e89b-12d3-A456-426614174000"));
  EXPECT_FALSE(IsUuid("123e4567e89b12d3a456426614174000"));
  EXPECT_FALSE(IsUuid("123e4567-e89b-12d3-a456-42661417400g"));
  EXPECT_FALSE(IsUuid("123e4567-e89b-12d3-a456_426614174000"));
  EXPECT_TRUE(IsTrimmedUuid("123e4567e89b12d3a456426614174000"));
  EXPECT_FALSE(IsTrimmedUuid("123e4567-e89b-12d3-a456-426614174000"));
}

TEST(FormatsTest, Utf8) {
  EXPECT_TRUE(IsValidUtf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xFF"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));              // truncated
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

}  // namespace
}  // namespace vosdk::validate::cel
