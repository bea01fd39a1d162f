#include "o11y/otel/telemetry.h"

#include <mutex>

namespace o11y::otel {
namespace {

class NoopSpan final : public Span {
 public:
  void RecordError(const quorix::Error&) override {}
  void SetErrorStatus(std::string_view) override {}
  void End() override {}
};

class NoopTracer final : public Tracer {
 public:
  std::pair<vosdk::conn::CallContext, std::unique_ptr<Span>> Start(
      const vosdk::conn::CallContext& ctx, std::string_view, const Attributes&, SpanKind) override {
    return {ctx, std::make_unique<NoopSpan>()};
  }
};

class NoopCounter final : public Int64Counter {
 public:
  void Add(const vosdk::conn::CallContext&, int64_t, const Attributes&) override {}
};

class NoopHistogram final : public Float64Histogram {
 public:
  void Record(const vosdk::conn::CallContext&, double, const Attributes&) override {}
};

class NoopMeter final : public Meter {
 public:
  quorix::Result<std::shared_ptr<Int64Counter>> NewInt64Counter(const InstrumentInfo&) override {
    return std::make_shared<NoopCounter>();
  }
  quorix::Result<std::shared_ptr<Float64Histogram>> NewFloat64Histogram(
      const InstrumentInfo&) override {
    return std::make_shared<NoopHistogram>();
  }
};

class NoopTracerProvider final : public TracerProvider {
 public:
  std::shared_ptr<Tracer> GetTracer(std::string_view, std::string_view) override {
    return std::make_shared<NoopTracer>();
  }
};

class NoopMeterProvider final : public MeterProvider {
 public:
  std::shared_ptr<Meter> GetMeter(std::string_view, std::string_view) override {
    return std::make_shared<NoopMeter>();
  }
};

std::mutex& Mu() {
  static std::mutex mu;
  return mu;
}
std::shared_ptr<TracerProvider>& Tracers() {
  static std::shared_ptr<TracerProvider> p;
  return p;
}
std::shared_ptr<MeterProvider>& Meters() {
  static std::shared_ptr<MeterProvider> p;
  return p;
}

}  // namespace

std::shared_ptr<TracerProvider> GlobalTracerProvider() {
  std::lock_guard lock(Mu());
  if (!Tracers()) Tracers() = std::make_shared<NoopTracerProvider>();
  return Tracers();
}

std::shared_ptr<MeterProvider> GlobalMeterProvider() {
  std::lock_guard lock(Mu());
  if (!Meters()) Meters() = std::make_shared<NoopMeterProvider>();
  return Meters();
}

void SetGlobalTracerProvider(std::shared_ptr<TracerProvider> provider) {
  std::lock_guard lock(Mu());
  Tracers() = std::move(provider);
}

void SetGlobalMeterProvider(std::shared_ptr<MeterProvider> provider) {
  std::lock_guard lock(Mu());
  Meters() = std::move(provider);
}

}  // namespace o11y::otel
