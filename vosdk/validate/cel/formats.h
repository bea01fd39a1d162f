// The text formats that validation rules test for: e-mail addresses, host names, IP
// addresses and prefixes, host-and-port pairs and UUIDs.
//
// They are the rule library's own definitions (the functions isEmail, isHostname, isIp
// and isIpPrefix of expressions, and the string rules `email`, `hostname`, `ip`, …), so
// both read the same texts the same way.
#ifndef QUORIX_VOSDK_VALIDATE_CEL_FORMATS_H_
#define QUORIX_VOSDK_VALIDATE_CEL_FORMATS_H_

#include <string_view>

#include "base/utf8.h"

namespace vosdk::validate::cel {

/// An e-mail address as HTML forms define a valid one: a local part of letters, digits
/// and the characters .!#$%&'*+/=?^_`{|}~-, an "@", and a domain of dot-separated labels
/// of letters, digits and inner hyphens, 1 to 63 characters each.
bool IsEmail(std::string_view text);

/// A host name: at most 253 characters, an optional final dot, dot-separated labels of
/// 1 to 63 letters, digits and hyphens that neither begin nor end with a hyphen, and a
/// last label that is not all digits.
bool IsHostname(std::string_view text);

/// An IP address of `version` 4 or 6, or of either for 0 (any other version: false).
/// IPv4 is dotted decimal without leading zeros; IPv6 is the RFC 4291 text form, with
/// "::", an embedded IPv4 tail and a zone ("%eth0").
bool IsIp(std::string_view text, int version = 0);

/// An IP prefix "address/length" of `version` (as for IsIp), the length in decimal
/// without leading zeros, at most 32 or 128. With `strict`, every address bit beyond the
/// length must be 0 ("10.0.0.0/8", not "10.0.0.1/8"). Zones are not allowed.
bool IsIpPrefix(std::string_view text, int version = 0, bool strict = false);

/// "host:port" with a host name, an IPv4 address or a bracketed IPv6 address ("[::1]")
/// and a port of 0 to 65535 without leading zeros; without `port_required` the host alone
/// passes as well.
bool IsHostAndPort(std::string_view text, bool port_required);

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points
/// beyond U+10FFFF).
using quorix::IsValidUtf8;

/// A UUID in its 8-4-4-4-12 hexadecimal form, either case.
bool IsUuid(std::string_view text);

/// A UUID as 32 hexadecimal digits without dashes.
bool IsTrimmedUuid(std::string_view text);

}  // namespace vosdk::validate::cel

#endif  // QUORIX_VOSDK_VALIDATE_CEL_FORMATS_H_
