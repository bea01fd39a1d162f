// The part of std::expected that quorix uses, for a standard library that lacks it: libstdc++
// 12 leaves std::expected out for a compiler that reports C++20 concepts as unfinished, as
// clang 14 and 16 do (and clang 14 cannot compile its constrained special members). Only
// the fuzzing build includes this file; the tests' clang is given the finished level.
#ifndef QUORIX_BASE_INTERNAL_EXPECTED_FALLBACK_H_
#define QUORIX_BASE_INTERNAL_EXPECTED_FALLBACK_H_

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace std {

template <typename E>
class unexpected {
 public:
  constexpr explicit unexpected(E e) : e_(std::move(e)) {}
  constexpr const E& error() const& { return e_; }
  constexpr E& error() & { return e_; }
  constexpr E&& error() && { return std::move(e_); }

 private:
  E e_;
};
template <typename E>
unexpected(E) -> unexpected<E>;

struct unexpect_t {};

template <typename T, typename E>
class expected {
 public:
  using value_type = T;
  using error_type = E;

  constexpr expected() requires std::is_default_constructible_v<T> : v_(std::in_place_index<0>) {}
  template <typename U = T>
  requires(std::is_constructible_v<T, U> && !std::is_same_v<std::remove_cvref_t<U>, expected> &&
           !std::is_same_v<std::remove_cvref_t<U>, unexpected<E>>) constexpr expected(U&& v)
      : v_(std::in_place_index<0>, std::forward<U>(v)) {}
  template <typename G>
  constexpr expected(const unexpected<G>& u) : v_(std::in_place_index<1>, u.error()) {}
  template <typename G>
  constexpr expected(unexpected<G>&& u) : v_(std::in_place_index<1>, std::move(u.error())) {}

  constexpr bool has_value() const { return v_.index() == 0; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr T& value() & { return std::get<0>(v_); }
  constexpr const T& value() const& { return std::get<0>(v_); }
  constexpr T&& value() && { return std::get<0>(std::move(v_)); }
  constexpr T& operator*() & { return std::get<0>(v_); }
  constexpr const T& operator*() const& { return std::get<0>(v_); }
  constexpr T&& operator*() && { return std::get<0>(std::move(v_)); }
  constexpr T* operator->() { return &std::get<0>(v_); }
  constexpr const T* operator->() const { return &std::get<0>(v_); }
  constexpr E& error() & { return std::get<1>(v_); }
  constexpr const E& error() const& { return std::get<1>(v_); }
  constexpr E&& error() && { return std::get<1>(std::move(v_)); }
  template <typename U>
  constexpr T value_or(U&& d) const& {
    return has_value() ? value() : static_cast<T>(std::forward<U>(d));
  }

 private:
  std::variant<T, E> v_;
};

template <typename E>
class expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  constexpr expected() = default;
  template <typename G>
  constexpr expected(const unexpected<G>& u) : e_(std::in_place, u.error()) {}
  template <typename G>
  constexpr expected(unexpected<G>&& u) : e_(std::in_place, std::move(u.error())) {}

  constexpr bool has_value() const { return !e_.has_value(); }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr void value() const {}
  constexpr E& error() & { return *e_; }
  constexpr const E& error() const& { return *e_; }
  constexpr E&& error() && { return *std::move(e_); }

 private:
  std::optional<E> e_;  // empty on success: an error type need not be default-constructible
};

}  // namespace std

#endif  // QUORIX_BASE_INTERNAL_EXPECTED_FALLBACK_H_
