#include "o11y/otel/recorder.h"

namespace o11y::otel {

class RecSpan final : public Span {
 public:
  RecSpan(std::shared_ptr<Recorder> rec, size_t index) : rec_(std::move(rec)), index_(index) {}
  void RecordError(const quorix::Error& error) override {
    std::lock_guard lock(rec_->mu_);
    rec_->spans_[index_].errors.push_back(error.Message());
  }
  void SetErrorStatus(std::string_view description) override {
    std::lock_guard lock(rec_->mu_);
    rec_->spans_[index_].error_status = std::string(description);
  }
  void End() override {
    std::lock_guard lock(rec_->mu_);
    rec_->spans_[index_].ended = true;
  }

 private:
  std::shared_ptr<Recorder> rec_;
  size_t index_;
};

class RecTracer final : public Tracer {
 public:
  explicit RecTracer(std::shared_ptr<Recorder> rec) : rec_(std::move(rec)) {}
  std::pair<vosdk::conn::CallContext, std::unique_ptr<Span>> Start(
      const vosdk::conn::CallContext& ctx, std::string_view name, const Attributes& attributes,
      SpanKind kind) override {
    std::lock_guard lock(rec_->mu_);
    rec_->spans_.push_back({std::string(name), attributes, kind, {}, "", false});
    return {ctx, std::make_unique<RecSpan>(rec_, rec_->spans_.size() - 1)};
  }

 private:
  std::shared_ptr<Recorder> rec_;
};

class RecCounter final : public Int64Counter {
 public:
  RecCounter(std::shared_ptr<Recorder> rec, std::string name)
      : rec_(std::move(rec)), name_(std::move(name)) {}
  void Add(const vosdk::conn::CallContext&, int64_t value, const Attributes& attributes) override {
    std::lock_guard lock(rec_->mu_);
    rec_->measurements_.push_back({name_, static_cast<double>(value), attributes});
  }

 private:
  std::shared_ptr<Recorder> rec_;
  std::string name_;
};

class RecHistogram final : public Float64Histogram {
 public:
  RecHistogram(std::shared_ptr<Recorder> rec, std::string name)
      : rec_(std::move(rec)), name_(std::move(name)) {}
  void Record(const vosdk::conn::CallContext&, double value,
              const Attributes& attributes) override {
    std::lock_guard lock(rec_->mu_);
    rec_->measurements_.push_back({name_, value, attributes});
  }

 private:
  std::shared_ptr<Recorder> rec_;
  std::string name_;
};

class RecMeter final : public Meter {
 public:
  RecMeter(std::shared_ptr<Recorder> rec, std::string scope)
      : rec_(std::move(rec)), scope_(std::move(scope)) {}
  quorix::Result<std::shared_ptr<Int64Counter>> NewInt64Counter(
      const InstrumentInfo& info) override {
    if (Status s = Note("counter", info); !s) return quorix::Fail(s.error());
    return std::make_shared<RecCounter>(rec_, info.name);
  }
  quorix::Result<std::shared_ptr<Float64Histogram>> NewFloat64Histogram(
      const InstrumentInfo& info) override {
    if (Status s = Note("histogram", info); !s) return quorix::Fail(s.error());
    return std::make_shared<RecHistogram>(rec_, info.name);
  }

 private:
  using Status = quorix::Status;
  Status Note(std::string kind, const InstrumentInfo& info) {
    std::lock_guard lock(rec_->mu_);
    if (!rec_->fail_instrument_.empty() && rec_->fail_instrument_ == info.name) {
      return quorix::Fail("instrument refused: " + info.name);
    }
    rec_->instruments_.push_back({std::move(kind), info, scope_});
    return quorix::Ok();
  }
  std::shared_ptr<Recorder> rec_;
  std::string scope_;
};

std::shared_ptr<Tracer> Recorder::GetTracer(std::string_view instrumentation,
                                            std::string_view version) {
  {
    std::lock_guard lock(mu_);
    tracer_scope_ = std::string(instrumentation) + " " + std::string(version);
  }
  return std::make_shared<RecTracer>(shared_from_this());
}

std::shared_ptr<Meter> Recorder::GetMeter(std::string_view instrumentation,
                                          std::string_view version) {
  return std::make_shared<RecMeter>(shared_from_this(),
                                    std::string(instrumentation) + " " + std::string(version));
}

std::vector<RecordedSpan> Recorder::Spans() const {
  std::lock_guard lock(mu_);
  return spans_;
}
std::vector<RecordedMeasurement> Recorder::Measurements() const {
  std::lock_guard lock(mu_);
  return measurements_;
}
std::vector<RecordedInstrument> Recorder::Instruments() const {
  std::lock_guard lock(mu_);
  return instruments_;
}
std::string Recorder::TracerScope() const {
  std::lock_guard lock(mu_);
  return tracer_scope_;
}
void Recorder::FailInstrument(std::string name) {
  std::lock_guard lock(mu_);
  fail_instrument_ = std::move(name);
}

}  // namespace o11y::otel
