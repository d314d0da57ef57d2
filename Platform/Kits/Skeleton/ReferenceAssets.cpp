/*
 * Builds references to one animation or one event, each holding a skeleton data asset and a name.
 * The lookup waits until the getter runs, which loads the data through the asset and searches it
 * by name. An animation is remembered once found, while an event is searched for on each call.
 */
#include "Platform/Kits/Skeleton/ReferenceAssets.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

namespace Zorva::Kits::Skeletons
{
AnimationReferenceAsset* AnimationReferenceAsset::Make(SkeletonDataAsset* data, const char* animationName)
{
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<AnimationReferenceAsset>();
    if (asset != nullptr)
    {
        asset->skeletonDataAsset = data;
        asset->animationName = Tarvik::String::New(animationName);
    }
    return asset;
}

Animation* AnimationReferenceAsset::get_Animation()
{
    // The cache is tested first, so after one success neither the asset nor the name is read
    // again. A failed load or an unknown name leaves m_Animation null, and the next call tries
    // again.
    if (m_Animation == nullptr && skeletonDataAsset != nullptr && animationName != nullptr)
        if (SkeletonData* data = skeletonDataAsset->GetSkeletonData(false))
            m_Animation = data->FindAnimation(Tarvik::Utf8Text(animationName).View());
    return m_Animation;
}

EventDataReferenceAsset* EventDataReferenceAsset::Make(SkeletonDataAsset* data, const char* eventName)
{
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<EventDataReferenceAsset>();
    if (asset != nullptr)
    {
        asset->skeletonDataAsset = data;
        asset->eventName = Tarvik::String::New(eventName);
    }
    return asset;
}

// The result points into the data's own events list, so it must not be kept beyond that data.
const EventData* EventDataReferenceAsset::get_EventData()
{
    if (skeletonDataAsset == nullptr || eventName == nullptr)
        return nullptr;
    SkeletonData* data = skeletonDataAsset->GetSkeletonData(false);
    if (data == nullptr)
        return nullptr;
    const int32_t index = data->FindEvent(Tarvik::Utf8Text(eventName).View());
    // A negative index means an unknown name and must be caught before the cast, since -1 as
    // size_t would be a huge index.
    return index < 0 ? nullptr : &data->events[size_t(index)];
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::AnimationReferenceAsset, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "AnimationReferenceAsset")
{
    using Zorva::Kits::Skeletons::AnimationReferenceAsset;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonDataAsset", &AnimationReferenceAsset::skeletonDataAsset).Attribute<SerializeField>();
    r.Field("animationName", &AnimationReferenceAsset::animationName).Attribute<SerializeField>();
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::EventDataReferenceAsset, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "EventDataReferenceAsset")
{
    using Zorva::Kits::Skeletons::EventDataReferenceAsset;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonDataAsset", &EventDataReferenceAsset::skeletonDataAsset).Attribute<SerializeField>();
    r.Field("eventName", &EventDataReferenceAsset::eventName).Attribute<SerializeField>();
}
