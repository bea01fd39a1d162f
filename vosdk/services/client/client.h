// The runtime of the generated typed service clients.
//
// A typed client (generated per service by tools/protoc-gen-quorix into
// vosdk/services/quorix/<package>/services.h) adds to a bare stub what its method's marks
// say: the reset-mask header (R), parent-ID autofill (P, M), the service's address and
// pooled connection on every call, operation wrapping (O), and besides its API methods
// Filter over a paging List and GetOperation and ListOperations at the service's address.
//
//   vosdk::services::iam::v2::Services v2(sdk);          // or the accessor tree from the root
//   auto projects = v2.Project();
//   auto op = projects->Update(ctx, request, {});        // X-ResetMask from the request
//   if (!op) return quorix::Fail(op.error());
//   if (quorix::Status done = (*op)->Wait(ctx); !done) return done;
#ifndef QUORIX_VOSDK_SERVICES_CLIENT_CLIENT_H_
#define QUORIX_VOSDK_SERVICES_CLIENT_CLIENT_H_

#include "vosdk/services/client/alpha_invoke.h"  // IWYU pragma: export
#include "vosdk/services/client/filter.h"        // IWYU pragma: export
#include "vosdk/services/client/invoke.h"        // IWYU pragma: export
#include "vosdk/services/client/method.h"        // IWYU pragma: export

#endif  // QUORIX_VOSDK_SERVICES_CLIENT_CLIENT_H_
