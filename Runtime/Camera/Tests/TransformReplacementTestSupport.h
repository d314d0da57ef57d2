#pragma once
// Transform components replaced under their owners: a stand-in transform of the same game object is put at
// the original's place in its hierarchy while the replacement is reported, as swapping the component does.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <gtest/gtest.h>

namespace transformreplacement
{
// A transform of the game object outside its component list; ReleaseReplacement destroys it.
inline Transform& MakeReplacement(GameObject& go)
{
    Transform* replacement = CreateObjectFromCode<Transform>();
    replacement->SetGameObjectInternal(&go);
    return *replacement;
}

inline void ReleaseReplacement(Transform& replacement)
{
    replacement.SetGameObjectInternal(nullptr);
    DestroyObjectHighLevel(&replacement);
}

// Reports the original's element as replaced while the replacement stands at its place.
inline void ReportReplaced(Transform& original, Transform& replacement)
{
    ASSERT_NE(nullptr, TransformHierarchyChangeDispatch::Get());
    const TransformAccess access = original.GetTransformAccessNoFence();
    Transform*& slot = access.hierarchy->mainThreadOnlyTransformPointers[access.index];
    slot = &replacement;
    TransformHierarchyChangeDispatch::Get()->DispatchSelf(
        *access.hierarchy, access.index, TransformHierarchyChangeDispatch::kInterestedInTransformReplacement);
    slot = &original;
}

inline bool Interested(Transform& transform, int32_t system)
{
    const TransformAccess access = transform.GetTransformAccessNoFence();
    return access.hierarchy != nullptr &&
           TransformHierarchyChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, system);
}
} // namespace transformreplacement
