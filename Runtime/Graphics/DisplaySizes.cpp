/*
 * Keeps one display-size query in a static pointer, replaced by each install, and forwards lookups
 * to it.
 */
#include "Runtime/Graphics/DisplaySizes.h"

namespace
{
DisplaySizeQuery s_Query = nullptr;
} // namespace

void SetDisplaySizeQuery(DisplaySizeQuery query)
{
    s_Query = query;
}

bool ZorvaGetDisplaySizes(const void* screen, DisplaySizes& sizes)
{
    if (screen == nullptr || s_Query == nullptr)
        return false;
    return s_Query(screen, sizes);
}
