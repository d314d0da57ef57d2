/*
 * Keeps one process-wide set of flags, made on first use.
 */
#include "Runtime/Export/FeatureUsageFlags.h"

FeatureUsageFlags& GetFeatureUsageFlags()
{
    static FeatureUsageFlags s_Flags;
    return s_Flags;
}
