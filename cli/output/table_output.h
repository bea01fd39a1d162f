// Table output: a message as one or more text tables.
//
// Every populated list-of-messages field of the message becomes a table with one row per
// element (a list response gives the table of its items); a message without one becomes a
// one-row table of itself. Columns are the leaf fields of the row message that the column
// mask selects, in field-number order:
//
//   quorix compute disk list --format 'table(metadata.id, spec.size_bytes)'
//   ┌─────────────┬─────────────────┐
//   │ METADATA.ID │ SPEC.SIZE_BYTES │
//   ├─────────────┼─────────────────┤
//   │ disk-1      │ 1024            │
//   └─────────────┴─────────────────┘
//   next_page_token: abc
//
// Without a mask the columns are the resource metadata (id, parent_id, name, created_at,
// updated_at, labels), or for operations their id, description, created_at, created_by,
// finished_at, resource_id and status. Singular sub-messages are expanded into their
// fields, except timestamps, durations, Any and types that contain themselves, which are
// one column each; lists, maps and those messages show as JSON. Other populated fields of
// a message with tables follow the tables as "name: value" lines. The style comes from
// QUORIX_TABLE_STYLE (tablewriter/style.h); an unknown name gives "default".
#ifndef QUORIX_CLI_OUTPUT_TABLE_OUTPUT_H_
#define QUORIX_CLI_OUTPUT_TABLE_OUTPUT_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string>
#include <vector>

#include "base/result.h"
#include "cli/output/tablewriter/style.h"
#include "vosdk/proto/fieldmask/mask/field_path.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace quorix::cli::io {

/// How tables are drawn.
struct TableOptions {
  /// A title row with the table's name above the header.
  bool print_name = false;
  /// The header row of column names.
  bool print_header = true;
  /// The style; the default style when null.
  const tablewriter::Style* style = nullptr;
};

/// One column: the path of field names from the row message to the leaf, and the same
/// fields' numbers.
struct ColumnInfo {
  vosdk::fieldmask::mask::FieldPath field_path;
  std::vector<int> field_numbers;
};

/// The tables of `message` with `mask` as columns (the default columns when null or
/// empty), in the style of QUORIX_TABLE_STYLE. A failing filter of the one-message table
/// is returned; a list whose elements fail to filter is left out.
Result<std::string> MarshalTable(const google::protobuf::Message& message,
                                 const vosdk::fieldmask::mask::Mask* mask);

/// The tables of `message` with exactly `mask` as columns, drawn as `options` say (the
/// title row only when there is more than one table).
Result<std::string> MarshalTableWithOptions(const google::protobuf::Message& message,
                                            const vosdk::fieldmask::mask::Mask* mask,
                                            const TableOptions& options);

/// The columns MarshalTable takes for `type` (the message whose lists are the tables) when
/// the format names none.
vosdk::fieldmask::mask::Mask DefaultTableMask(const google::protobuf::Descriptor& type);

/// The header cells of a table of `columns`.
std::vector<std::string> TableHeader(const std::vector<ColumnInfo>& columns);

/// The cells of `row`, a row message already filtered by the mask, in `columns`.
std::vector<std::string> TableRowCells(const google::protobuf::Message& row,
                                       const std::vector<ColumnInfo>& columns);

/// The style that QUORIX_TABLE_STYLE names (exact name), else "default".
const tablewriter::Style& TableStyleFromEnvironment();

/// The columns of rows of `type` that `mask` selects, sorted by their number paths.
std::vector<ColumnInfo> ColumnsForMessage(const google::protobuf::Descriptor& type,
                                          const vosdk::fieldmask::mask::Mask* mask);

/// Whether `type` can be reached again from its own fields or nested types (or lies 256
/// levels deep): such a message is shown in one column, so the column walk ends.
bool IsRecursive(const google::protobuf::Descriptor& type);

/// The gRPC name of a status code: "OK" … "Unauthenticated", else "Code(%d)".
std::string StatusCodeName(int code);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_TABLE_OUTPUT_H_
