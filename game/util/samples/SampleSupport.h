#pragma once
// What the skeleton samples share: a reference the inspector may have left empty raises the script's null
// reference error where it is used (the rest of that step is left undone), and an animation reference that
// is absent or does not resolve reads as no animation.

#include "Platform/Kits/Skeleton/ReferenceAssets.h"

#include "Tarvik/Object.h"

namespace Game::Samples
{
constexpr const char* kSamplesNamespace = "Game.Samples";

template <class T> T* Need(T* reference)
{
    return Tarvik::Ref<T>(reference).operator->();
}

inline Zorva::Kits::Skeletons::Animation* AnimationOf(Zorva::Kits::Skeletons::AnimationReferenceAsset* reference)
{
    return Tarvik::IsNullOrDestroyed(reference) ? nullptr : reference->get_Animation();
}
} // namespace Game::Samples
