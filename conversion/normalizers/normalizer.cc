#include "conversion/normalizers/normalizer.h"

#include <algorithm>
#include <utility>

namespace conversion::normalizers {
namespace {

class FuncNormalizer final : public Normalizer {
 public:
  FuncNormalizer(std::string name, std::string documentation, NormalizeFunc func)
      : name_(std::move(name)), documentation_(std::move(documentation)), func_(std::move(func)) {}
  std::string Documentation() const override { return documentation_; }
  std::string Name() const override { return name_; }
  Normalized Normalize(std::string_view text) const override { return func_(text); }

 private:
  std::string name_;
  std::string documentation_;
  NormalizeFunc func_;
};

class CompositionNormalizer final : public Normalizer {
 public:
  CompositionNormalizer(std::string name, std::vector<NormalizerPtr> members)
      : name_(std::move(name)), members_(std::move(members)) {}

  std::string Documentation() const override {
    std::string doc = "Applies the following normalization rules in order:\n";
    for (const NormalizerPtr& m : members_) {
      doc.append("- ").append(m->Name()).append(": ").append(m->Documentation()).append("\n");
    }
    return doc;
  }

  std::string Name() const override { return name_; }

  Normalized Normalize(std::string_view text) const override {
    Normalized result{std::string(text), {}};
    for (const NormalizerPtr& m : members_) {
      Normalized step = m->Normalize(result.text);
      result.diagnostics.insert(result.diagnostics.end(),
                                std::make_move_iterator(step.diagnostics.begin()),
                                std::make_move_iterator(step.diagnostics.end()));
      if (HasError(result.diagnostics)) {
        result.text.clear();
        return result;
      }
      result.text = std::move(step.text);
    }
    return result;
  }

 private:
  std::string name_;
  std::vector<NormalizerPtr> members_;
};

}  // namespace

bool HasError(const Diagnostics& diagnostics) {
  return std::ranges::any_of(diagnostics,
                             [](const Diagnostic& d) { return d.severity == Severity::kError; });
}

NormalizerPtr NewNormalizerFromFunc(std::string name, std::string documentation,
                                    NormalizeFunc func) {
  return std::make_shared<const FuncNormalizer>(std::move(name), std::move(documentation),
                                                std::move(func));
}

NormalizerPtr NewComposition(std::string name, std::vector<NormalizerPtr> members) {
  return std::make_shared<const CompositionNormalizer>(std::move(name), std::move(members));
}

}  // namespace conversion::normalizers
