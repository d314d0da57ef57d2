#pragma once
// The chapter map of the main screen: shows one chapter's map under the scroll view's content, fills its level
// buttons from the chapter's levels and the player's stars, hands its chests, anchors and buttons to their
// services, places the player's marker and draws the progress along the path. Switching chapters unloads the
// old map first; a chapter whose content is not on the device downloads behind the download popup. Main
// thread only; one switch at a time.

#include "game/board/config/GameSignals.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
class Sprite;
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class AvatarCatalogue;
class ChapterMapView;
class ComicsService;
class DownloadPopup;
class IChapterDownloader;
class KeyedObjectMap;
class LevelButton;
class LevelProgressStore;
class LevelSelectionController;
class MapAnchorPoint;
class MapAnchorRegistry;
class MapChestTracker;
class MapChestView;
class MapScrollPositioner;
class PlayerMarkerController;
class PlayerProfile;
class PopupService;
class ScrollerReadySignal;
class StarsChange;

// What the scroll view aims at when a map arrives: the requested level (preferLevel) or the unlocked one, or
// a chest view when chestId is set.
class MapFocusRequest final : public Tarvik::Object
{
    TARVIK_CLASS(MapFocusRequest, Tarvik::Object)

public:
    static constexpr int32_t kNoChest = -1;

    MapFocusRequest() = default;
    MapFocusRequest(bool preferLevel, int32_t levelId) : preferLevel(preferLevel), levelId(levelId) {}

    bool preferLevel = false;
    int32_t levelId = 0;
    int32_t chestId = kNoChest;
};

class MapReady final : public SignalBase
{
    TARVIK_CLASS(MapReady, SignalBase)
};

// Sent by the profile windows (game/ui/menu/ProfileEditorWindows.h).
class ProfileEditRequest;

class ChapterMapController final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterMapController, Tarvik::Object)

public:
    // The map's name, as a resource and inside the chapter's map bundle.
    static constexpr const char* kMapPathFormat = "Maps/Chapter{0}";
    static constexpr const char* kMapBundleFormat = "chaptermap{0}";
    static constexpr const char* kAvatarCataloguePath = "Map/Avatars";
    static constexpr const char* kLockedKey = "map.chapter.locked";
    static constexpr const char* kFailedKey = "map.chapter.failed";
    static constexpr const char* kUnavailableKey = "map.chapter.unavailable";
    static constexpr const char* kLinkKey = "map.chapter.link";
    static constexpr const char* kLinkUrl = "https://zorva.example/update";
    static constexpr int32_t kLinkResult = 2;
    static constexpr int32_t kFailedResult = 4;

    ChapterMapController() = default;
    void Construct(PopupService* windowMap, LevelProgressStore* store, MapChestTracker* tracker,
                   MapAnchorRegistry* anchors, LevelSelectionController* selection, PlayerProfile* playerProfile,
                   PlayerMarkerController* marker, Zorva::Kits::SignalBus* bus);

    void Initialize();
    void Shutdown();
    void AttachScrollView(ScrollerReadySignal* signal);
    bool ShowCurrentChapter();
    bool ShowChapter(int32_t chapter);
    void OpenChapter(int32_t chapter);
    Tarvik::Task* OpenChapterWithFocus(int32_t chapter, MapFocusRequest* request);
    Tarvik::Task* OpenChapterAsync(int32_t chapter, MapFocusRequest* request);
    Tarvik::Async<> OpenChapterRoutine(int32_t chapter, MapFocusRequest* request);
    bool ChangeChapter(int32_t chapter, MapFocusRequest* request);
    void UnloadMapView(ChapterMapView* view);
    // The view and its handlers, without unloading unused assets.
    void RemoveMapView(ChapterMapView* view);
    void ResetSelection();
    void RefreshMapProgress();
    bool get_HasFreshUnlock();
    void AnimateStarsGain(StarsChange* change);
    void OnAvatarSelected(ProfileEditRequest* request);
    void ApplyAvatar(int32_t id);
    // The avatar the profile holds, on every show of a chapter.
    void ApplySavedAvatar();
    static Tarvik::String* MapName(int32_t chapter);
    // The map bundle's file in the chapter's folder.
    static Tarvik::String* MapBundlePath(int32_t chapter);
    void PlayPendingMarkerMove();
    bool TryReportChapterUnavailable(int32_t chapter);
    void FocusChest(int32_t chestId);
    ChapterMapView* get_CurrentMapView() { return currentMapView; }
    void set_CurrentMapView(ChapterMapView* value) { currentMapView = value; }
    ZorvaEngine::Camera* get_ScrollOverlay();
    void add_ChapterSwitched(Tarvik::Action<>* h) { Tarvik::AddHandler(ChapterSwitched, h); }
    void remove_ChapterSwitched(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ChapterSwitched, h); }
    void ForwardChestView(MapChestView* view);
    void ForwardAnchor(MapAnchorPoint* anchor);
    void ForwardLevelButton(LevelButton* button);

    ChapterMapView* currentMapView = nullptr;
    AvatarCatalogue* avatarCatalogue = nullptr;
    MapChestTracker* chestTracker = nullptr;
    MapAnchorRegistry* anchorRegistry = nullptr;
    LevelSelectionController* levelSelection = nullptr;
    PlayerProfile* profile = nullptr;
    PlayerMarkerController* markerController = nullptr;
    // Given each shown chapter's comic; a controller without it shows no comics.
    ComicsService* comicsService = nullptr;
    Zorva::Kits::SignalBus* messageBus = nullptr;
    LevelProgressStore* progressStore = nullptr;
    KeyedObjectMap* windows = nullptr;
    // Fetches chapters not on the device; without one such a chapter fails to open.
    IChapterDownloader* contentCache = nullptr;
    MapScrollPositioner* scrollView = nullptr;
    bool busy = false;
    DownloadPopup* downloadPopup = nullptr;
    Tarvik::Action<>* ChapterSwitched = nullptr;

private:
    void ShowMessage(Tarvik::String* text);
    DownloadPopup* GetDownloadPopup();
    Tarvik::Action<int32_t>* m_OpenHandler = nullptr;
    Tarvik::Action<ScrollerReadySignal*>* m_ScrollHandler = nullptr;
    bool m_ScrollSubscribed = false;
    Tarvik::Action<ProfileEditRequest*>* m_AvatarHandler = nullptr;
    Tarvik::Action<MapChestView*>* m_ChestForward = nullptr;
    Tarvik::Action<MapAnchorPoint*>* m_AnchorForward = nullptr;
    Tarvik::Action<LevelButton*>* m_ButtonForward = nullptr;
};
} // namespace Game
