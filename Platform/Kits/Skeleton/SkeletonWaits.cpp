#include "Platform/Kits/Skeleton/SkeletonWaits.h"

namespace Zorva::Kits::Skeletons
{
Tarvik::Enumerator WaitForTrackEntryComplete(TrackEntry* entry)
{
    // The entry is held by the coroutine frame, which the collector scans.
    while (entry != nullptr && !entry->completed && !entry->ended)
        co_yield nullptr;
}
} // namespace Zorva::Kits::Skeletons
