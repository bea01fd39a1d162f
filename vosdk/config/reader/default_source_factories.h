// The real token sources for credential resolution: the browser sign-in, the
// service-account exchanges and impersonation.
//
//   reader::NewConfigReader({..., reader::WithSourceFactories(reader::DefaultSourceFactories())});
#ifndef QUORIX_VOSDK_CONFIG_READER_DEFAULT_SOURCE_FACTORIES_H_
#define QUORIX_VOSDK_CONFIG_READER_DEFAULT_SOURCE_FACTORIES_H_

#include "vosdk/config/reader/source_factories.h"

namespace vosdk::config::reader {

/// Factories that build FederationTokener, the named exchange sources of the four
/// service-account variants, and ExchangeImpersonatedBearerTokener.
SourceFactories DefaultSourceFactories();

}  // namespace vosdk::config::reader

#endif  // QUORIX_VOSDK_CONFIG_READER_DEFAULT_SOURCE_FACTORIES_H_
