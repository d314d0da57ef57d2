#pragma once
// Unloading unused assets: a stop-the-world mark and sweep over the loaded objects. Scene components,
// objects flagged "do not unload", the global managers and, on request, every non-persistent object are
// roots; whatever their persistent references reach stays, the rest is deleted in batches.

#include "Runtime/BaseClasses/Object.h"

class GenericSlowGarbageCollector;

// The first flag has no effect here; includeNonPersistentRoots makes every non-persistent object a root.
// Answers the number of objects deleted.
int UnloadUnusedAssetsImmediate(bool first, bool includeNonPersistentRoots);

// For the garbage-collection-roots callbacks: keeps the object alive with everything it references.
void MarkGarbageCollectionRoot(GenericSlowGarbageCollector& collector, InstanceID instanceID);
