#include "vosdk/processenv/process_env.h"

#include <cstdlib>

namespace vosdk::processenv {

quorix::Environment Variables() { return quorix::Environment(&std::getenv); }

}  // namespace vosdk::processenv
