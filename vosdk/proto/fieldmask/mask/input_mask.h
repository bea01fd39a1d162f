// Input masks: the fields that a JSON or YAML request document actually contains.
//
// Every leaf of the document gives a path: an object member's value under the member's
// name, a list element under its index in decimal, or the element itself when it holds
// nothing; texts, numbers, booleans and nulls are leaves, and so is a YAML mapping whose
// keys are not all texts. Empty objects and lists give nothing, unless the caller's rule
// (`InputMaskOptions::empty_leaf`) says the one at a path is a leaf:
//
//   ParseJSON(R"({"a": {}, "b": 1, "c": [{}, {"d": 2}], "e": []})")  // b,c.(0,1.d)
//   ParseJSON(R"({"a": {}, "e": []})",
//             {.empty_leaf = [](auto, EmptyContainer k) { return k == EmptyContainer::kList; }})
//   // e
//
// YAML keys count as texts when quoted, tagged !!str, or plain and not a null, boolean or
// number of the YAML 1.2 core schema. A document whose aliases would make the walk visit
// more than a million values fails ("document contains excessive aliasing").
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_INPUT_MASK_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_INPUT_MASK_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace vosdk::fieldmask::mask {

/// What an empty value of a document is: an object (a mapping) or a list (a sequence).
enum class EmptyContainer { kObject, kList };

/// How the walk reads a document.
struct InputMaskOptions {
  /// Whether the empty object or list at `path` (never the document itself) is a leaf;
  /// null: none is.
  std::function<bool(std::span<const std::string> path, EmptyContainer kind)> empty_leaf;
};

/// The input mask of a JSON document; a decoding error reads "json unmarshal: …".
quorix::Result<Mask> ParseJSON(std::string_view document, const InputMaskOptions& options = {});

/// The input mask of a YAML document (its first one); a decoding error reads
/// "yaml unmarshal: …".
quorix::Result<Mask> ParseYAML(std::string_view document, const InputMaskOptions& options = {});

/// The input mask of a document in `format` ("json" or "yaml"); any other format fails
/// with "unsupported format: %s".
quorix::Result<Mask> ParseFormat(std::string_view document, std::string_view format,
                                 const InputMaskOptions& options = {});

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_INPUT_MASK_H_
