#include "o11y/lokiapi/operations.h"

namespace o11y::lokiapi::op {

using quorix::Fail;

Result<std::string> JsonMediaType(const http::Response& resp) {
  Result<std::string> media = ParseMediaType(http::HeaderValue(resp.headers, "Content-Type"));
  if (!media) return Fail(Error::Wrap("parse media type", media.error()));
  if (*media != "application/json") return Fail(NewInvalidContentTypeError(*media));
  return media;
}

Error DefaultAnswer(const http::Response& resp) {
  auto read = [&]() -> Result<Error> {
    Result<std::string> media = JsonMediaType(resp);
    if (!media) return Fail(media.error());
    ErrorBody body;
    if (Status s = DecodeBody(*media, resp.body, body); !s) return Fail(s.error());
    ErrorStatusCodeWithHeaders e;
    e.status_code = resp.status;
    e.response = std::move(body.value);
    ReadHeaders(resp, e);
    return NewErrorStatusCodeWithHeaders(std::move(e));
  };
  Result<Error> e = read();
  if (!e) {
    UnreadErrorAnswer unread;
    unread.status_code = resp.status;
    ReadHeaders(resp, unread);
    return NewUnreadErrorAnswer(std::move(unread), std::move(e).error());
  }
  return Error::Wrap("error", *e);
}

}  // namespace o11y::lokiapi::op
