/*
 * Drives one skeletal character in the UI through its graphic: the skin it wears, whether it
 * shows, and which mood it loops. SetSkin makes sure a skeleton exists before changing it, then
 * updates skeleton and animation state in one fixed sequence. SetHappy instead reads back what
 * track 0 is playing and acts on that. The registration at the end publishes the fields and
 * methods by name.
 */
#include "game/ui/menu/CharacterSkinView.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/Skeleton.h"
#include "Platform/Kits/Skeleton/SkeletonData.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"

#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
using Zorva::Kits::Skeletons::SkeletonGraphic;

void CharacterSkinView::InitializeSkeleton()
{
    Tarvik::Ref<SkeletonGraphic>(graphic)->Initialize(false);
}

void CharacterSkinView::SetSkin(int32_t value)
{
    skin = value;
    // Comes first because the skeleton fetched below is there only once the graphic has been
    // initialized.
    InitializeSkeleton();
    SkeletonGraphic* shown = Tarvik::Ref<SkeletonGraphic>(graphic).operator->();
    Zorva::Kits::Skeletons::Skeleton* skeleton = Tarvik::Ref<Zorva::Kits::Skeletons::Skeleton>(shown->get_Skeleton());
    skeleton->SetSkin(Tarvik::String::New(std::to_string(value)));
    skeleton->SetSlotsToSetupPose();
    // Apply has to follow the slot reset: the reset also wipes what the running animations had set
    // in the slots, and this puts it back at once.
    Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState>(shown->get_AnimationState())->Apply(skeleton);
}

void CharacterSkinView::SetVisible(bool own, bool extra)
{
    get_gameObject()->SetActive(own);
    Tarvik::Ref<ZorvaEngine::GameObject>(extraObject)->SetActive(extra);
}

void CharacterSkinView::SetHappy(bool happy)
{
    Zorva::Kits::Skeletons::AnimationState* state = Tarvik::Ref<SkeletonGraphic>(graphic)->get_AnimationState();
    if (state == nullptr)
        return;
    // Without a current entry there is no mood to switch from.
    Zorva::Kits::Skeletons::TrackEntry* current = state->GetCurrent(0);
    if (current == nullptr || current->get_Animation() == nullptr)
        return;
    const std::string playing = current->get_Animation()->get_Name()->ToUtf8();
    const char* from = happy ? kNormalMood : kHappyMood;
    const char* to = happy ? kHappyMood : kNormalMood;
    // With "idle" playing, SetHappy(true) starts "happy" as a loop. With "happy" already playing
    // the names differ, so the loop is not restarted from its beginning.
    if (playing == from)
        state->SetAnimation(0, Tarvik::String::New(to), true);
}
} // namespace Game

TARVIK_REGISTER(Game::CharacterSkinView, Game::kGameImage, "Game", "CharacterSkinView")
{
    using Game::CharacterSkinView;
    r.Field("skin", &CharacterSkinView::skin);
    r.Field("graphic", &CharacterSkinView::graphic);
    r.Field("extraObject", &CharacterSkinView::extraObject);
    r.Method("get_Skin", &CharacterSkinView::get_Skin);
    r.Method("InitializeSkeleton", &CharacterSkinView::InitializeSkeleton);
    r.Method("SetSkin", &CharacterSkinView::SetSkin);
    r.Method("SetVisible", &CharacterSkinView::SetVisible);
    r.Method("SetHappy", &CharacterSkinView::SetHappy);
}
