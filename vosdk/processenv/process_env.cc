#include "vosdk/processenv/process_env.h"

#include <cstdlib>

extern char** environ;

namespace vosdk::processenv {

namespace {
char* const* LiveEntries() noexcept { return environ; }
}  // namespace

quorix::Environment Variables() { return quorix::Environment(&std::getenv, &LiveEntries); }

}  // namespace vosdk::processenv
