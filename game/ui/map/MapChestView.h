#pragma once
// A chest on the chapter map: its button, a progress bar with a "progress/limit" text, a strip that lists its
// rewards, and the objects that show its place relative to the player and whether it is ready. The view
// follows its bound chest's events and reports taps (and the strip opening) through Clicked.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
class GameObject;
class RectTransform;
class Sprite;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Image;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class GameItem;
class MapChest;
class RewardItem;
class RewardItemView;

class ChestProgressBar final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ChestProgressBar, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kPulseScale = 1.25f;

    void SetState(bool starMode, Tarvik::String* value);
    // The highlight, and the bar's scale tweened to 1.25 (on) or 1 (off) over the time.
    void Pulse(bool on, int32_t milliseconds);

    ZorvaEngine::UI::Image* fill = nullptr;
    Zorva::Text::RGX_TextBase* text = nullptr;
    ZorvaEngine::Sprite* starModeSprite = nullptr;
    ZorvaEngine::Sprite* levelModeSprite = nullptr;
    ZorvaEngine::GameObject* highlight = nullptr;
};

class RewardStripView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RewardStripView, ZorvaEngine::MonoBehaviour)

public:
    void add_Opened(Tarvik::Action<>* h) { Tarvik::AddHandler(Opened, h); }
    void remove_Opened(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Opened, h); }
    void set_Camera(ZorvaEngine::Camera* value) { camera = value; }
    void SetEntries(Tarvik::List<RewardItem*>* entries);
    void Show();
    void Hide();
    // After the layout is built: a panel sticking out of the screen moves back sideways, never vertically.
    Tarvik::Enumerator ScrollIntoView();
    void KeepOnScreen();

    ZorvaEngine::GameObject* panel = nullptr;
    ZorvaEngine::Camera* camera = nullptr;
    ZorvaEngine::RectTransform* panelRect = nullptr;
    Tarvik::List<RewardItemView*>* itemViews = nullptr;
    Tarvik::Action<>* Opened = nullptr;
};

class MapChestView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(MapChestView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kReadyPath = "Map/ChestReady";
    static constexpr const char* kDonePath = "Map/ChestLevelsDone";
    static constexpr const char* kBarPath = "Map/ChestBar";
    static constexpr const char* kBarName = "Bar";
    static constexpr const char* kStripPath = "Map/ChestRewardStrip";

    void add_Clicked(Tarvik::Action<MapChest*>* h) { Tarvik::AddHandler(Clicked, h); }
    void remove_Clicked(Tarvik::Action<MapChest*>* h) { Tarvik::RemoveHandler(Clicked, h); }
    int32_t get_ChestId() { return chestId; }
    void set_ChestId(int32_t value) { chestId = value; }
    MapChest* get_Chest() { return chest; }
    // Keeps the chest without following it.
    void set_Chest(MapChest* value) { chest = value; }
    ZorvaEngine::GameObject* get_BarObject();
    ZorvaEngine::UI::Button* get_Button() { return button; }
    ZorvaEngine::GameObject* get_RewardStripObject();
    ZorvaEngine::GameObject* get_DoneObject() { return levelsDoneOverlay; }
    ZorvaEngine::Vector3 GetAnchoredPosition();

    void Awake();
    void OnDestroy();
    void Bind(MapChest* value);
    void SetHighlight(bool on, int32_t milliseconds);
    // Once: the bar takes the placeholder's place.
    void AttachBar();
    void AttachRewardStrip(ZorvaEngine::Camera* overlay);
    // The strip shows each item's icon and name, in order.
    void SetRewards(Tarvik::List<GameItem*>* items);
    void CenterAnchors();

    void OnProgressChanged(int32_t value);
    void OnPositionChanged(int32_t position);
    void OnStageChanged(int32_t stage);
    void OnLevelsDone(MapChest* done);
    void OnStarsFilled(MapChest* filled);
    void OnClicked();

    Tarvik::Action<MapChest*>* Clicked = nullptr;
    MapChest* chest = nullptr;
    int32_t chestId = 0;
    ZorvaEngine::UI::Button* button = nullptr;
    ChestProgressBar* bar = nullptr;
    ZorvaEngine::GameObject* barPlaceholder = nullptr;
    ZorvaEngine::GameObject* passedObject = nullptr;
    ZorvaEngine::GameObject* notPassedObject = nullptr;
    ZorvaEngine::GameObject* levelsDoneOverlay = nullptr;
    ZorvaEngine::GameObject* readyOverlay = nullptr;
    ZorvaEngine::RectTransform* rect = nullptr;
    RewardStripView* rewardStrip = nullptr;

private:
    void Follow(bool on);

    ZorvaEngine::Events::EventCallback* m_ClickListener = nullptr;
    Tarvik::Action<int32_t>* m_Progress = nullptr;
    Tarvik::Action<int32_t>* m_Position = nullptr;
    Tarvik::Action<int32_t>* m_Stage = nullptr;
    Tarvik::Action<MapChest*>* m_Done = nullptr;
    Tarvik::Action<MapChest*>* m_Filled = nullptr;
    Tarvik::Action<>* m_Opened = nullptr;
};
} // namespace Game
