/*
 * Draws one level's button on the map and reports clicks on it with the level's info. The setters
 * store a state and redraw at once, while Start hooks up the click listener and draws the first
 * label. Stars are handled apart from that state: PlayStars records the new count and leaves the
 * showing to a coroutine. AttachMarker places another component, such as a marker, on the button.
 */
#include "game/ui/map/LevelButton.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/ui/UiObjects.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;

// The arrays have their full length from the start but hold null entries until the prefab's
// objects are assigned.
LevelButton::LevelButton()
    : starObjects(Tarvik::Array<ZorvaEngine::GameObject*>::New(kStarCount)),
      starEffects(Tarvik::Array<ZorvaEngine::GameObject*>::New(kStarCount))
{
}

// Redraws at once, so button and background must already be assigned; the same holds for
// set_IsCurrent.
void LevelButton::set_IsLocked(bool value)
{
    isLocked = value;
    Refresh();
}

void LevelButton::set_IsCurrent(bool value)
{
    isCurrent = value;
    Refresh();
}

void LevelButton::set_LevelInfo(LevelInfo* value)
{
    levelInfo = value;
    RefreshLabel();
}

// Returns 0 while no level info is set, so 0 cannot be told apart from a level whose id is 0.
int32_t LevelButton::get_LevelId()
{
    return levelInfo != nullptr ? levelInfo->levelId : 0;
}

void LevelButton::Start()
{
    // The effects start switched off so that CreateStarsRoutine can start one by activating it.
    for (int32_t i = 0; starEffects != nullptr && i < starEffects->Length(); ++i)
        UiObjects::SetActiveIfAlive((*starEffects)[i], false);
    // The listener is kept in a field because OnDestroy has to remove the same object that was
    // added.
    if (m_ClickListener == nullptr)
        m_ClickListener = EventCallback::Create<EventCallback>(this, &LevelButton::OnClick);
    Tarvik::Ref<ZorvaEngine::UI::Button> target(button);
    target->get_onClick()->AddListener(m_ClickListener);
    target->set_interactable(!isLocked);
    RefreshLabel();
}

void LevelButton::OnDestroy()
{
    // The button component may already be gone when this runs, hence the check before touching its
    // click event.
    if (m_ClickListener != nullptr && ZorvaEngine::Object::op_Implicit(button))
        button->get_onClick()->RemoveListener(m_ClickListener);
}

// The info is passed on as it stands, so handlers receive null for a button that was never given
// any.
void LevelButton::OnClick()
{
    if (Clicked != nullptr)
        Clicked->Invoke(levelInfo);
}

// Without level info the label falls back to the level number; a button without a label is left
// alone.
void LevelButton::RefreshLabel()
{
    if (!ZorvaEngine::Object::op_Implicit(label))
        return;
    label->set_text(levelInfo != nullptr ? levelInfo->name
                                         : Tarvik::String::New(std::to_string(levelNumber).c_str()));
}

// Being current outranks being locked: with both flags set the button is clickable, takes
// currentSprite and the enabled label colour, and shows both the highlight and stateObject. Only
// an open level that is not current hides stateObject.
void LevelButton::Refresh()
{
    // The current level is playable even while its locked flag is still set.
    const bool interactable = isCurrent || !isLocked;
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->set_interactable(interactable);
    Tarvik::Ref<ZorvaEngine::UI::Image>(background)
        ->set_sprite(isCurrent ? currentSprite : isLocked ? lockedSprite : openSprite);
    if (ZorvaEngine::Object::op_Implicit(label))
        label->set_color(interactable ? labelColourOn : labelColourOff);
    UiObjects::SetActiveIfAlive(currentHighlight, isCurrent);
    UiObjects::SetActiveIfAlive(stateObject, isCurrent || isLocked);
}

// The count is stored before the animation starts, so stars already holds the final value while
// the stars are still appearing.
void LevelButton::PlayStars(int32_t from, int32_t to, bool withSound)
{
    stars = to;
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(CreateStarsRoutine(from, to, withSound)));
}

// Going from 1 to 3 with sound, star 1 shows at once, then stars 2 and 3 each bring a sound, an
// effect and a pause. Stars above the new count are hidden when the loop reaches them. Without
// sound there is no pause, so all stars are set in one step.
Tarvik::Enumerator LevelButton::CreateStarsRoutine(int32_t from, int32_t to, bool withSound)
{
    for (int32_t i = 0; i < Tarvik::Ref<Tarvik::Array<ZorvaEngine::GameObject*>>(starObjects)->Length(); ++i)
    {
        const bool shown = to >= i + 1;
        const bool gained = shown && from < i + 1;
        UiObjects::SetActiveIfAlive((*starObjects)[i], shown);
        if (!withSound || !gained)
            continue;
        GameAudioManager::PlaySound(Tarvik::String::New(kStarSound), 0, 1.0f);
        // The effects array may be absent or shorter than the star array; such a star still gets
        // its sound and pause.
        if (starEffects != nullptr && i < starEffects->Length())
            UiObjects::SetActiveIfAlive((*starEffects)[i], true);
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kStarPause);
    }
}

// The marker is inactive while it moves, so it is not seen halfway. Position and scale are set
// after SetParent because they are relative to the new parent. It ends up active even if it was
// hidden before.
void LevelButton::AttachMarker(ZorvaEngine::Component* marker)
{
    Tarvik::Ref<ZorvaEngine::Component> placed(marker);
    ZorvaEngine::GameObject* object = placed->get_gameObject();
    object->SetActive(false);
    ZorvaEngine::Transform* transform = placed->get_transform();
    transform->SetParent(get_transform());
    transform->set_localPosition(ZorvaEngine::Vector3(0, 0, 0));
    transform->set_localScale(ZorvaEngine::Vector3(1, 1, 1));
    object->SetActive(true);
}
} // namespace Game

TARVIK_REGISTER(Game::LevelInfo, Game::kGameImage, "Game", "LevelInfo")
{
    using Game::LevelInfo;
    r.Constructor<>();
    r.Field("name", &LevelInfo::name);
    r.Field("levelId", &LevelInfo::levelId);
    r.Field("chapter", &LevelInfo::chapter);
    r.Field("value", &LevelInfo::value);
}

// Writing isLocked, isCurrent or levelInfo through these fields bypasses the setters, so Refresh
// or RefreshLabel has to be called afterwards.
TARVIK_REGISTER(Game::LevelButton, Game::kGameImage, "Game", "LevelButton")
{
    using Game::LevelButton;
    r.Field("Clicked", &LevelButton::Clicked);
    r.Field("levelInfo", &LevelButton::levelInfo);
    r.Field("levelNumber", &LevelButton::levelNumber);
    r.Field("special", &LevelButton::special);
    r.Field("stars", &LevelButton::stars);
    r.Field("button", &LevelButton::button);
    r.Field("background", &LevelButton::background);
    r.Field("currentSprite", &LevelButton::currentSprite);
    r.Field("lockedSprite", &LevelButton::lockedSprite);
    r.Field("openSprite", &LevelButton::openSprite);
    r.Field("currentHighlight", &LevelButton::currentHighlight);
    r.Field("stateObject", &LevelButton::stateObject);
    r.Field("label", &LevelButton::label);
    r.Field("labelColourOff", &LevelButton::labelColourOff);
    r.Field("labelColourOn", &LevelButton::labelColourOn);
    r.Field("starObjects", &LevelButton::starObjects);
    r.Field("starEffects", &LevelButton::starEffects);
    r.Field("isCurrent", &LevelButton::isCurrent);
    r.Field("isLocked", &LevelButton::isLocked);
    r.Method("Start", &LevelButton::Start);
    r.Method("OnDestroy", &LevelButton::OnDestroy);
    r.Method("OnClick", &LevelButton::OnClick);
    r.Method("Refresh", &LevelButton::Refresh);
    r.Method("RefreshLabel", &LevelButton::RefreshLabel);
    r.Method("PlayStars", &LevelButton::PlayStars);
    r.Method("CreateStarsRoutine", &LevelButton::CreateStarsRoutine);
    r.Method("AttachMarker", &LevelButton::AttachMarker);
}
