#pragma once
// The scrolling content of the level map: once the map's layout is built it scrolls the content vertically so
// that the level the player should see (the frontier, the level presented last, a requested level or a chest)
// stands in view, and it pads the content for the screen's safe area. It announces itself on the signal bus
// when it starts; the chapter map gives it its focus request.

#include "game/board/config/GameSignals.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
class RectTransform;
namespace UI
{
class LayoutGroup;
}
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class ChapterMapController;
class LevelProgressStore;
class LevelSelectionController;
class MapChestTracker;
class MapFocusRequest;
class MapScrollPositioner;

class ScrollerReadySignal final : public SignalBase
{
    TARVIK_CLASS(ScrollerReadySignal, SignalBase)

public:
    MapScrollPositioner* Scroller = nullptr;
};

class MapScrollPositioner final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(MapScrollPositioner, ZorvaEngine::MonoBehaviour)

public:
    MapScrollPositioner() = default;

    // Half the screen's long side when the screen is taller than 1.5 times its width, else half its width.
    static float HalfScreen(int32_t width, int32_t height);
    // The inset above the safe area, or 0 when the safe area is the whole height.
    static int32_t TopInset(int32_t height, float safeY, float safeHeight);

    void Start() { Initialize(); }
    void Initialize();
    void Refresh();
    void ScrollToItem(int32_t itemId);
    void ApplyPosition();
    float TargetHeight();
    Tarvik::Enumerator RefreshRoutine();

    ZorvaEngine::RectTransform* content = nullptr;
    MapFocusRequest* focus = nullptr;
    LevelProgressStore* levelProgress = nullptr;
    // Its fresh unlock makes the map aim at the frontier.
    ChapterMapController* mapService = nullptr;
    LevelSelectionController* levelPositions = nullptr;
    // The list items: the chests of the shown map, by chest id.
    MapChestTracker* listView = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    float halfScreen = 0;
    ZorvaEngine::UI::LayoutGroup* layout = nullptr;
    // The camera the map's overlays (reward strips) are seen through; none for an overlay canvas.
    ZorvaEngine::Camera* overlay = nullptr;

private:
    float LevelHeight(int32_t levelId);
};
} // namespace Game
