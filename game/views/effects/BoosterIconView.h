#pragma once
// A booster's animated icon: a skeletal graphic whose skin says the booster's level. Setting the level picks
// the skin "level<n>" and builds the skeleton again from its data, so the icon starts from its setup pose.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Kits::Skeletons
{
class SkeletonGraphic;
}

namespace Game
{
class BoosterIconView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BoosterIconView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kSkinPrefix = "level";

    BoosterIconView() = default;

    static Tarvik::String* SkinName(int32_t level);

    // The graphic component, whose object the booster slot switches with itself.
    Zorva::Kits::Skeletons::SkeletonGraphic* get_Graphic() { return graphic; }
    // A level without its skin in the data raises the skeleton's argument error.
    void SetLevel(int32_t level);

    Zorva::Kits::Skeletons::SkeletonGraphic* graphic = nullptr;
};
} // namespace Game
