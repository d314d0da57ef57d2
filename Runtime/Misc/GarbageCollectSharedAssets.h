#pragma once
// Unloading unused assets: a stop-the-world mark and sweep over the loaded objects. Scene components,
// objects flagged "do not unload", the global managers and, on request, every non-persistent object are
// roots; whatever their persistent references reach stays, the rest is deleted in batches.

#include "Runtime/BaseClasses/RuntimeType.h"

// The class attribute of objects that are marked without their references being followed: they stay
// alive without keeping alive what they list.
extern AttributeType kNoReferencesToFollowAttribute;

// The first flag has no effect here; includeNonPersistentRoots makes every non-persistent object a root.
// Answers the number of objects deleted.
int UnloadUnusedAssetsImmediate(bool first, bool includeNonPersistentRoots);
