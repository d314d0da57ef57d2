// A walk over what is reachable from given roots, handing the objects of one class (and its subclasses) to
// a callback in batches. The engine uses it to find native objects that scripts still reference. The walk
// is conservative, like the collector: every word of a scanned block that points into a live object counts,
// so members that were never registered are followed too. Blocks the collector knows hold no references
// (strings, arrays of plain values) are not scanned.
#pragma once

#include <cstdint>

namespace Tarvik
{

class Class;
class Object;

struct LivenessWalk;
typedef void (*LivenessBatchCallback)(Object** objects, int32_t count, void* userData);
typedef void (*LivenessWorldCallback)(void* userData);

// A null filter matches every object. Capacities below 1000 are raised to 1000. Calls onBegin at once.
LivenessWalk* LivenessBegin(Class* filter, int32_t batchCapacity, LivenessBatchCallback onBatch, void* userData,
                            LivenessWorldCallback onEnd, LivenessWorldCallback onBegin);
// Everything reachable from the root (the root included).
void LivenessFromRoot(Object* root, LivenessWalk* walk);
// Everything reachable from the static fields of every class that has them.
void LivenessFromStatics(LivenessWalk* walk);
// Hands over the last batch, calls onEnd and frees the walk.
void LivenessEnd(LivenessWalk* walk);

// Objects of the class (not its subclasses) are changed by other threads only while they hold the object's
// monitor, and no thread blocks while holding it, so a walk may wait for it: walks read such an object, and
// the blocks it points to directly (its storage, such as a list's items array), under that monitor. Walks
// begun later honour it.
void LivenessGuardWithMonitor(Class* klass);

} // namespace Tarvik
