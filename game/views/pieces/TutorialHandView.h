#pragma once
// The tutorial's pointing hand on an element: a pulse in place, or a nudge towards the swipe to make, each a
// looping tween sequence on the hand's transform.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Zorva::Kits
{
class Sequence;
}

namespace Game
{
class TutorialHandView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TutorialHandView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kStepSeconds = 1.0f;
    static constexpr float kPulseScale = 0.75f;

    // Shows the hand scaling to 0.75 and back, a second each way, without end.
    void Pulse();
    // Shows the hand moving one unit along the direction (1 left, 2 right, 4 up, 8 down) and back, a second
    // each way, without end. 0 does nothing; another value loops an empty sequence.
    void Nudge(int32_t direction);
    void Resume();
    void Pause();
    void Refresh() {}

    ZorvaEngine::Component* hand = nullptr;
    Zorva::Kits::Sequence* sequence = nullptr;

private:
    // The hand shown, and a new looping sequence in place of the held one.
    Zorva::Kits::Sequence* Restart();
};
} // namespace Game
