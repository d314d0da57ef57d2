/*
 * Runs one looping tween sequence at a time on the hand's transform. Pulse and Nudge both go
 * through Restart, which shows the hand, ends the held sequence and stores a fresh one for them to
 * fill with an outward and a returning tween. Pause and Resume act on whichever sequence is held.
 */
#include "game/views/pieces/TutorialHandView.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

using Zorva::Kits::TweenKit;

namespace Game
{
Zorva::Kits::Sequence* TutorialHandView::Restart()
{
    Tarvik::Ref<ZorvaEngine::Component> checked(hand);
    Tarvik::Ref<ZorvaEngine::GameObject>(checked->get_gameObject())->SetActive(true);
    // The held sequence stops: two loops on one hand would fight over its transform.
    if (sequence != nullptr)
        sequence->Kill(false);
    sequence = TweenKit::NewSequence();
    // Minus one repeats the sequence without end, so it runs until the next Restart ends it.
    sequence->SetLoops(-1);
    return sequence;
}

void TutorialHandView::Pulse()
{
    Zorva::Kits::Sequence* pulse = Restart();
    ZorvaEngine::Transform* transform = hand->get_transform();
    pulse->Append(TweenKit::Scale(transform, kPulseScale, kStepSeconds));
    pulse->Append(TweenKit::Scale(transform, 1.0f, kStepSeconds));
}

void TutorialHandView::Nudge(int32_t direction)
{
    // Leaving before Restart keeps a hidden hand hidden and a running sequence untouched.
    if (direction == 0)
        return;
    Zorva::Kits::Sequence* nudge = Restart();
    ZorvaEngine::Transform* transform = hand->get_transform();
    switch (direction)
    {
    case 1:
    case 2:
        // The targets are absolute local positions, not steps: 1 goes to x = -1, 2 to x = 1, and
        // the way back ends at 0 wherever the hand began.
        nudge->Append(TweenKit::LocalMoveX(transform, direction == 1 ? -1.0f : 1.0f, kStepSeconds));
        nudge->Append(TweenKit::LocalMoveX(transform, 0.0f, kStepSeconds));
        break;
    case 4:
    case 8:
        nudge->Append(TweenKit::LocalMoveY(transform, direction == 4 ? 1.0f : -1.0f, kStepSeconds));
        nudge->Append(TweenKit::LocalMoveY(transform, 0.0f, kStepSeconds));
        break;
    default:
        break;
    }
}

void TutorialHandView::Resume()
{
    // No sequence is held until the first Pulse or Nudge, and then there is nothing to play.
    if (sequence != nullptr)
        sequence->Play();
}

void TutorialHandView::Pause()
{
    if (sequence != nullptr)
        sequence->Pause();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(TutorialHandView, kGameImage, "Game", "TutorialHandView")
{
    r.Field("hand", &TutorialHandView::hand);
    r.Field("sequence", &TutorialHandView::sequence);
    r.Method("Pulse", &TutorialHandView::Pulse);
    r.Method("Nudge", &TutorialHandView::Nudge);
    r.Method("Resume", &TutorialHandView::Resume);
    r.Method("Pause", &TutorialHandView::Pause);
    r.Method("Refresh", &TutorialHandView::Refresh);
}
