#pragma once
// The player's marker on the chapter map: the avatar picture standing a little above the unlocked level's
// button, and the short hop from the level shown last to a newly unlocked one, prepared when the marker is
// placed and played once the map is ready. The controller owns the one marker instance of the main scene.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace ZorvaEngine
{
class Animator;
class Canvas;
class RectTransform;
class Sprite;
class Transform;
namespace UI
{
class Image;
}
} // namespace ZorvaEngine

namespace Game
{
class LevelProgressStore;
class LevelSelectionController;

class PlayerMarkerView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PlayerMarkerView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kMoveTrigger = "hop";
    static constexpr float kPause = 0.3f;
    static constexpr float kHopSeconds = 0.5f;

    PlayerMarkerView() = default;

    // Stops a running hop.
    void SetShown(bool value);
    void Hide() { SetShown(false); }
    bool get_IsShown() { return isShown; }
    ZorvaEngine::RectTransform* get_Rect() { return rect; }
    void SetPicture(ZorvaEngine::Sprite* sprite);
    void SetOverrideSorting(bool value);
    // The offset lifts the marker above the point; z is dropped.
    void SetPosition(float x, float y, float z);
    void PlayMove(float fromX, float fromY, float fromZ, float toX, float toY, float toZ);
    Tarvik::Enumerator MoveRoutine(ZorvaEngine::Vector3 from, ZorvaEngine::Vector3 to);

    ZorvaEngine::UI::Image* picture = nullptr;
    ZorvaEngine::Animator* animator = nullptr;
    ZorvaEngine::RectTransform* rect = nullptr;
    ZorvaEngine::Canvas* canvas = nullptr;
    ZorvaEngine::Vector2 offset = ZorvaEngine::Vector2(0, 110);
    bool isShown = false;
};

// The prepared hop: the marker and its two points.
class MarkerMove final : public Tarvik::Object
{
    TARVIK_CLASS(MarkerMove, Tarvik::Object)

public:
    void Run();

    PlayerMarkerView* view = nullptr;
    ZorvaEngine::Vector3 from = ZorvaEngine::Vector3(0, 0, 0);
    ZorvaEngine::Vector3 to = ZorvaEngine::Vector3(0, 0, 0);
};

class PlayerMarkerController final : public Tarvik::Object
{
    TARVIK_CLASS(PlayerMarkerController, Tarvik::Object)

public:
    static constexpr const char* kPrefabPath = "Map/PlayerMarker";

    PlayerMarkerController() = default;
    PlayerMarkerController(LevelSelectionController* selection, LevelProgressStore* progress)
    {
        Construct(selection, progress);
    }
    void Construct(LevelSelectionController* selection, LevelProgressStore* progress);

    void CreateMarker();
    void HideMarker();
    void ShowMarkerAt(ZorvaEngine::Transform* at, float scale);
    void ShowMarkerAtProgress(ZorvaEngine::Transform* at);
    void PlayPendingMove();
    void SetMarkerPicture(ZorvaEngine::Sprite* sprite);
    void DestroyMarker();
    PlayerMarkerView* get_MarkerView() { return markerView; }
    bool get_IsMarkerShown();

    LevelSelectionController* levelSelection = nullptr;
    LevelProgressStore* store = nullptr;
    ZorvaEngine::Transform* parent = nullptr;
    PlayerMarkerView* markerView = nullptr;
    Tarvik::Action<>* pendingMove = nullptr;
};
} // namespace Game
