#include "cli/engine/flag_levels.h"

#include "cli/engine/schema_facts.h"
#include "cli/output/field_behavior.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

bool TakesFlags(const pb::FieldDescriptor& field, FieldSelection selection) {
  if (io::IsOutputOnly(field)) return false;
  if (selection == FieldSelection::kCreate && io::IsIdentifier(field)) return false;
  if (selection == FieldSelection::kUpdate && HasBehavior(field, "IMMUTABLE") &&
      !io::IsIdentifier(field))
    return false;
  return true;
}

}  // namespace quorix::cli::engine
