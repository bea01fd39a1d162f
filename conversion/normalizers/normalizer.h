// Named text normalizers: each turns a text into its normal form and reports what it
// found on the way as diagnostics.
//
//   auto trim = normalizers::Get("trim");
//   normalizers::Normalized n = trim->Normalize("  text\n");   // n.text == "text"
//   if (normalizers::HasError(n.diagnostics)) ...
//
// The process-wide registry of normalizers is in registry.h.
#ifndef QUORIX_CONVERSION_NORMALIZERS_NORMALIZER_H_
#define QUORIX_CONVERSION_NORMALIZERS_NORMALIZER_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace conversion::normalizers {

/// How serious a diagnostic is.
enum class Severity { kError, kWarning };

/// One finding of a normalizer.
struct Diagnostic {
  Severity severity = Severity::kError;
  std::string summary;
  std::string detail;

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

using Diagnostics = std::vector<Diagnostic>;

/// Whether `diagnostics` holds an error.
bool HasError(const Diagnostics& diagnostics);

/// What a normalizer returns: the normalized text (empty after an error) and its findings.
struct Normalized {
  std::string text;
  Diagnostics diagnostics;
};

/// A named text normalizer. Implementations are immutable and safe to use from any thread.
class Normalizer {
 public:
  virtual ~Normalizer() = default;
  /// A one-line description of what the normalizer does.
  virtual std::string Documentation() const = 0;
  /// The name under which the normalizer is registered.
  virtual std::string Name() const = 0;
  /// The normal form of `text` and the diagnostics found.
  virtual Normalized Normalize(std::string_view text) const = 0;
};

using NormalizerPtr = std::shared_ptr<const Normalizer>;
using NormalizeFunc = std::function<Normalized(std::string_view)>;

/// A normalizer that calls `func`.
NormalizerPtr NewNormalizerFromFunc(std::string name, std::string documentation,
                                    NormalizeFunc func);

/// A normalizer that runs `members` in order, each on the previous one's output, and
/// gathers their diagnostics; it stops at the first error and then returns the empty text.
/// Its documentation lists the members: "Applies the following normalization rules in
/// order:\n" and "- <name>: <documentation>\n" for each.
NormalizerPtr NewComposition(std::string name, std::vector<NormalizerPtr> members);

}  // namespace conversion::normalizers

#endif  // QUORIX_CONVERSION_NORMALIZERS_NORMALIZER_H_
