/*
 * Lets a tester change progress, coins and energy from buttons and pick a level with a slider.
 * OnEnable builds the table of chapter ends, subscribes the controls and places the slider at the
 * highest unlocked level; OnDisable unsubscribes them. Moving the slider works out the chapter and
 * stores it, and OnJump later uses that stored chapter together with the slider's level. The other
 * buttons act at once through the profile, the progress store, the energy meter or ProgressReset.
 */
#include "game/ui/battle/DebugPanel.h"

#include "game/boot/EnergyMeter.h"
#include "game/boot/profile/GameFiles.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/menu/MenuServices.h"
#include "game/util/GameImage.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "ScriptAPI/Core/ListenerCall.h"
#include "packages/ui/Button.h"
#include "packages/ui/Slider.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::Events::EventCallbackOf;
using ZorvaEngine::UI::Button;

namespace
{
// Replaces the first "{0}", three characters long, with the number: "No. {0}" and 12 give "No.
// 12". A format without "{0}" throws, because find then returns npos and replace rejects that
// position.
Tarvik::String* Formatted(const char* format, int32_t value)
{
    std::string text = format;
    text.replace(text.find("{0}"), 3, std::to_string(value));
    return Tarvik::String::New(text);
}
} // namespace

void DebugPanel::OnEnable()
{
    // Built anew on each enable, so the ends do not pile up. The result is 10, 35, 65, 100, 150,
    // 200, 250, 300, and it must stay ascending for OnSliderChanged.
    chapterEnds = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t end : {10, 35, 65})
        chapterEnds->Add(end);
    for (int32_t k = 0; k <= 4; ++k)
        chapterEnds->Add(100 + 50 * k);
    // Comes after the list is filled and before the slider is set, so that a change raised by the
    // lines below reaches OnSliderChanged, which reads the list and fills both texts.
    Listen(true);
    Tarvik::Ref<ZorvaEngine::UI::Slider> slider(levelSlider);
    slider->set_wholeNumbers(true);
    int32_t largest = 0;
    for (int32_t end : *chapterEnds)
        largest = std::max(largest, end);
    // The maximum, 300 with these ends, goes in before the value, so the level is set against the
    // new range and not the slider's old one.
    slider->set_maxValue(float(largest));
    slider->set_value(float(Tarvik::Ref<LevelProgressStore>(ResolveOnce(progressStore))->get_MaxUnlockedLevel()));
}

void DebugPanel::OnDisable()
{
    Listen(false);
}

void DebugPanel::Listen(bool on)
{
    // The callbacks are created together on the first call, so testing this one stands for all of
    // them. Later calls reuse them, and removal gets the same objects that were added.
    if (m_SliderCall == nullptr)
    {
        m_SliderCall = EventCallbackOf<float>::Create<EventCallbackOf<float>>(this, &DebugPanel::OnSliderChanged);
        m_Calls[0] = EventCallback::Create<EventCallback>(this, &DebugPanel::OnAddCoins);
        m_Calls[1] = EventCallback::Create<EventCallback>(this, &DebugPanel::OnFillEnergy);
        m_Calls[2] = EventCallback::Create<EventCallback>(this, &DebugPanel::OnResetProgress);
        m_Calls[3] = EventCallback::Create<EventCallback>(this, &DebugPanel::OnRebuildProfile);
        m_Calls[4] = EventCallback::Create<EventCallback>(this, &DebugPanel::OnCompleteAll);
        m_Calls[5] = EventCallback::Create<EventCallback>(this, &DebugPanel::OnJump);
        m_Calls[6] = EventCallback::Create<EventCallback>(this, &DebugPanel::OnInventoryActionA);
        m_Calls[7] = EventCallback::Create<EventCallback>(this, &DebugPanel::OnInventoryActionB);
        m_Calls[8] = EventCallback::Create<EventCallback>(this, &DebugPanel::Close);
    }
    auto* changed = Tarvik::Ref<ZorvaEngine::UI::Slider>(levelSlider)->get_onValueChanged();
    if (on)
        changed->AddListener(m_SliderCall);
    else
        changed->RemoveListener(m_SliderCall);
    // The two arrays are paired by index, so a new button needs its callback at the same position
    // and the loop's count raised. The background shares Close with the close button, and As gives
    // null when it is not a button.
    Button* buttons[] = {button1, button2, button3, button4,     button5,
                         button6, button7, button8, closeButton, Tarvik::As<Button>(background)};
    EventCallback* calls[] = {m_Calls[0], m_Calls[1], m_Calls[2], m_Calls[3], m_Calls[4],
                              m_Calls[5], m_Calls[6], m_Calls[7], m_Calls[8], m_Calls[8]};
    for (int i = 0; i < 10; ++i)
    {
        // A panel without a background button closes by its close button only.
        if (i == 9 && buttons[i] == nullptr)
            continue;
        // Only the background may be missing; a null among the other nine throws here.
        auto* click = Tarvik::Ref<Button>(buttons[i])->get_onClick();
        if (on)
            click->AddListener(calls[i]);
        else
            click->RemoveListener(calls[i]);
    }
}

void DebugPanel::OnSliderChanged(float value)
{
    const int32_t x = int32_t(value);
    int32_t below = 0;
    // Counts the ends strictly below the value, so an end still belongs to the chapter it closes:
    // 10 gives chapter 0, 11 gives 1, 100 gives 3 and 300 gives 7. The break relies on the
    // ascending order.
    for (int32_t end : *Tarvik::Ref<Tarvik::List<int32_t>>(chapterEnds))
    {
        if (end >= value)
            break;
        ++below;
    }
    chapter = below;
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(indexText)->set_text(Formatted(kIndexFormat, x));
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(chapterText)->set_text(Formatted(kChapterFormat, chapter));
}

void DebugPanel::OnAddCoins()
{
    Tarvik::Ref<PlayerProfile>(ResolveOnce(profile))->AddCoins(kCoins);
}

void DebugPanel::OnFillEnergy()
{
    Tarvik::Ref<EnergyMeter>(ResolveOnce(energyService))->RefillToFull();
}

void DebugPanel::OnResetProgress()
{
    // Works without the injected profile, whereas RebuildProfile below is handed it.
    ProgressReset::ResetAll();
}

void DebugPanel::OnRebuildProfile()
{
    ProgressReset::RebuildProfile(ResolveOnce(profile));
}

void DebugPanel::OnCompleteAll()
{
    Tarvik::Ref<LevelProgressStore> store(ResolveOnce(progressStore));
    // Covers legacy numbers 0 to 299, each with the same stars and score; 300, the slider's
    // largest value, is not completed.
    for (int32_t i = 0; i < 300; ++i)
        store->CompleteLevel(LevelIds::FromLegacyNumber(i), kCompletedStars, kCompletedScore);
}

void DebugPanel::OnJump()
{
    const int32_t end = int32_t(Tarvik::Ref<ZorvaEngine::UI::Slider>(levelSlider)->get_value());
    Tarvik::Ref<LevelProgressStore> store(ResolveOnce(progressStore));
    Tarvik::Ref<PlayerProfile> player(ResolveOnce(profile));
    // Completes from the current level up to but not including the target. With current level 12
    // and target 15, levels 12, 13 and 14 are completed and 15 is only unlocked. A target at or
    // below the current level completes nothing, yet is still unlocked.
    if (Tarvik::Ref<ZorvaEngine::UI::Toggle>(completeToggle)->get_isOn())
        for (int32_t i = player->get_CurrentLevel(); i < end; ++i)
            store->CompleteLevel(LevelIds::FromLegacyNumber(i), kCompletedStars, kCompletedScore);
    store->UnlockLevel(LevelIds::FromLegacyNumber(end));
    // This is the chapter from the last OnSliderChanged, not one worked out here.
    player->SetCurrentChapter(chapter);
    Hide();
}

void DebugPanel::OnInventoryActionA()
{
    // Reached from button7; it resets the unit upgrades, which the method's name does not tell.
    ProgressReset::ResetUnitUpgrades();
}

void DebugPanel::OnInventoryActionB()
{
    // Reached from button8, the last of the action buttons, and clears the profile's lists.
    ProgressReset::ClearProfileLists();
}
} // namespace Game

TARVIK_REGISTER(Game::DebugPanel, Game::kGameImage, "Game", "DebugPanel")
{
    using Game::DebugPanel;
    r.Field("button1", &DebugPanel::button1);
    r.Field("button2", &DebugPanel::button2);
    r.Field("button3", &DebugPanel::button3);
    r.Field("closeButton", &DebugPanel::closeButton);
    r.Field("levelSlider", &DebugPanel::levelSlider);
    r.Field("button4", &DebugPanel::button4);
    r.Field("button5", &DebugPanel::button5);
    r.Field("button6", &DebugPanel::button6);
    r.Field("button7", &DebugPanel::button7);
    r.Field("completeToggle", &DebugPanel::completeToggle);
    r.Field("button8", &DebugPanel::button8);
    r.Field("indexText", &DebugPanel::indexText);
    r.Field("chapterText", &DebugPanel::chapterText);
    // These three are injected, and the handlers pass them through ResolveOnce at the moment of
    // use.
    Zorva::Kits::InjectField(r, "progressStore", &DebugPanel::progressStore);
    Zorva::Kits::InjectField(r, "profile", &DebugPanel::profile);
    Zorva::Kits::InjectField(r, "energyService", &DebugPanel::energyService);
    // A value put here from outside lasts only until the next OnEnable, which replaces the list.
    r.Field("chapterEnds", &DebugPanel::chapterEnds);
    r.Field("chapter", &DebugPanel::chapter);
    r.Method("get_Id", &DebugPanel::get_Id);
    r.Method("OnEnable", &DebugPanel::OnEnable);
    r.Method("OnDisable", &DebugPanel::OnDisable);
    r.Method("OnSliderChanged", &DebugPanel::OnSliderChanged);
    r.Method("OnAddCoins", &DebugPanel::OnAddCoins);
    r.Method("OnFillEnergy", &DebugPanel::OnFillEnergy);
    r.Method("OnResetProgress", &DebugPanel::OnResetProgress);
    r.Method("OnRebuildProfile", &DebugPanel::OnRebuildProfile);
    r.Method("OnCompleteAll", &DebugPanel::OnCompleteAll);
    r.Method("OnJump", &DebugPanel::OnJump);
    r.Method("OnInventoryActionA", &DebugPanel::OnInventoryActionA);
    r.Method("OnInventoryActionB", &DebugPanel::OnInventoryActionB);
    r.Method("Close", &DebugPanel::Close);
}
