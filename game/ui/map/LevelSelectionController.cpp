/*
 * Connects the map's level buttons with the progress store and the level popup. A button registers
 * itself, gets its state from the store and has its clicks sent to one shared handler, which fills
 * the popup's arguments. Star gains arrive from the store as events and wait in a single slot
 * until the map asks for them. The position and button tables are static and outlive an instance,
 * whereas the pending gain, the marker pool and the handlers belong to it. Construct has to run
 * before buttons are registered.
 */
#include "game/ui/map/LevelSelectionController.h"

#include "game/ui/battle/RewardWindows.h"
#include "game/ui/map/ChapterMapView.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/util/GameImage.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Injection/ProjectContext.h"

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

namespace Game
{
Tarvik::Dictionary<int32_t, ZorvaEngine::Vector3>* LevelSelectionController::s_Positions = nullptr;
Tarvik::Dictionary<int32_t, LevelButton*>* LevelSelectionController::s_Buttons = nullptr;

// Created on first use and again after ResetTables, which only drops the pointers. Code should go
// through Positions and Buttons rather than the static fields, which may be null.
Tarvik::Dictionary<int32_t, ZorvaEngine::Vector3>* LevelSelectionController::Positions()
{
    if (s_Positions == nullptr)
        s_Positions = Tarvik::New<Tarvik::Dictionary<int32_t, ZorvaEngine::Vector3>>();
    return s_Positions;
}

Tarvik::Dictionary<int32_t, LevelButton*>* LevelSelectionController::Buttons()
{
    if (s_Buttons == nullptr)
        s_Buttons = Tarvik::New<Tarvik::Dictionary<int32_t, LevelButton*>>();
    return s_Buttons;
}

void LevelSelectionController::ResetTables()
{
    s_Positions = nullptr;
    s_Buttons = nullptr;
}

void LevelSelectionController::Construct(LevelProgressStore* progressStore, PopupService* windowMap)
{
    markerPool = Tarvik::New<Tarvik::List<ZorvaEngine::Component*>>();
    store = progressStore;
    windows = windowMap;
    // Both handlers are made once and kept, because UnregisterLevelButton must remove the same
    // delegate that RegisterLevelButton added.
    m_StarsHandler = Tarvik::Action<StarsChange*>::Create(this, &LevelSelectionController::OnStarsChanged);
    m_ClickHandler = Tarvik::Action<LevelInfo*>::Create(this, &LevelSelectionController::OnLevelButtonClicked);
    Tarvik::AddHandler(Tarvik::Ref<LevelProgressStore>(store)->StarsChanged, m_StarsHandler);
}

// One slot only: a second gain before the map has looked replaces the first.
void LevelSelectionController::OnStarsChanged(StarsChange* change)
{
    pendingChange = change;
}

// Hands out a non-null change even when none is waiting. Reading does not use the gain up: it is
// reported again until Clear, a level click or a newer gain replaces it.
bool LevelSelectionController::TryGetPendingStarsChange(StarsChange*& change)
{
    change = pendingChange != nullptr ? pendingChange : Tarvik::New<StarsChange>();
    return pendingChange != nullptr && pendingChange->oldStars < pendingChange->newStars;
}

// The button needs its level info and number beforehand. Without the info its id is 0, and its
// position would be filed under 0.
void LevelSelectionController::RegisterLevelButton(LevelButton* button)
{
    Tarvik::Ref<LevelButton> registered(button);
    const int32_t id = registered->get_LevelId();
    // The first position stays: a button for the same id that registers later at another place
    // does not move it.
    if (!Positions()->ContainsKey(id))
    {
        const ZorvaEngine::Vector2 at =
            Tarvik::Ref<ZorvaEngine::RectTransform>(registered->GetComponent<ZorvaEngine::RectTransform>())
                ->get_anchoredPosition();
        Positions()->Add(id, ZorvaEngine::Vector3(at.x, at.y, 0));
    }
    // Keyed by level number while the positions are keyed by level id, so lookups by id have to
    // scan this table. A later button with the same number takes the entry over.
    Buttons()->Set(registered->levelNumber, button);
    RefreshLevelButton(button);
    registered->add_Clicked(m_ClickHandler);
}

// Opens buttons but never locks one again, which fits an unlocked level that only rises. With 12
// unlocked, 11 is open, 12 is open and current, and 13 keeps the locked state it started with.
void LevelSelectionController::RefreshLevelButton(LevelButton* button)
{
    Tarvik::Ref<LevelButton> shown(button);
    const int32_t id = shown->get_LevelId();
    const int32_t unlocked = Tarvik::Ref<LevelProgressStore>(store)->get_MaxUnlockedLevel();
    if (unlocked >= id)
        shown->set_IsLocked(false);
    shown->set_IsCurrent(id == unlocked);
}

void LevelSelectionController::RefreshLevelButtons()
{
    int32_t shown = 0;
    for (auto& entry : *Buttons())
        if (ZorvaEngine::Object::op_Implicit(entry.value))
        {
            RefreshLevelButton(entry.value);
            ++shown;
        }
    ZorvaEngine::Debug::Log(Tarvik::String::New(("Level buttons refreshed: " + std::to_string(shown)).c_str()));
}

// Only the click handler is detached. The table entry stays until Clear or a button with the same
// number replaces it, which is why loops over Buttons test each entry before using it.
void LevelSelectionController::UnregisterLevelButton(LevelButton* button)
{
    if (ZorvaEngine::Object::op_Implicit(button))
        button->remove_Clicked(m_ClickHandler);
}

// A found binding is cached; a failed search is not, so a binding added later is picked up by the
// next call. Returns null without a project context or binding.
IQuestMarkers* LevelSelectionController::QuestMarkers()
{
    if (questMarkers == nullptr && Zorva::Kits::ProjectContext::HasInstance())
    {
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        // Asked before resolving, since having no quest markers is a normal case and not an error.
        if (container->HasBinding(Tarvik::TypeOf<IQuestMarkers>()))
            questMarkers = container->Resolve(Tarvik::TypeOf<IQuestMarkers>());
    }
    return Tarvik::As<IQuestMarkers>(questMarkers);
}

void LevelSelectionController::PrepareQuestMarkers(int32_t chapter)
{
    if (IQuestMarkers* markers = QuestMarkers())
        markers->PrepareMarkers(chapter);
}

void LevelSelectionController::AttachQuestMarkers(ChapterMapView* map)
{
    if (IQuestMarkers* markers = QuestMarkers())
        markers->AttachMarkers(map);
}

// The position is available even when the level's button is no longer shown, because Clear leaves
// that table alone.
bool LevelSelectionController::TryGetLevelPosition(int32_t levelId, ZorvaEngine::Vector3& position)
{
    position = ZorvaEngine::Vector3(0, 0, 0);
    return Positions()->TryGetValue(levelId, position);
}

LevelButton* LevelSelectionController::FindButton(int32_t levelId)
{
    for (auto& entry : *Buttons())
        if (ZorvaEngine::Object::op_Implicit(entry.value) && entry.value->get_LevelId() == levelId)
            return entry.value;
    return nullptr;
}

// Puts a new table in place of the old one instead of emptying it. Positions and the marker pool
// are kept for the next map.
void LevelSelectionController::Clear()
{
    pendingChange = nullptr;
    s_Buttons = Tarvik::New<Tarvik::Dictionary<int32_t, LevelButton*>>();
}

void LevelSelectionController::OnLevelButtonClicked(LevelInfo* info)
{
    // A blank change, 0 to 0 stars, discards a gain still waiting from an earlier level. This
    // happens before the popup lookup, so it applies even when no popup opens.
    pendingChange = Tarvik::New<StarsChange>();
    // Gives null when the window stored under this key is not a level popup, and the click then
    // opens nothing.
    auto* popup = Tarvik::As<LevelStartPopup>(Tarvik::Ref<KeyedObjectMap>(windows)->GetObject(kLevelWindow));
    if (popup == nullptr)
        return;
    Tarvik::Ref<LevelInfo> level(info);
    auto* args = Tarvik::New<LevelStartArgs>();
    args->levelId = level->levelId;
    args->chapter = level->chapter;
    args->value = level->value;
    // Read from the store at the moment of the click, not from the button's own star count.
    args->stars = Tarvik::Ref<LevelProgressStore>(store)->GetStars(level->levelId);
    args->name = level->name;
    popup->Show(args);
}

// Returns exactly count markers, reusing the pool from its start. With 2 pooled and 5 wanted, the
// loop takes 2 and the second loop creates 3, leaving 5 in the pool. The result is a separate
// list, so MarkLevels can take markers off it without shrinking the pool.
Tarvik::List<ZorvaEngine::Component*>* LevelSelectionController::EnsureMarkerPool(int32_t count)
{
    ZorvaEngine::Object* prefab = ZorvaEngine::Resources::Load(Tarvik::String::New(kMarkerPath));
    auto* stack = Tarvik::New<Tarvik::List<ZorvaEngine::Component*>>();
    Tarvik::Ref<Tarvik::List<ZorvaEngine::Component*>> pool(markerPool);
    for (int32_t i = 0; i < count && i < pool->Count(); ++i)
    {
        // A marker that is gone is replaced at its own index, so the pool does not collect dead
        // entries there.
        if (!ZorvaEngine::Object::op_Implicit((*pool)[i]))
            (*pool)[i] = Tarvik::Cast<ZorvaEngine::Component>(ZorvaEngine::Object::Instantiate(prefab));
        stack->Add((*pool)[i]);
    }
    while (stack->Count() < count)
    {
        auto* marker = Tarvik::Cast<ZorvaEngine::Component>(ZorvaEngine::Object::Instantiate(prefab));
        pool->Add(marker);
        stack->Add(marker);
    }
    return stack;
}

// Only the smallest and largest id count, in any order: a list of 14 and 11 covers 11, 12, 13 and
// 14.
void LevelSelectionController::MarkLevels(Tarvik::List<int32_t>* ids)
{
    Tarvik::Ref<Tarvik::List<int32_t>> levels(ids);
    // The next step reads the first element, so an empty list has to leave here.
    if (levels->Count() == 0)
        return;
    int32_t first = (*levels)[0], last = (*levels)[0];
    for (int32_t i = 1; i < levels->Count(); ++i)
    {
        first = std::min(first, (*levels)[i]);
        last = std::max(last, (*levels)[i]);
    }
    // One marker for each id of the range, 4 for 11 to 14. Skipped levels take none, so the list
    // cannot run out.
    Tarvik::List<ZorvaEngine::Component*>* stack = EnsureMarkerPool(last - first + 1);
    const int32_t unlocked = Tarvik::Ref<LevelProgressStore>(store)->get_MaxUnlockedLevel();
    for (int32_t id = first; id <= last; ++id)
    {
        int32_t key = 0;
        for (auto& entry : *Buttons())
            if (ZorvaEngine::Object::op_Implicit(entry.value) && entry.value->get_LevelId() == id)
            {
                key = entry.key;
                break;
            }
        LevelButton* button = (*Buttons())[key];
        // Two cases. With 13 unlocked and a range of 11 to 14, the range is not finished: 11 and
        // 12 are skipped, 13 and 14 are marked. With 15 or more unlocked, the whole range has been
        // passed, and only levels with fewer than 3 stars on their button are marked.
        if (unlocked - 1 < last)
        {
            if (button->get_LevelId() <= unlocked - 1)
                continue;
        }
        else if (button->get_Stars() > 2)
            continue;
        // Taken from the end, so removing it shifts no other element.
        ZorvaEngine::Component* marker = (*stack)[stack->Count() - 1];
        stack->RemoveAt(stack->Count() - 1);
        button->AttachMarker(marker);
    }
}
} // namespace Game

// Registered so that QuestMarkers can look the interface up in the container by its type.
TARVIK_REGISTER(Game::IQuestMarkers, Game::kGameImage, "Game", "IQuestMarkers")
{
    r.Method("PrepareMarkers", &Game::IQuestMarkers::PrepareMarkers);
    r.Method("AttachMarkers", &Game::IQuestMarkers::AttachMarkers);
}

// The empty constructor and the injected Construct belong together: the handlers and the marker
// pool exist only after Construct has run.
TARVIK_REGISTER(Game::LevelSelectionController, Game::kGameImage, "Game", "LevelSelectionController")
{
    using Game::LevelSelectionController;
    r.Constructor<>();
    r.Method("Construct", &LevelSelectionController::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("store", &LevelSelectionController::store);
    r.Field("questMarkers", &LevelSelectionController::questMarkers);
    r.Field("windows", &LevelSelectionController::windows);
    r.Field("pendingChange", &LevelSelectionController::pendingChange);
    r.Field("markerPool", &LevelSelectionController::markerPool);
    r.Method("OnStarsChanged", &LevelSelectionController::OnStarsChanged);
    r.Method("RegisterLevelButton", &LevelSelectionController::RegisterLevelButton);
    r.Method("RefreshLevelButtons", &LevelSelectionController::RefreshLevelButtons);
    r.Method("RefreshLevelButton", &LevelSelectionController::RefreshLevelButton);
    r.Method("UnregisterLevelButton", &LevelSelectionController::UnregisterLevelButton);
    r.Method("Clear", &LevelSelectionController::Clear);
    r.Method("OnLevelButtonClicked", &LevelSelectionController::OnLevelButtonClicked);
    r.Method("PrepareQuestMarkers", &LevelSelectionController::PrepareQuestMarkers);
    r.Method("AttachQuestMarkers", &LevelSelectionController::AttachQuestMarkers);
    r.Method("MarkLevels", &LevelSelectionController::MarkLevels);
    r.Method("EnsureMarkerPool", &LevelSelectionController::EnsureMarkerPool);
}
