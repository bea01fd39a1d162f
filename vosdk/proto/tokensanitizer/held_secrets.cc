#include "vosdk/proto/tokensanitizer/held_secrets.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "base/base64.h"
#include "base/quote.h"
#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

namespace vosdk::tokensanitizer {
namespace {

constexpr std::string_view kDumpDigits = "0123456789abcdef";

// One way a held value may stand in a line, and what the line shows in its place.
struct Form {
  std::string found;
  std::string shown;
};

struct Held {
  std::string secret;
  SecretKind kind;
};

// The forms of every held value, the longest first, so that a form inside a longer one
// (the text of a value inside its quoted text) does not cut the longer one apart.
using Forms = std::vector<Form>;

std::string Hex(std::string_view bytes, std::string_view between) {
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += between;
    out += kDumpDigits[c >> 4];
    out += kDumpDigits[c & 15];
  }
  return out;
}

void AddForms(const Held& held, Forms& forms) {
  const std::string_view secret = held.secret;
  const std::string shown =
      held.kind == SecretKind::kToken ? MaskBearerToken(secret) : std::string("**");
  forms.push_back({std::string(secret), shown});
  std::string quoted = quorix::Quote(secret);
  quoted = quoted.substr(1, quoted.size() - 2);
  if (quoted != secret) forms.push_back({std::move(quoted), shown});
  forms.push_back({Hex(secret, " "), Hex(shown, " ")});
  forms.push_back({Hex(secret, ""), Hex(shown, "")});
  // In a longer encoding the value starts at a byte offset of 0, 1 or 2 in a group of three;
  // the letters whose six bits all come from the value are the same whatever surrounds it.
  for (const quorix::Base64Encoding encoding : {quorix::kRawStdBase64, quorix::kRawUrlBase64}) {
    for (size_t offset = 0; offset < 3; ++offset) {
      const std::string encoded =
          quorix::Base64Encode(std::string(offset, '\0') + std::string(secret), encoding);
      const size_t first = (8 * offset + 5) / 6;
      const size_t end = 8 * (offset + secret.size()) / 6;
      if (end <= first || end - first < kMinHeldSecret) continue;
      std::string letters = encoded.substr(first, end - first);
      // Both alphabets agree on a value without + / - _ letters: one form is enough.
      if (std::none_of(forms.begin(), forms.end(),
                       [&](const Form& f) { return f.found == letters; })) {
        forms.push_back({std::move(letters), "**"});
      }
    }
  }
}

class Registry {
 public:
  void Hold(std::string_view secret, SecretKind kind) {
    std::lock_guard write(write_mu_);
    for (const Held& h : held_) {
      if (h.secret == secret) return;
    }
    held_.push_back({std::string(secret), kind});
    if (held_.size() > kMaxHeldSecrets) held_.pop_front();
    Publish();
  }

  void Forget() {
    std::lock_guard write(write_mu_);
    held_.clear();
    Publish();
  }

  // Masks `line` in place. Lines are masked on many threads at once and a value is held,
  // rarely, on one: a line is masked with the forms held as it started.
  void Mask(std::string& line) const {
    if (!any_.load(std::memory_order_acquire)) return;
    std::shared_lock read(read_mu_);
    for (const Form& form : forms_) {
      for (size_t at = line.find(form.found); at != std::string::npos;
           at = line.find(form.found, at + form.shown.size())) {
        line.replace(at, form.found.size(), form.shown);
      }
    }
  }

 private:
  // Builds the forms anew, then puts them in place once no line is being masked.
  void Publish() {
    Forms forms;
    for (const Held& h : held_) AddForms(h, forms);
    std::stable_sort(forms.begin(), forms.end(),
                     [](const Form& a, const Form& b) { return a.found.size() > b.found.size(); });
    {
      std::unique_lock swap(read_mu_);
      forms_.swap(forms);
    }
    any_.store(!held_.empty(), std::memory_order_release);
  }

  std::mutex write_mu_;  // one writer at a time; guards held_
  std::deque<Held> held_;
  mutable std::shared_mutex read_mu_;  // guards forms_
  Forms forms_;
  std::atomic<bool> any_{false};  // whether forms_ holds a form: a line need not wait
};

// Never destroyed: gRPC's threads may log while the program exits.
Registry& TheRegistry() {
  static Registry* registry = new Registry();
  return *registry;
}

}  // namespace

void HoldSecret(std::string_view secret, SecretKind kind) {
  if (secret.size() < kMinHeldSecret) return;
  TheRegistry().Hold(secret, kind);
}

std::string MaskHeldSecrets(std::string_view line) {
  std::string out(line);
  TheRegistry().Mask(out);
  return out;
}

void ForgetHeldSecretsForTesting() { TheRegistry().Forget(); }

}  // namespace vosdk::tokensanitizer
