/*
 * Generates bit operators and two flag helpers for an enumeration through one macro. Scoped
 * enumerations have no built-in bit operators, so the generated functions convert to the
 * underlying type, combine there and cast back. The compound assignments and WithFlag are built on
 * those operators.
 */
#pragma once
// Bit operators for the flag enumerations of the controllers (states, acceleration
// directions). The enumerations keep their scoped names; these make `a | b` and
// `HasAny(a, b)` read naturally without casts at every use.
#include <cstdint>
#include <type_traits>

// Expand this at namespace scope, in the enumeration's own namespace, so that argument-dependent
// lookup finds the operators; a second expansion for the same type there would redefine them.
// HasAny needs just one shared bit: 0b101 against 0b110 is true, and against 0 it is false.
// WithFlag(0b101, 0b001, false) masks with the complement and gives 0b100. A line comment inside
// the body would swallow the lines joined after it.
#define OUTPOST_FLAG_OPERATORS(E)                                                                  \
  inline constexpr E operator|(E a, E b) {                                                         \
    using U = std::underlying_type_t<E>;                                                           \
    return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));                                  \
  }                                                                                                \
  inline constexpr E operator&(E a, E b) {                                                         \
    using U = std::underlying_type_t<E>;                                                           \
    return static_cast<E>(static_cast<U>(a) & static_cast<U>(b));                                  \
  }                                                                                                \
  inline constexpr E operator~(E a) {                                                              \
    using U = std::underlying_type_t<E>;                                                           \
    return static_cast<E>(~static_cast<U>(a));                                                     \
  }                                                                                                \
  inline constexpr E& operator|=(E& a, E b) { return a = a | b; }                                  \
  inline constexpr E& operator&=(E& a, E b) { return a = a & b; }                                  \
  inline constexpr bool HasAny(E value, E bits) {                                                  \
    using U = std::underlying_type_t<E>;                                                           \
    return (static_cast<U>(value) & static_cast<U>(bits)) != 0;                                    \
  }                                                                                                \
  inline constexpr E WithFlag(E value, E bit, bool on) { return on ? (value | bit) : (value & ~bit); }
