#pragma once
// Hashing of engine strings for the hash containers.

#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/Core/Containers/String.h"

namespace core
{
template <> struct hash<core::string>
{
    uint32_t operator()(const core::string& value) const { return HashBytes32(value.data(), value.size()); }
};
} // namespace core
