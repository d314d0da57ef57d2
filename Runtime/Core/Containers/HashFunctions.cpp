/*
 * Forwards byte hashing to xxHash, keeping its header out of HashFunctions.h.
 */
#include "Runtime/Core/Containers/HashFunctions.h"

#include <xxhash.h>

namespace core
{
uint32_t HashBytes32(const void* data, size_t length, uint32_t seed)
{
    return XXH32(data, length, seed);
}
} // namespace core
