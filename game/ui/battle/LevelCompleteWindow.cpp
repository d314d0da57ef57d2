/*
 * Presents a won level: a LevelResult comes in as the show argument, fills the widgets and is then
 * played out over time. OnBeforeShow starts ShowRoutine and does not wait for it. That routine
 * resets what an earlier show left, stores the result in the window's field, sets up the unit
 * bars, reports the outcome to the client state and then awaits the animation. ResultRoutine takes
 * no argument and reads the stored field, so the result has to be set before it starts. The gained
 * experience is also written to the client state's counters, which are cleared at the start of a
 * show.
 */
#include "game/ui/battle/LevelCompleteWindow.h"

#include "game/boot/backend/ClientState.h"
#include "game/boot/content/GameContent.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/UiObjects.h"
#include "game/ui/battle/BattleReports.h"
#include "game/ui/battle/LevelTables.h"
#include "game/ui/battle/ValueTable.h"
#include "game/ui/menu/IndicatorWidgets.h"
#include "game/ui/menu/ProgressBarView.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/windows/ButtonListeners.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;

namespace
{
using UiObjects::SetText;
} // namespace

void LevelCompleteWindow::OnBeforeShow(Tarvik::Object* args)
{
    Tarvik::Task::Forget(ShowRoutine(args));
}

// Everything up to the last await is set-up: the static parts get their final values here, while
// stars, score, coins and bar progress are left at their start for ResultRoutine to move.
Tarvik::Async<> LevelCompleteWindow::ShowRoutine(Tarvik::Object* args)
{
    GameAudioManager::StopAll(GameAudioManager::kMusic);
    // The zeros stay on screen until counting starts, which is after the first wait and one wait
    // per star toggle: with three toggles 1230 + 3 * 250 = 1980 ms.
    SetText(scoreText, "0");
    SetText(coinsText, "0");
    // The listener list is made on the first show and reused. Clearing it before adding keeps a
    // repeated show from running a click handler twice.
    if (m_Listeners == nullptr)
        m_Listeners = Tarvik::New<ButtonListeners>();
    m_Listeners->Clear();
    m_Listeners->Add(firstButton, EventCallback::Create<EventCallback>(this, &LevelCompleteWindow::OnNextClick));
    m_Listeners->Add(secondButton, EventCallback::Create<EventCallback>(this, &LevelCompleteWindow::OnRetryClick));
    result = Tarvik::Cast<LevelResult>(args);
    LevelResult* shown = Tarvik::Ref<LevelResult>(result).operator->();
    Tarvik::Ref<EnergyPriceLabel>(energyCost)->SetCost(shown->EnergyCost);
    Tarvik::Ref<Zorva::Text::RGX_TextBase> title(titleText);
    title->set_text(Zorva::Kits::LocalizationTable::Text(kTitleKey, shown->Title));
    // A level id for which LevelOf gives 0 has no number to show: the title is hidden, and further
    // down the second button, which replays the level, is hidden too.
    const bool numbered = LevelIds::LevelOf(shown->LevelId) != 0;
    title->get_gameObject()->SetActive(numbered);
    // Puts out stars lit by an earlier result; ResultRoutine sets them again one at a time.
    for (SpriteToggle* star : *Tarvik::Ref<Tarvik::List<SpriteToggle*>>(stars))
        Tarvik::Ref<SpriteToggle>(star)->SetOn(false);
    // Cleared before SetUpUnitBars refills it, so no unit of an earlier battle remains. With no
    // unit bars it stays empty.
    ClientState::get_Instance()->get_Counters()->get_GainedExperience()->Clear();
    // The comparison is strict: number 7 still gets the normal presentation, 8 the big one. The
    // clip choice below uses the same test, so the object and the clip agree.
    Tarvik::Ref<ZorvaEngine::GameObject>(bigNumberObject)->SetActive(shown->Number > kBigNumber);
    // A window without an animation presents its result still.
    if (ZorvaEngine::Object::op_Implicit(animation))
    {
        // The state is only looked up for its clip, which becomes the animation's default clip;
        // nothing is started here.
        Tarvik::String* state = Tarvik::String::New(shown->Number > kBigNumber ? kBigResultState : kResultState);
        animation->set_clip(Tarvik::Ref<ZorvaEngine::AnimationState>(animation->get_Item(state))->get_clip());
    }
    SetUpUnitBars(shown);
    Tarvik::Ref<Button>(secondButton)->get_gameObject()->SetActive(numbered);
    // The three numbers are captured by value, so the report does not depend on the result object
    // or the window when it is run.
    BattleReports::Send([score = shown->Score, coins = shown->Coins, count = shown->Stars](ClientState* state)
                        { state->ReportLevelResult(score, coins, count); });
    co_await AnimateResults();
}

// Driven by the bars, not by the result: a unit with progress but no bar is neither shown nor
// written to the counters.
void LevelCompleteWindow::SetUpUnitBars(LevelResult* shown)
{
    if (unitBars == nullptr || unitBars->Count() == 0)
        return;
    LevelTable* levels = Tarvik::Ref<LevelTable>(GameContent::Load()->LevelTable).Get();
    Tarvik::Dictionary<int32_t, int32_t>* gainedByUnit =
        ClientState::get_Instance()->get_Counters()->get_GainedExperience();
    for (Menu::ProgressBarView* bar : *unitBars)
    {
        Tarvik::Ref<Menu::ProgressBarView> view(bar);
        const int32_t unit = view->get_CharacterId();
        UnitProgressEntry* progress = Tarvik::Ref<UnitProgressEntry>((*shown->UnitProgress)[unit]).Get();
        // The row is read for a maxed unit as well, since its bar needs the total. The level must
        // therefore have a row in the table, or GetEntry throws.
        const int32_t total = levels->GetEntry(unit, progress->Level)->get_Required();
        // A maxed unit's bar stands at its total whatever experience is stored. Otherwise the
        // fraction is cut off: 120.9 becomes 120.
        const int32_t start = progress->Maxed ? total : int32_t(progress->Experience);
        // Stays 0 for a unit that gained nothing and so has no entry, unlike the progress lookup
        // above, which requires one.
        int32_t gained = 0;
        shown->GainedExperience->TryGetValue(unit, gained);
        Menu::ProgressBarSetup setup;
        setup.current = start;
        setup.step = gained;
        setup.total = total;
        setup.showExtra = Tarvik::Ref<ValueTable>(factorSource)->GetFactor(ValueTable::kFactorKind, unit) != 1.0f;
        setup.full = progress->Maxed;
        setup.visible = UnitColors::IsUnlocked(unit);
        view->Setup(setup);
        view->SetLabel(progress->Maxed
                           ? Zorva::Kits::LocalizationTable::Text(kUnitMaxKey)
                           : Zorva::Kits::LocalizationTable::Text(kUnitLevelKey, Tarvik::Box(progress->Level)));
        // Written for a gain of 0 too, so after this loop the counters hold an entry for every
        // unit that has a bar.
        gainedByUnit->Set(unit, gained);
    }
}

// Runs the animation alone, without the set-up of ShowRoutine; the result field must already be
// filled.
Tarvik::Task* LevelCompleteWindow::AnimateResults()
{
    return ResultRoutine();
}

Tarvik::Async<> LevelCompleteWindow::ResultRoutine()
{
    // The pointer is taken once, so this run keeps counting towards the same result even if the
    // field is given another one meanwhile.
    LevelResult* shown = Tarvik::Ref<LevelResult>(result).operator->();
    co_await Tarvik::Task::Delay(kFirstWaitMs);
    Tarvik::List<SpriteToggle*>* toggles = Tarvik::Ref<Tarvik::List<SpriteToggle*>>(stars);
    // The wait comes before unlit stars too, so the duration depends on the number of toggles, not
    // on the stars won. With 2 stars of 3, toggles 0 and 1 light with star_1 and star_2, and
    // toggle 2 is set off in silence.
    for (int32_t i = 0; i < toggles->Count(); ++i)
    {
        co_await Tarvik::Task::Delay(kStarWaitMs);
        const bool lit = i < shown->Stars;
        Tarvik::Ref<SpriteToggle>((*toggles)[i])->SetOn(lit);
        // The bound keeps a list with more toggles than sounds from reading past the array; the
        // extra stars light without a sound.
        if (lit && i < int32_t(std::size(kStarSounds)))
            GameAudioManager::PlaySound(Tarvik::String::New(kStarSounds[i]), 0, 1.0f);
    }
    // 75 steps of 0.04 over three seconds; the last one reaches the full values.
    float t = 0.01f;
    // The time is advanced before it is used, so the first step is already at 0.05: a score of
    // 1000 then shows floor(0.0167 * 1000) = 16.
    while (t <= 3.0f)
    {
        t += 0.04f;
        // The last step lands at about 3.01, beyond the end. Without the clamp a score of 1000
        // would finish at 1003.
        const float d = std::clamp(t / 3.0f, 0.0f, 1.0f);
        SetText(scoreText, std::to_string(int32_t(std::floor(d * float(shown->Score)))));
        SetText(coinsText, std::to_string(int32_t(std::floor(d * float(shown->Coins)))));
        if (unitBars != nullptr)
            for (Menu::ProgressBarView* bar : *unitBars)
                Tarvik::Ref<Menu::ProgressBarView>(bar)->SetProgress(d);
        co_await Tarvik::Task::Delay(kCountStepMs);
    }
    // Raised once per run, after the full values are on screen; the field is null while nobody has
    // subscribed.
    if (ResultsShown != nullptr)
        ResultsShown->Invoke();
}

// Only the button listeners are taken off. The list is null if the window hides without having
// been shown.
void LevelCompleteWindow::OnHiding()
{
    if (m_Listeners != nullptr)
        m_Listeners->Clear();
}

// The opener's action runs first, while the window is still open, and the window closes after it.
// The action is optional; closing is not.
void LevelCompleteWindow::OnNextClick()
{
    if (firstAction != nullptr)
        firstAction->Invoke();
    Hide();
}

void LevelCompleteWindow::OnRetryClick()
{
    if (secondAction != nullptr)
        secondAction->Invoke();
    Hide();
}
} // namespace Game

using namespace Game;

// The registered names are string literals, so renaming a C++ member does not rename it here.
// UnitProgress is reachable both as a field and through its getter.
TARVIK_REGISTER(LevelResult, kGameImage, "Game", "LevelResult")
{
    r.Constructor<>();
    r.Field("LevelId", &LevelResult::LevelId);
    r.Field("Number", &LevelResult::Number);
    r.Field("Score", &LevelResult::Score);
    r.Field("Stars", &LevelResult::Stars);
    r.Field("Coins", &LevelResult::Coins);
    r.Field("EnergyCost", &LevelResult::EnergyCost);
    r.Field("Title", &LevelResult::Title);
    r.Field("GainedExperience", &LevelResult::GainedExperience);
    r.Field("Name", &LevelResult::Name);
    r.Field("Amount", &LevelResult::Amount);
    r.Field("Rewards", &LevelResult::Rewards);
    r.Field("UnitProgress", &LevelResult::UnitProgress);
    r.Method("get_UnitProgress", &LevelResult::get_UnitProgress);
}

// Only the constructor without arguments is registered; an entry made through it starts at level
// 0, with no experience and not maxed, and gets its values through the fields.
TARVIK_REGISTER(UnitProgressEntry, kGameImage, "Game", "UnitProgressEntry")
{
    r.Constructor<>();
    r.Field("Level", &UnitProgressEntry::Level);
    r.Field("Experience", &UnitProgressEntry::Experience);
    r.Field("Maxed", &UnitProgressEntry::Maxed);
}

// The routines and the listener list are private to the C++ side and are not registered;
// AnimateResults is the registered way to the animation.
TARVIK_REGISTER(LevelCompleteWindow, kGameImage, "Game", "LevelCompleteWindow")
{
    r.Field("firstAction", &LevelCompleteWindow::firstAction);
    r.Field("secondAction", &LevelCompleteWindow::secondAction);
    r.Field("ResultsShown", &LevelCompleteWindow::ResultsShown);
    r.Field("titleText", &LevelCompleteWindow::titleText);
    r.Field("scoreText", &LevelCompleteWindow::scoreText);
    r.Field("coinsText", &LevelCompleteWindow::coinsText);
    r.Field("firstButton", &LevelCompleteWindow::firstButton);
    r.Field("secondButton", &LevelCompleteWindow::secondButton);
    r.Field("energyCost", &LevelCompleteWindow::energyCost);
    r.Field("bigNumberObject", &LevelCompleteWindow::bigNumberObject);
    r.Field("stars", &LevelCompleteWindow::stars);
    r.Field("unitBars", &LevelCompleteWindow::unitBars);
    r.Field("animation", &LevelCompleteWindow::animation);
    r.Field("factorSource", &LevelCompleteWindow::factorSource);
    r.Field("result", &LevelCompleteWindow::result);
    r.Method("get_Id", &LevelCompleteWindow::get_Id);
    r.Method("add_ResultsShown", &LevelCompleteWindow::add_ResultsShown);
    r.Method("remove_ResultsShown", &LevelCompleteWindow::remove_ResultsShown);
    r.Method("OnNextClick", &LevelCompleteWindow::OnNextClick);
    r.Method("OnRetryClick", &LevelCompleteWindow::OnRetryClick);
    r.Method("AnimateResults", &LevelCompleteWindow::AnimateResults);
}
