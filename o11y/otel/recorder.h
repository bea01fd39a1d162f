// An in-memory tracer and meter provider that keeps every span and measurement, for tests.
//
//   auto rec = std::make_shared<otel::Recorder>();
//   otel::SetGlobalTracerProvider(rec);
//   otel::SetGlobalMeterProvider(rec);
//   ... calls ...
//   EXPECT_EQ(rec->Spans()[0].name, "QueryRange");
#ifndef QUORIX_O11Y_OTEL_RECORDER_H_
#define QUORIX_O11Y_OTEL_RECORDER_H_

#include <mutex>
#include <string>
#include <vector>

#include "o11y/otel/telemetry.h"

namespace o11y::otel {

struct RecordedSpan {
  std::string name;
  Attributes attributes;
  SpanKind kind = SpanKind::kInternal;
  std::vector<std::string> errors;
  std::string error_status;  ///< the description of the error status; empty when none
  bool ended = false;
};

struct RecordedMeasurement {
  std::string instrument;
  double value = 0;
  Attributes attributes;
};

struct RecordedInstrument {
  std::string kind;  ///< "counter" or "histogram"
  InstrumentInfo info;
  std::string meter;  ///< instrumentation name and version of the meter
};

class Recorder final : public TracerProvider,
                       public MeterProvider,
                       public std::enable_shared_from_this<Recorder> {
 public:
  std::shared_ptr<Tracer> GetTracer(std::string_view instrumentation,
                                    std::string_view version) override;
  std::shared_ptr<Meter> GetMeter(std::string_view instrumentation,
                                  std::string_view version) override;

  std::vector<RecordedSpan> Spans() const;
  std::vector<RecordedMeasurement> Measurements() const;
  std::vector<RecordedInstrument> Instruments() const;
  /// The tracer's instrumentation name and version, as the last GetTracer saw them.
  std::string TracerScope() const;

  /// Makes the next instrument creation fail (for the client's set-up errors).
  void FailInstrument(std::string name);

 private:
  friend class RecSpan;
  friend class RecTracer;
  friend class RecMeter;
  friend class RecCounter;
  friend class RecHistogram;
  mutable std::mutex mu_;
  std::vector<RecordedSpan> spans_;
  std::vector<RecordedMeasurement> measurements_;
  std::vector<RecordedInstrument> instruments_;
  std::string tracer_scope_;
  std::string fail_instrument_;
};

}  // namespace o11y::otel

#endif  // QUORIX_O11Y_OTEL_RECORDER_H_
