// Edit commands: a resource changed in the user's text editor.
//
// A service with a Get by ID and an Update that answers an operation gets `edit [id]`;
// when it also has GetByName, `edit-by-name`. Both are built from two methods and share
// nothing of the method commands' prologue: their only request flags are the fetch
// request's (`--id`, or `--parent-id` and `--name`), beside `--editor` and `--async`,
// with no annotations, sorted by name.
//
// A run fetches the resource, renders it in --format with every field shown, writes it to
// a new owner-only temporary file (named after the resource's cleaned ID, else its name,
// then "-edit.<format>"), and opens the editor (io/editor: --editor, QUORIX_EDITOR,
// EDITOR, vi; its words, or the user's shell where it holds quotes or backslashes, with
// the path as an argument of its own) on it. The edited text is read back into a new
// resource, its metadata.id must not change, and the update request (the edited
// metadata and spec) is shown as a diff against the current resource and confirmed
// (yes by default); Update then gets it as a full replacement (the typed client derives
// X-ResetMask from the request itself). An unreadable text, a changed ID or an Update
// refused for a reason the user can mend (codes 3, 5, 7, 8, 9, 11) asks "Would you like to
// fix your input?" and reopens the editor on the user's own text. The accepted operation
// ends as the create commands' does, the resource fetched with the command's own fetch
// request (edit-by-name: under the edited name).
//
// Beyond the plain edit: --format table, text and jsonpath (whose text can never be
// read back) and terraform are refused before anything is fetched; in the assistant's
// validate-only mode the edited update request is validated and the run stops before
// Update. When a run fails after the editor has run, the file is kept for the user and
// named ("A copy of your changes has been stored to %q"); otherwise it is removed.
#ifndef QUORIX_CLI_ENGINE_EDIT_COMMAND_H_
#define QUORIX_CLI_ENGINE_EDIT_COMMAND_H_

#include <memory>
#include <vector>

#include "cli/core/command.h"
#include "cli/engine/recipe.h"

namespace quorix::cli::engine {

/// The edit commands of `service`, in the order its group receives them: `edit [id]`
/// when the service has Get and an operation-answering Update, then `edit-by-name` when it
/// also has GetByName; none otherwise. `package` and `service` must outlive them.
std::vector<std::unique_ptr<Command>> NewEditCommands(const PackageRecipe& package,
                                                      const ServiceRecipe& service);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_EDIT_COMMAND_H_
