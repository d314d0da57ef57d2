#pragma once
// Coroutine waits on the animation state: yielded from a script coroutine, the wait goes on once the entry
// has completed (a one-shot reached its end, a loop its first end) or has left its track.

#include "Platform/Kits/Skeleton/AnimationState.h"

#include "Tarvik/Enumerator.h"

namespace Zorva::Kits::Skeletons
{
Tarvik::Enumerator WaitForTrackEntryComplete(TrackEntry* entry);
} // namespace Zorva::Kits::Skeletons
