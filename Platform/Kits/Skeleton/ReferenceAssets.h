#pragma once
// Assets that name one animation or one event of a skeleton data asset, so that scripts hold the resolved
// object instead of a name: the reference resolves on first use and answers null when the data lacks the name
// (or does not load).

#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"

namespace Zorva::Kits::Skeletons
{
class AnimationReferenceAsset : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(AnimationReferenceAsset, ZorvaEngine::ScriptableObject)

public:
    AnimationReferenceAsset() = default;
    static AnimationReferenceAsset* Make(SkeletonDataAsset* data, const char* animationName);

    Animation* get_Animation();

    SkeletonDataAsset* skeletonDataAsset = nullptr;
    Tarvik::String* animationName = nullptr;

private:
    Animation* m_Animation = nullptr;
};

class EventDataReferenceAsset : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(EventDataReferenceAsset, ZorvaEngine::ScriptableObject)

public:
    EventDataReferenceAsset() = default;
    static EventDataReferenceAsset* Make(SkeletonDataAsset* data, const char* eventName);

    const EventData* get_EventData();

    SkeletonDataAsset* skeletonDataAsset = nullptr;
    Tarvik::String* eventName = nullptr;
};
} // namespace Zorva::Kits::Skeletons
