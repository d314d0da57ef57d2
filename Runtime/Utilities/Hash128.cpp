/*
 * Writes two hex digits per byte into a 32-character buffer without terminator.
 */
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/TextUtil.h"

core::string Hash128ToString(const Hash128& hash)
{
    char text[32];
    BytesToHexString(hash.bytes, sizeof(hash.bytes), text);
    return core::string(text, sizeof(text), kMemString);
}
