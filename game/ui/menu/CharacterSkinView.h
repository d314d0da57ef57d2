#pragma once
// A character of the skeletal-animation kit drawn in the UI: one skin picked by the character skin value, an
// optional extra object (a badge) beside it, and two looping moods that switch only each other.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
}

namespace Zorva::Kits::Skeletons
{
class SkeletonGraphic;
}

namespace Game
{
class CharacterSkinView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CharacterSkinView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kNormalMood = "idle";
    static constexpr const char* kHappyMood = "happy";

    CharacterSkinView() = default;

    int32_t get_Skin() { return skin; }
    // Keeps a skeleton the graphic already has.
    void InitializeSkeleton();
    // The skin is named by the value's member of the character skin values; there are none yet, so by its
    // decimal text. The slots go back to their setup pose and the current animations apply again.
    void SetSkin(int32_t value);
    void SetVisible(bool own, bool extra);
    // Only the other mood is switched; any other animation on track 0 plays on.
    void SetHappy(bool happy);

    int32_t skin = 0;
    Zorva::Kits::Skeletons::SkeletonGraphic* graphic = nullptr;
    ZorvaEngine::GameObject* extraObject = nullptr;
};
} // namespace Game
