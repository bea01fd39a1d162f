// ListOutput: the output of a long list, made a page at a time.
//
// The text is MarshalOutput's text of the response whose list field holds the items of
// every page and nothing else (what `list --all` prints), in every format, made as each
// page comes so that no page is kept once it is encoded:
//   - json, yaml: each item is written as an element of the one list, inside the object
//     and the list the whole response has around them;
//   - text: the one-line text of each page's items, a blank apart;
//   - table: the cells of each item's row; the table is drawn from them at the end, when
//     the widths of its columns are known;
//   - jsonpath: the template run over the items one by one (jsonpath/list_run.h).
// The text is held, not written, until the last page: Finish gives the failure
// MarshalOutput would give (the first item that cannot be encoded, the template's
// failure), so a list that fails prints nothing. No item at all prints as the empty
// response does.
//
//   ListOutput output(*response_type, items_field, format);  // the run's --format
//   for (each page) output.Add(*page);
//   if (Status s = output.Finish(); !s) return s;
//   output.WriteTo(std::cout);
#ifndef QUORIX_CLI_OUTPUT_LIST_OUTPUT_H_
#define QUORIX_CLI_OUTPUT_LIST_OUTPUT_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <ostream>

#include "base/result.h"
#include "cli/output/output_format.h"

namespace quorix::cli::io {

/// See the file comment.
class ListOutput {
 public:
  /// The output of responses of `type` whose items are in `items` (null when the type has
  /// no list: the pages then add nothing), in `format`, which must outlive it. With
  /// `sanitized`, it also finds how the sanitised copy of the whole response would print
  /// (SanitizedStatus).
  ListOutput(const google::protobuf::Descriptor& type,
             const google::protobuf::FieldDescriptor* items, const OutputFormat& format,
             bool sanitized = false);
  ~ListOutput();
  ListOutput(const ListOutput&) = delete;
  ListOutput& operator=(const ListOutput&) = delete;

  /// Takes the items of the next page, a message of the response type (which it may
  /// change).
  void Add(google::protobuf::Message& page);

  /// Ends the list: MarshalOutput's failure for the whole response (an internal error),
  /// else Ok. Call once.
  Status Finish();
  /// After a failed Finish, with `sanitized`: MarshalOutput's failure for the sanitised
  /// copy of the whole response, else Ok.
  Status SanitizedStatus() const;
  /// Writes the text after a Finish that succeeded; whether the stream stayed good.
  bool WriteTo(std::ostream& out) const;

  class Encoder;

 private:
  std::unique_ptr<Encoder> encoder_;
};

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_LIST_OUTPUT_H_
