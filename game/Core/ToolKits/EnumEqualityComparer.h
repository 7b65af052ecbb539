#pragma once
// Hash and equality for maps keyed by an enumeration: hashes the underlying integer.
#include <cstddef>
#include <functional>
#include <type_traits>

namespace Core::ToolKits {

template <class T>
struct EnumEqualityComparer {
    static_assert(std::is_enum_v<T>, "EnumEqualityComparer is for enumerations");
    using U = std::underlying_type_t<T>;
    static bool Equals(T x, T y) { return x == y; }
    static std::size_t GetHashCode(T v) { return std::hash<U>{}(static_cast<U>(v)); }
    // Usable as both the hash and the key-equal of an unordered map.
    std::size_t operator()(T v) const { return GetHashCode(v); }
    bool operator()(T x, T y) const { return Equals(x, y); }
};

}  // namespace Core::ToolKits
