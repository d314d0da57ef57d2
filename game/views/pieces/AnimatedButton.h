#pragma once
// A UI button with an animated character on its canvas: a tap plays the character's tap animation, and
// while the button is enabled the character plays a flourish at random whole-second intervals of 3 to 21 s;
// both end in the rest animation. Disabling the button stops the flourishes; enabling it starts them
// afresh, with a new wait.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Enumerator.h"

namespace ZorvaEngine
{
class Coroutine;
namespace UI
{
class Button;
}
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
class SkeletonGraphic;
class TrackEntry;
} // namespace Zorva::Kits::Skeletons

namespace Game
{
class AnimatedButton : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AnimatedButton, ZorvaEngine::MonoBehaviour)

public:
    AnimatedButton() = default;

    Zorva::Kits::Skeletons::SkeletonGraphic* get_Character() { return character; }
    // Listens to the button's clicks and starts the idle loop.
    void OnEnable();
    // Stops listening and stops the idle loop that enabling started.
    void OnDisable();
    // The skin "<pattern><n>", shown at once.
    void SetSkin(int32_t n);
    void OnTap();
    // The rest animation once: where the tap and the flourish end.
    void ToRest(Zorva::Kits::Skeletons::TrackEntry* completed);
    // Waits 3 to 21 whole seconds, plays the flourish, and again, while the button is active and enabled.
    Tarvik::Enumerator IdleLoop();

    ZorvaEngine::UI::Button* button = nullptr;
    Zorva::Kits::Skeletons::SkeletonGraphic* character = nullptr;

    static constexpr const char* kSkinPattern = "button";
    static constexpr const char* kTapAnimation = "tap";
    static constexpr const char* kFlourishAnimation = "flourish";
    static constexpr const char* kRestAnimation = "rest";

private:
    // One-shot on track 0, ending in the rest animation.
    void PlayToRest(const char* name);

    ZorvaEngine::Coroutine* m_IdleLoop = nullptr;
};
} // namespace Game
