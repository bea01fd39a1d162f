#include "cli/internal/globals/global_options.h"

namespace quorix::cli {

GlobalOptions& Globals() {
  static GlobalOptions options = [] {
    GlobalOptions o;
    o.format = &flags::GlobalOutputFormat();
    return o;
  }();
  return options;
}

}  // namespace quorix::cli
