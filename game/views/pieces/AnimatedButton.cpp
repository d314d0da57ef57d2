/*
 * Plays one-shot character animations on track 0 and follows each of them with the rest animation.
 * Taps and the idle loop both go through PlayToRest, so whichever starts last replaces what is
 * playing. OnEnable and OnDisable form a pair: the listener and the coroutine started by one are
 * ended by the other.
 */
#include "game/views/pieces/AnimatedButton.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Skeleton/SkeletonGraphic.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Random.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using Zorva::Kits::Skeletons::AnimationState;
using Zorva::Kits::Skeletons::Skeleton;
using Zorva::Kits::Skeletons::SkeletonGraphic;
using Zorva::Kits::Skeletons::TrackEntry;

namespace
{
ZorvaEngine::Events::EventCallback* TapListener(AnimatedButton* owner)
{
    // Each call makes a new callback, so removing the listener depends on an equal owner and
    // method, not on the same object.
    return ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(owner,
                                                                                          &AnimatedButton::OnTap);
}
} // namespace

void AnimatedButton::OnEnable()
{
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->AddListener(TapListener(this));
    m_IdleLoop = StartCoroutine(static_cast<Tarvik::IEnumerator*>(IdleLoop()));
}

void AnimatedButton::OnDisable()
{
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->RemoveListener(TapListener(this));
    if (m_IdleLoop != nullptr)
        StopCoroutine(m_IdleLoop);
    m_IdleLoop = nullptr;
}

void AnimatedButton::SetSkin(int32_t n)
{
    Tarvik::Ref<SkeletonGraphic> graphic(character);
    // Initialisation comes first because the skeleton and the animation state are read from the
    // graphic right after it.
    graphic->Initialize(false);
    Tarvik::Ref<Skeleton> skeleton(graphic->get_Skeleton());
    skeleton->SetSkin(Tarvik::String::New(std::string(kSkinPattern) + std::to_string(n)));
    // The slots still hold attachments of the old skin until they are reset. The reset also undoes
    // the current pose, so the animation state is applied again at the end to bring it back.
    skeleton->SetSlotsToSetupPose();
    Tarvik::Ref<AnimationState>(graphic->get_AnimationState())->Apply(skeleton.Get());
}

void AnimatedButton::PlayToRest(const char* name)
{
    TrackEntry* entry = Tarvik::Ref<AnimationState>(Tarvik::Ref<SkeletonGraphic>(character)->get_AnimationState())
                            ->SetAnimation(0, Tarvik::String::New(name), false);
    // The handler sits on this one entry. The rest animation that ToRest starts gets no handler,
    // so the chain ends there.
    entry->add_Complete(TrackEntry::CompleteHandler::Create(this, &AnimatedButton::ToRest));
}

void AnimatedButton::OnTap()
{
    PlayToRest(kTapAnimation);
}

void AnimatedButton::ToRest(TrackEntry*)
{
    Tarvik::Ref<AnimationState>(Tarvik::Ref<SkeletonGraphic>(character)->get_AnimationState())
        ->SetAnimation(0, Tarvik::String::New(kRestAnimation), false);
}

Tarvik::Enumerator AnimatedButton::IdleLoop()
{
    while (get_isActiveAndEnabled())
    {
        // The integer Range leaves out its upper bound: 0 to 18, plus 3, gives 3 to 21 seconds.
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(float(ZorvaEngine::Random::Range(0, 19) + 3));
        PlayToRest(kFlourishAnimation);
    }
}
} // namespace Game

TARVIK_REGISTER(Game::AnimatedButton, Game::kGameImage, "Game", "AnimatedButton")
{
    using Game::AnimatedButton;
    r.Field("button", &AnimatedButton::button);
    r.Field("character", &AnimatedButton::character);
    r.Method("get_Character", &AnimatedButton::get_Character);
    r.Method("OnEnable", &AnimatedButton::OnEnable);
    r.Method("OnDisable", &AnimatedButton::OnDisable);
    r.Method("SetSkin", &AnimatedButton::SetSkin);
    r.Method("OnTap", &AnimatedButton::OnTap);
    r.Method("ToRest", &AnimatedButton::ToRest);
    r.Method("IdleLoop", &AnimatedButton::IdleLoop);
}
