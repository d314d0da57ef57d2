#include "game/ui/battle/BattleHud.h"

#include "game/ui/battle/BoosterCharge.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace Game
{
using Zorva::Kits::Skeletons::AnimationState;
using Zorva::Kits::Skeletons::SkeletonGraphic;
using Zorva::Kits::Skeletons::TrackEntry;

void BattleHud::SetBoosterChargeProgress(int32_t target, float current)
{
    Tarvik::Ref<BoosterChargeButton>(boosterCharge)->SetProgress(target, current);
}

void BattleHud::PlayBoosterChargeReveal(float delay)
{
    Tarvik::Ref<BoosterChargeButton>(boosterCharge)->PlayReveal(delay);
}

void BattleHud::SetBoosterChargeReady(bool value)
{
    Tarvik::Ref<BoosterChargeButton>(boosterCharge)->SetReady(value);
}

void BattleHud::SetBoosterChargeMarker(bool active)
{
    Tarvik::Ref<BoosterChargeButton>(boosterCharge)->SetMarkerActive(active);
}

void BattleHud::RaiseFirstAction()
{
    if (firstAction != nullptr)
        firstAction->Invoke();
}

void BattleHud::RaiseSecondAction()
{
    if (secondAction != nullptr)
        secondAction->Invoke();
}

void BattleHud::OnBoosterChargeClicked()
{
    if (BoosterChargeClicked != nullptr)
        BoosterChargeClicked->Invoke();
}

void BattleHud::OnEnable()
{
    // Once: the listener stays for the HUD's life.
    if (m_BoosterClick != nullptr || !ZorvaEngine::Object::op_Implicit(boosterCharge))
        return;
    m_BoosterClick = Tarvik::Action<>::Create(this, &BattleHud::OnBoosterChargeClicked);
    boosterCharge->add_Clicked(m_BoosterClick);
}

void BattleHud::PlayCharacterAnimation(int32_t index, Tarvik::Action<>* onComplete)
{
    if (!ZorvaEngine::Object::op_Implicit(avatar) || index < 0 || index >= int32_t(std::size(kCharacterAnimations)))
    {
        if (onComplete != nullptr)
            onComplete->Invoke();
        return;
    }
    TrackEntry* entry =
        Tarvik::Ref<AnimationState>(avatar->get_AnimationState())
            ->SetAnimation(0, Tarvik::String::New(kCharacterAnimations[index]), index == kRestAnimation);
    if (onComplete != nullptr)
        Tarvik::Ref<TrackEntry>(entry)->add_Complete(
            TrackEntry::CompleteHandler::FromLambda([onComplete](TrackEntry*) { onComplete->Invoke(); }));
}
} // namespace Game

TARVIK_REGISTER(Game::BattleHud, Game::kGameImage, "Game", "BattleHud")
{
    using Game::BattleHud;
    r.Field("firstAction", &BattleHud::firstAction);
    r.Field("secondAction", &BattleHud::secondAction);
    r.Field("BoosterChargeClicked", &BattleHud::BoosterChargeClicked);
    r.Field("avatar", &BattleHud::avatar);
    r.Field("boosterCharge", &BattleHud::boosterCharge);
    r.Method("get_Id", &BattleHud::get_Id);
    r.Method("add_BoosterChargeClicked", &BattleHud::add_BoosterChargeClicked);
    r.Method("remove_BoosterChargeClicked", &BattleHud::remove_BoosterChargeClicked);
    r.Method("SetBoosterChargeProgress", &BattleHud::SetBoosterChargeProgress);
    r.Method("PlayBoosterChargeReveal", &BattleHud::PlayBoosterChargeReveal);
    r.Method("SetBoosterChargeReady", &BattleHud::SetBoosterChargeReady);
    r.Method("SetBoosterChargeMarker", &BattleHud::SetBoosterChargeMarker);
    r.Method("RaiseFirstAction", &BattleHud::RaiseFirstAction);
    r.Method("RaiseSecondAction", &BattleHud::RaiseSecondAction);
    r.Method("OnBoosterChargeClicked", &BattleHud::OnBoosterChargeClicked);
    r.Method("PlayCharacterAnimation", &BattleHud::PlayCharacterAnimation);
    r.Method("OnEnable", &BattleHud::OnEnable);
}
