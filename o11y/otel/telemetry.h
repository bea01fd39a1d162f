// Client telemetry in the OpenTelemetry model, as a small interface of our own: tracer and
// meter providers, spans, 64-bit counters and float histograms. The process-wide providers
// are no-ops unless one is installed, so spans and measurements go nowhere by default;
// tests install the in-memory recorder of recorder.h.
#ifndef QUORIX_O11Y_OTEL_TELEMETRY_H_
#define QUORIX_O11Y_OTEL_TELEMETRY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "vosdk/conn/call_context.h"

namespace o11y::otel {

/// One attribute of a span or measurement.
struct Attribute {
  std::string key;
  std::string value;
  friend bool operator==(const Attribute&, const Attribute&) = default;
};
using Attributes = std::vector<Attribute>;

enum class SpanKind { kInternal, kClient, kServer };

class Span {
 public:
  virtual ~Span() = default;
  virtual void RecordError(const quorix::Error& error) = 0;
  /// Marks the span failed, with a description.
  virtual void SetErrorStatus(std::string_view description) = 0;
  virtual void End() = 0;
};

class Tracer {
 public:
  virtual ~Tracer() = default;
  /// Starts a span as a child of `ctx`; returns the context that carries it.
  virtual std::pair<vosdk::conn::CallContext, std::unique_ptr<Span>> Start(
      const vosdk::conn::CallContext& ctx, std::string_view name, const Attributes& attributes,
      SpanKind kind) = 0;
};

class Int64Counter {
 public:
  virtual ~Int64Counter() = default;
  virtual void Add(const vosdk::conn::CallContext& ctx, int64_t value,
                   const Attributes& attributes) = 0;
};

class Float64Histogram {
 public:
  virtual ~Float64Histogram() = default;
  virtual void Record(const vosdk::conn::CallContext& ctx, double value,
                      const Attributes& attributes) = 0;
};

/// How an instrument is described.
struct InstrumentInfo {
  std::string name;
  std::string unit;
  std::string description;
};

class Meter {
 public:
  virtual ~Meter() = default;
  virtual quorix::Result<std::shared_ptr<Int64Counter>> NewInt64Counter(
      const InstrumentInfo& info) = 0;
  virtual quorix::Result<std::shared_ptr<Float64Histogram>> NewFloat64Histogram(
      const InstrumentInfo& info) = 0;
};

class TracerProvider {
 public:
  virtual ~TracerProvider() = default;
  virtual std::shared_ptr<Tracer> GetTracer(std::string_view instrumentation,
                                            std::string_view version) = 0;
};

class MeterProvider {
 public:
  virtual ~MeterProvider() = default;
  virtual std::shared_ptr<Meter> GetMeter(std::string_view instrumentation,
                                          std::string_view version) = 0;
};

/// The process-wide providers (no-ops until set). Safe from any thread.
std::shared_ptr<TracerProvider> GlobalTracerProvider();
std::shared_ptr<MeterProvider> GlobalMeterProvider();
/// Installs providers; null restores the no-ops.
void SetGlobalTracerProvider(std::shared_ptr<TracerProvider> provider);
void SetGlobalMeterProvider(std::shared_ptr<MeterProvider> provider);

}  // namespace o11y::otel

#endif  // QUORIX_O11Y_OTEL_TELEMETRY_H_
