// The record layout of the command table, shared by its build-time writer
// (tree_table_writer.h) and its start-up reader (tree_table.h), and included by those two
// alone: the switches and marks as bits, how a completion function and a flag value are
// stored. The records themselves are a stream of numbers and texts (record_stream.h); the
// order of the fields of a command is the writer's WriteCommand and the reader's
// ReadCommand, which a test holds to each other (tree_table_test.cc).
#ifndef QUORIX_MAIN_STORED_TREE_TABLE_RECORDS_H_
#define QUORIX_MAIN_STORED_TREE_TABLE_RECORDS_H_

#include <cstdint>

namespace quorix::entry {

// Command switches.
constexpr uint32_t kHidden = 1 << 0;
constexpr uint32_t kRunnable = 1 << 1;
constexpr uint32_t kSilenceErrors = 1 << 2;
constexpr uint32_t kSilenceUsage = 1 << 3;
constexpr uint32_t kDisableFlagParsing = 1 << 4;
constexpr uint32_t kTraverseChildren = 1 << 5;
constexpr uint32_t kDisableFlagsInUseLine = 1 << 6;
constexpr uint32_t kDisableSuggestions = 1 << 7;
constexpr uint32_t kDisableAutoGenTag = 1 << 8;
constexpr uint32_t kAllowUnknownFlags = 1 << 9;
constexpr uint32_t kAlias = 1 << 10;
constexpr uint32_t kHasArgsValidator = 1 << 11;
constexpr uint32_t kTakesAWord = 1 << 12;

// Completion settings of a root.
constexpr uint32_t kDisableDefaultCmd = 1 << 0;
constexpr uint32_t kDisableNoDescFlag = 1 << 1;
constexpr uint32_t kDisableDescriptions = 1 << 2;
constexpr uint32_t kHiddenDefaultCmd = 1 << 3;

// Flag-set settings.
constexpr uint32_t kSortFlags = 1 << 0;
constexpr uint32_t kSortPersistentFlags = 1 << 1;
constexpr uint32_t kAnnotationsAfterBuild = 1 << 2;

// Flag marks.
constexpr uint32_t kFlagHidden = 1 << 0;
constexpr uint32_t kFlagSecret = 1 << 1;

// How a completion function is stored.
enum class CompletionKind : uint32_t {
  kNone = 0,
  kNoFile = 1,
  kFixed = 2,
  kFlagNames = 3,  // argument completions only
  kComputed = 4,   // only the live tree can run it
};

// The flag values a table rebuilds exactly; any other reads its text only in the live tree.
enum class ValueKind : uint32_t {
  kOther = 0,
  kBool,
  kString,
  kInt,
  kInt64,
  kUint,
  kUint64,
  kFloat32,
  kFloat64,
  kDuration,
  kStringSlice,
  kStringArray,
  kInt32Slice,
  kInt64Slice,
  kStringToString,
  kBytesBase64,
  kEnum,
  kEnumSlice,
};

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_TREE_TABLE_RECORDS_H_
