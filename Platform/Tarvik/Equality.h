// Default equality and hashing of script values, as the collections use them: objects through their
// virtual Equals/GetHashCode (strings compare by content), interfaces by identity, numbers and enums
// by value, structs through Equals (else operator==) and GetHashCode() when they have them, else by their
// bytes.
#pragma once

#include "Tarvik/Object.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

namespace Tarvik
{

namespace detail
{
inline int32_t HashBytes(const void* data, std::size_t size)
{
    uint32_t hash = 2166136261u; // FNV-1a
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return static_cast<int32_t>(hash);
}
} // namespace detail

template <class T> struct EqualityComparer
{
    static bool Equals(const T& a, const T& b)
    {
        if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>)
            return a == b ||
                   (a != nullptr && b != nullptr && const_cast<Object*>(static_cast<const Object*>(a))->Equals(b));
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>)
            return a == b;
        else if constexpr (requires { a.Equals(b); })
            return a.Equals(b); // a struct's own exact equality, even where its operator is approximate
        else if constexpr (requires { a == b; })
            return a == b;
        else
            return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    static int32_t Hash(const T& value)
    {
        if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>)
            return value == nullptr ? 0 : const_cast<Object*>(static_cast<const Object*>(value))->GetHashCode();
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>)
            return static_cast<int32_t>(std::hash<T>{}(value));
        else if constexpr (requires { value.GetHashCode(); })
            return value.GetHashCode();
        else
            return detail::HashBytes(&value, sizeof(T));
    }
};

} // namespace Tarvik
