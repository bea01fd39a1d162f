// The process's variables as the SDK reads them: the defaults documented as its own
// variables (the profile's overrides, the credentials' variables, the keepalive settings),
// the roots variables (conn/trusted_roots.h), the proxy variables (conn/proxy.h),
// and the home directory that holds its files ($HOME).
//
//   const std::string token = vosdk::processenv::Variables().Value("QUORIX_IAM_TOKEN");
//
// The SDK is a library its callers use without the program's entry, so it reads the live
// environment itself, here; the program's own code takes the environment the entry handed
// its run (base/environment.h).
#ifndef QUORIX_VOSDK_PROCESSENV_PROCESS_ENV_H_
#define QUORIX_VOSDK_PROCESSENV_PROCESS_ENV_H_

#include "base/environment.h"

namespace vosdk::processenv {

/// The live environment of the process, looked up anew on each read.
quorix::Environment Variables();

}  // namespace vosdk::processenv

#endif  // QUORIX_VOSDK_PROCESSENV_PROCESS_ENV_H_
