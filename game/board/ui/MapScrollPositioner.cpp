/*
 * Turns a focus request into a vertical offset of the map content. Initialize has to run first: it
 * finds the content transform, measures half the screen and fills in the collaborators that
 * ApplyPosition reads. Refresh and ScrollToItem then start a coroutine that waits for the end of
 * the frame and calls ApplyPosition. That method takes the height of a requested chest or, with
 * none requested, the level height chosen by TargetHeight.
 */
#include "game/board/ui/MapScrollPositioner.h"

#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/map/MapChestTracker.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectOffset.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Screen.h"
#include "packages/ui/Layout/LayoutGroup.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// Keeps a reference that is already set. Otherwise it asks the project container, and gives null
// when there is no project context or no binding for the type, so callers must allow for null.
template <class T> T* Resolved(T* current)
{
    if (current != nullptr || !Zorva::Kits::ProjectContext::HasInstance())
        return current;
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    return container->HasBinding(Tarvik::TypeOf<T>()) ? container->Resolve<T>() : nullptr;
}
} // namespace

float MapScrollPositioner::HalfScreen(int32_t width, int32_t height)
{
    // A 1080 x 1920 screen gives 1920 / 1.5 = 1280, more than 1080, so the result is 960. At 1536
    // x 2048 the quotient is about 1365, less than the width, so the result is 768. The division
    // is on integers, so an odd side loses its half.
    const int32_t side = double(height) / 1.5 > double(width) ? height : width;
    return float(side / 2);
}

int32_t MapScrollPositioner::TopInset(int32_t height, float safeY, float safeHeight)
{
    if (safeHeight == float(height))
        return 0;
    // safeY is the gap below the safe area, so what remains is the gap above it: height 2400,
    // safeY 60 and safeHeight 2240 leave 100.
    return int32_t(float(height) - safeHeight - safeY);
}

void MapScrollPositioner::Initialize()
{
    halfScreen = HalfScreen(ZorvaEngine::Screen::get_width(), ZorvaEngine::Screen::get_height());
    content = GetComponent<ZorvaEngine::RectTransform>();
    layout = GetComponent<ZorvaEngine::UI::LayoutGroup>();
    const ZorvaEngine::Rect safe = ZorvaEngine::Screen::get_safeArea();
    const int32_t inset = TopInset(ZorvaEngine::Screen::get_height(), safe.get_y(), safe.get_height());
    if (inset != 0 && ZorvaEngine::Object::op_Implicit(layout))
    {
        ZorvaEngine::RectOffset* padding = layout->get_padding();
        // Added to the padding already there, so each run of Initialize with an inset widens it
        // again.
        padding->set_bottom(padding->get_bottom() + inset);
    }
    levelProgress = Resolved(levelProgress);
    levelPositions = Resolved(levelPositions);
    listView = Resolved(listView);
    mapService = Resolved(mapService);
    signalBus = Resolved(signalBus);
    // Fired last, so that receivers get a scroller whose size and references are already filled
    // in. Without a bus the start goes unannounced.
    if (signalBus != nullptr)
    {
        auto* ready = Tarvik::New<ScrollerReadySignal>();
        ready->Scroller = this;
        signalBus->Fire(ready);
    }
}

void MapScrollPositioner::Refresh()
{
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(RefreshRoutine()));
}

Tarvik::Enumerator MapScrollPositioner::RefreshRoutine()
{
    // The map's layout is built by the end of the frame.
    co_yield Tarvik::New<ZorvaEngine::WaitForEndOfFrame>();
    ApplyPosition();
}

void MapScrollPositioner::ScrollToItem(int32_t itemId)
{
    // The id stays in the request after the scroll, so a later Refresh aims at the same chest
    // until the request is changed.
    Tarvik::Ref<MapFocusRequest>(focus)->chestId = itemId;
    Refresh();
}

void MapScrollPositioner::ApplyPosition()
{
    float h = 0;
    Tarvik::Ref<MapFocusRequest> request(focus);
    if (request->chestId == MapFocusRequest::kNoChest)
        h = TargetHeight();
    else
        h = Tarvik::Ref<ZorvaEngine::RectTransform>(Tarvik::Ref<MapChestTracker>(listView)->GetViewTransform(request->chestId))
                ->get_anchoredPosition()
                .y;
    Tarvik::Ref<ZorvaEngine::RectTransform> moved(content);
    // Puts the target half a screen above the content's start. With halfScreen 960, a height of
    // 1500 moves the content to -540, while a height of 960 or less leaves it at 0, so it never
    // moves above its start.
    moved->set_anchoredPosition(h > halfScreen ? ZorvaEngine::Vector2(0, -(h - halfScreen)) : ZorvaEngine::Vector2(0, 0));
}

float MapScrollPositioner::LevelHeight(int32_t levelId)
{
    ZorvaEngine::Vector3 at;
    Tarvik::Ref<LevelSelectionController>(levelPositions)->TryGetLevelPosition(levelId, at);
    return at.y;
}

float MapScrollPositioner::TargetHeight()
{
    Tarvik::Ref<LevelProgressStore> progress(levelProgress);
    const int32_t a = progress->get_MaxUnlockedLevel();
    const int32_t b = progress->get_ShownLevel();
    const int32_t c = Tarvik::Ref<MapFocusRequest>(focus)->levelId;
    const bool d = mapService != nullptr && mapService->get_HasFreshUnlock();
    // A request that prefers its level wins over the shown level, but a fresh unlock replaces the
    // requested level with the highest unlocked one.
    if (focus->preferLevel)
        return LevelHeight(d ? a : c);
    // Unless the shown level is exactly one behind the highest unlocked, it is the target itself:
    // 12 unlocked with 9 or 12 shown aims at 9 or 12.
    if (a - b != 1)
        return LevelHeight(b);
    // One behind, as with 12 unlocked and 11 shown, the height comes from the shown level's button
    // when there is one. Only without a button does the fresh unlock decide between the two
    // levels' stored positions.
    if (LevelButton* shown = Tarvik::Ref<LevelSelectionController>(levelPositions)->FindButton(b))
        return Tarvik::Ref<ZorvaEngine::RectTransform>(shown->GetComponent<ZorvaEngine::RectTransform>())
            ->get_anchoredPosition()
            .y;
    return LevelHeight(d ? a : b);
}
} // namespace Game

TARVIK_REGISTER(Game::ScrollerReadySignal, Game::kGameImage, "Game", "ScrollerReadySignal")
{
    r.Constructor<>();
    r.Field("Scroller", &Game::ScrollerReadySignal::Scroller);
}

TARVIK_REGISTER(Game::MapScrollPositioner, Game::kGameImage, "Game", "MapScrollPositioner")
{
    using Game::MapScrollPositioner;
    r.Field("content", &MapScrollPositioner::content);
    r.Field("focus", &MapScrollPositioner::focus);
    r.Field("levelProgress", &MapScrollPositioner::levelProgress);
    r.Field("mapService", &MapScrollPositioner::mapService);
    r.Field("levelPositions", &MapScrollPositioner::levelPositions);
    r.Field("listView", &MapScrollPositioner::listView);
    r.Field("signalBus", &MapScrollPositioner::signalBus);
    r.Field("halfScreen", &MapScrollPositioner::halfScreen);
    r.Field("layout", &MapScrollPositioner::layout);
    r.Field("overlay", &MapScrollPositioner::overlay);
    r.Method("Start", &MapScrollPositioner::Start);
    r.Method("Initialize", &MapScrollPositioner::Initialize);
    r.Method("Refresh", &MapScrollPositioner::Refresh);
    r.Method("ScrollToItem", &MapScrollPositioner::ScrollToItem);
    r.Method("ApplyPosition", &MapScrollPositioner::ApplyPosition);
    r.Method("TargetHeight", &MapScrollPositioner::TargetHeight);
    r.Method("RefreshRoutine", &MapScrollPositioner::RefreshRoutine);
}
