/*
 * Plays a short pop on a canvas element. Play raises the canvas, builds a sequence with the
 * vertical and sideways moves, lets the variant add its tween through StartTween, and starts it.
 * Each variant's Show is just Play, so the differences lie in StartTween.
 */
#include "game/views/effects/CanvasPop.h"

#include "game/util/GameImage.h"
#include "game/util/tweens/TweenShortcuts.h"
#include "packages/ui/Core/Graphic.h"

#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/Registration.h"

namespace Game
{
using Zorva::Kits::TweenKit;

// Shared by every ScalePop and read when a pop starts, so a change applies from the next Show.
ZorvaEngine::Vector2 ScalePop::popScale{1.5f, 1.5f};

void CanvasPop::Play()
{
    ZorvaEngine::Canvas* c = Tarvik::Ref<ZorvaEngine::Canvas>(canvas).Get();
    c->set_sortingLayerName(Tarvik::String::New(kEffectLayer));
    c->set_sortingOrder(kSortingOrder);
    sequence = TweenKit::NewSequence();
    // With a spread of 100 the rise is somewhere from 0 to 50. A rise of 30 leaves 70 for the
    // sideways move, so the two distances always add up to the spread.
    const float rise = ZorvaEngine::Random::Range(0.0f, spread * 0.5f);
    sequence->Append(UiTweens::TweenAnchoredPositionY(target, rise, kSeconds)->SetEase(kEase));
    const float side = ZorvaEngine::Random::Range(1, 100) <= 50 ? spread - rise : -(spread - rise);
    sequence->Join(UiTweens::TweenAnchoredPositionX(target, side, kSeconds)->SetEase(kEase));
    StartTween();
    sequence->Play();
}

void CanvasPop::Pause()
{
    // Nothing has been built before the first Play, so pausing then does nothing.
    if (sequence != nullptr)
        sequence->Pause();
}

void ScalePop::StartTween()
{
    // Joined, so the growth runs alongside the move.
    sequence->Join(TweenKit::Scale(target, ZorvaEngine::Vector3(popScale.x, popScale.y, 0.0f), kSeconds)->SetEase(kEase));
}

void ScalePop::Hide()
{
    // Hides by scaling to nothing; the object stays active.
    Tarvik::Ref<ZorvaEngine::RectTransform>(target)->set_localScale(ZorvaEngine::Vector3(0, 0, 0));
}

void ColourPop::StartTween()
{
    // Appended, so the colour change follows the move instead of running with it.
    sequence->Append(UiTweens::TweenColor(graphic, popColor, kSeconds)->SetEase(kEase));
}
} // namespace Game

using Game::CanvasPop;
using Game::ColourPop;
using Game::ScalePop;

TARVIK_REGISTER(CanvasPop, Game::kGameImage, "Game", "CanvasPop")
{
    r.Field("spread", &CanvasPop::spread);
    r.Field("popColor", &CanvasPop::popColor);
    r.Field("graphic", &CanvasPop::graphic);
    r.Field("target", &CanvasPop::target);
    r.Field("canvas", &CanvasPop::canvas);
    r.Field("sequence", &CanvasPop::sequence);
    r.Method("Play", &CanvasPop::Play);
    r.Method("Pause", &CanvasPop::Pause);
}

TARVIK_REGISTER(ScalePop, Game::kGameImage, "Game", "ScalePop")
{
    r.StaticField("popScale", &ScalePop::popScale);
    r.Method("Show", &ScalePop::Show);
    r.Method("Hide", &ScalePop::Hide);
}

TARVIK_REGISTER(ColourPop, Game::kGameImage, "Game", "ColourPop")
{
    r.Method("Show", &ColourPop::Show);
}
