#include "cli/globals/global_options.h"

namespace quorix::cli {

GlobalOptions& Globals() {
  static GlobalOptions options;
  return options;
}

}  // namespace quorix::cli
