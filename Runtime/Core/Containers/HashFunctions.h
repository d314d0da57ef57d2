#pragma once
// Hash functions of the hash containers. 32-bit integers use Robert Jenkins' integer mix, engine strings
// xxHash32 with the engine's seed. A type gets its own by specialising core::hash.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace core
{
inline uint32_t HashInteger32(uint32_t a)
{
    a = (a + 0x7ED55D16) + (a << 12);
    a = (a ^ 0xC761C23C) ^ (a >> 19);
    a = (a + 0x165667B1) + (a << 5);
    a = (a + 0xD3A2646C) ^ (a << 9);
    a = (a + 0xFD7046C5) + (a << 3);
    a = (a ^ 0xB55A4F09) ^ (a >> 16);
    return a;
}

constexpr uint32_t kStringHashSeed = 0x8F37154B;
uint32_t HashBytes32(const void* data, size_t length, uint32_t seed = kStringHashSeed);

template <class T, class Enable = void> struct hash;

template <class T> struct hash<T, typename std::enable_if<std::is_integral<T>::value && sizeof(T) <= 4>::type>
{
    uint32_t operator()(T value) const { return HashInteger32((uint32_t)value); }
};

template <class T> struct hash<T, typename std::enable_if<std::is_enum<T>::value>::type>
{
    uint32_t operator()(T value) const { return HashInteger32((uint32_t)value); }
};

template <class T> struct hash<T*>
{
    uint32_t operator()(const T* value) const
    {
        uintptr_t a = (uintptr_t)value;
        return HashInteger32((uint32_t)(a >> 4) ^ (uint32_t)(a >> 36));
    }
};
} // namespace core
