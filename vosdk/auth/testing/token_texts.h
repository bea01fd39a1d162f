// Token texts as a variable, a file or a service might hold them, with what becomes of
// each: where the text is taken as it stands (a service's answer) and where it is first
// trimmed of white space at both ends (QUORIX_IAM_TOKEN, a token file). A text no request
// header can carry is refused where its source hands it on; white space that trimming
// removes leaves the token itself. The tests of every token source walk this one table.
#ifndef QUORIX_VOSDK_AUTH_TESTING_TOKEN_TEXTS_H_
#define QUORIX_VOSDK_AUTH_TESTING_TOKEN_TEXTS_H_

#include <string>
#include <vector>

namespace vosdk::auth::testing {

/// The token inside every text of the table, which no refusal may show.
inline constexpr char kTokenInside[] = "tok-good-123";

/// What a source that receives tokens from a service puts before a TokenText's fault.
inline constexpr char kIssuedTokenRefusal[] =
    "the token the service issued cannot be sent in a request header: ";

/// What refuses a token that holds a byte other than printable ASCII.
inline constexpr char kNotPrintable[] = "the value holds a byte other than printable ASCII";
/// What refuses a token that holds bytes that are not UTF-8, whatever its source.
inline constexpr char kNotUtf8[] = "the value is not valid UTF-8";
/// What refuses a token of white space only where it is taken as it stands; once trimmed, an
/// empty variable counts as unset and an empty file is the empty token.
inline constexpr char kEmptyFault[] = "the value is empty";

struct TokenText {
  std::string name;  ///< what it holds, for the test's trace
  std::string text;  ///< as the source holds it
  /// What refuses it taken as it stands: the words after the source's own ("the value ...").
  std::string fault;
  /// What refuses it once trimmed; empty when kTokenInside is then sent.
  std::string trimmed_fault;
};

inline const std::vector<TokenText>& TokenTexts() {
  const std::string head = "tok-good", tail = "-123";
  static const std::vector<TokenText> texts = {
      {"a BOM first", "\xef\xbb\xbf" + head + tail, kNotPrintable, kNotPrintable},
      {"U+200B last", head + tail + "\xe2\x80\x8b", kNotPrintable, kNotPrintable},
      {"a NUL inside", head + std::string(1, '\0') + tail, "the value holds a NUL byte",
       "the value holds a NUL byte"},
      {"CR inside", head + "\r" + tail, kNotPrintable, kNotPrintable},
      {"LF inside", head + "\n" + tail, kNotPrintable, kNotPrintable},
      {"CR LF inside", head + "\r\n" + tail, kNotPrintable, kNotPrintable},
      {"DEL inside", head + "\x7f" + tail, kNotPrintable, kNotPrintable},
      {"non-ASCII inside", head + "\xc3\xa9" + tail, kNotPrintable, kNotPrintable},
      {"TAB inside", head + "\t" + tail, kNotPrintable, kNotPrintable},
      {"a byte not UTF-8 inside", head + "\xff" + tail, kNotUtf8, kNotUtf8},
      {"empty once trimmed", "\xc2\xa0 \xe3\x80\x80", kNotPrintable, kEmptyFault},
      // Unicode white space at an end, which trimming removes.
      {"U+00A0 last", head + tail + "\xc2\xa0", kNotPrintable, ""},
      {"U+00A0 first", "\xc2\xa0" + head + tail, kNotPrintable, ""},
      {"U+2028 last", head + tail + "\xe2\x80\xa8", kNotPrintable, ""},
      {"U+3000 last", head + tail + "\xe3\x80\x80", kNotPrintable, ""},
      {"U+0085 last", head + tail + "\xc2\x85", kNotPrintable, ""},
      {"ASCII white space around", " \t" + head + tail + "\r\n",
       "the value begins or ends with white space", ""},
  };
  return texts;
}

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_TOKEN_TEXTS_H_
