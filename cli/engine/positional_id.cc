#include "cli/engine/positional_id.h"

#include <fmt/format.h>

#include "base/excerpt.h"
#include "cli/core/command_run.h"
#include "cli/input/input.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::engine {
namespace {

namespace pb = google::protobuf;

// The most top-level strings named as what a command takes, when no name or ID is there.
constexpr size_t kMostOtherStrings = 3;

struct Found {
  std::vector<std::string> names;  // `name`
  std::vector<std::string> ids;    // `*_id` but the parent's
  std::vector<std::string> parent;
  std::vector<std::string> other;  // the request's own other strings
};

void Collect(const Level& level, bool root, Found& found) {
  for (const FlagField& ff : level.own) {
    const pb::FieldDescriptor& f = *ff.field;
    if (ff.kind != FlagField::Kind::kBound || f.is_repeated() ||
        f.type() != pb::FieldDescriptor::TYPE_STRING)
      continue;
    std::string shown = "--" + std::string(ff.flag->ShownName());
    if (f.name() == "name") {
      found.names.push_back(std::move(shown));
    } else if (f.name() == "parent_id") {
      found.parent.push_back(std::move(shown));
    } else if (f.name().ends_with("_id")) {
      found.ids.push_back(std::move(shown));
    } else if (root && f.name() != "page_token") {
      found.other.push_back(std::move(shown));
    }
  }
}

bool TakesSecrets(const RequestFlags& request) {
  for (const auto& f : request.Set().Shared()) {
    if (f->Secret()) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> IdentifyingFlags(const RequestFlags& request) {
  Found found;
  const Level& root = request.Root();
  Collect(root, /*root=*/true, found);
  for (const auto& child : root.nested) {
    if (!child->json_list && child->field != nullptr && child->field->name() == "metadata")
      Collect(*child, /*root=*/false, found);
  }
  std::vector<std::string> out = std::move(found.names);
  out.insert(out.end(), found.ids.begin(), found.ids.end());
  if (out.empty()) out = std::move(found.parent);
  if (out.empty() && found.other.size() <= kMostOtherStrings) out = std::move(found.other);
  return out;
}

Status PlacePositionalId(const CommandRun& cmd, std::string_view id, const RequestFlags& request) {
  flags::FlagSet& fs = cmd.RunFlags();
  if (fs.Lookup("id") == nullptr) {
    if (id.empty()) return Ok();
    // A word meant for a secret (a token given bare) stays out of the report.
    const std::string word =
        TakesSecrets(request) ? std::string("(its text is not shown)") : QuotedExcerpt(id);
    std::string text = fmt::format(
        "unexpected argument {}: {} takes no ID, only input data (json or yaml)", word, cmd.Name());
    const std::vector<std::string> takes = IdentifyingFlags(request);
    if (!takes.empty()) text += fmt::format("; use {}", fmt::join(takes, " or "));
    return Fail(errors::NewInvalidArgumentError(Error(std::move(text))));
  }
  const std::string flag_id = fs.GetString("id").value_or("");
  auto resolved = io::GetResourceID(id, flag_id);
  if (!resolved) return Fail(resolved.error());
  if (resolved->empty()) return Ok();
  if (Status s = fs.Set("id", *resolved); !s) return Fail(errors::NewInternalError(s.error()));
  return Ok();
}

}  // namespace quorix::cli::engine
