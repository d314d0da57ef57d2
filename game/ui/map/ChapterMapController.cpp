/*
 * Runs the chapter map of the main screen: instantiates a chapter's map under the scroll view,
 * fills its buttons, marker, progress and music, and swaps it for another chapter's. Construct
 * wires the services, Initialize shows the profile's chapter and Shutdown removes it. A click on
 * an anchor goes through OpenChapter to a coroutine that checks the lock, downloads missing
 * content and calls ChangeChapter while a popup is up; ChangeChapter unloads the old map and
 * relies on ShowChapter, whose false result sends it back to the previous chapter. All of them
 * share currentMapView, which ShowChapter sets.
 */
#include "game/ui/map/ChapterMapController.h"

#include "game/board/config/Economy.h"
#include "game/board/ui/MapScrollPositioner.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/IChapterDownloader.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/NumberUtil.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/LoadingScreens.h"
#include "game/ui/map/ChapterMapView.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/map/MapAnchorPoint.h"
#include "game/ui/map/MapChestTracker.h"
#include "game/ui/map/MapChestView.h"
#include "game/ui/map/PlayerMarkerController.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/menu/ProfileEditorWindows.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/ui/windows/ChapterRange.h"
#include "game/ui/windows/IWindow.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/BundleAssetCache.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

namespace Game
{
namespace
{
Tarvik::String* Text(const std::string& text)
{
    return Tarvik::String::New(text.c_str());
}

void Log(const std::string& text)
{
    ZorvaEngine::Debug::Log(Text(text));
}

// Replaces the first {0} with the chapter number, so a format "map{0}" and chapter 4 give "map4".
// The format must contain {0}: without it find returns npos and replace throws std::out_of_range.
std::string Formatted(const char* format, int32_t chapter)
{
    std::string text = format;
    text.replace(text.find("{0}"), 3, std::to_string(chapter));
    return text;
}

// Opens the store page when the player follows the link message.
class LinkAction final : public Tarvik::Object
{
    TARVIK_CLASS(LinkAction, Tarvik::Object)

public:
    void Open()
    {
        Log("Opening the update page");
        ZorvaEngine::Application::OpenURL(Tarvik::String::New(ChapterMapController::kLinkUrl));
    }
    void Skip() { Log("Update page declined"); }
};
} // namespace

void ChapterMapController::Construct(PopupService* windowMap, LevelProgressStore* store, MapChestTracker* tracker,
                                     MapAnchorRegistry* anchors, LevelSelectionController* selection,
                                     PlayerProfile* playerProfile, PlayerMarkerController* marker,
                                     Zorva::Kits::SignalBus* bus)
{
    windows = windowMap;
    progressStore = store;
    chestTracker = tracker;
    anchorRegistry = anchors;
    levelSelection = selection;
    profile = playerProfile;
    markerController = marker;
    messageBus = bus;
    // The delegates are made once and kept in fields, so that each later add, remove, subscribe
    // and unsubscribe works with the same object.
    m_AvatarHandler = Tarvik::Action<ProfileEditRequest*>::Create(this, &ChapterMapController::OnAvatarSelected);
    m_OpenHandler = Tarvik::Action<int32_t>::Create(this, &ChapterMapController::OpenChapter);
    m_ScrollHandler = Tarvik::Action<ScrollerReadySignal*>::Create(this, &ChapterMapController::AttachScrollView);
    m_ChestForward = Tarvik::Action<MapChestView*>::Create(this, &ChapterMapController::ForwardChestView);
    m_AnchorForward = Tarvik::Action<MapAnchorPoint*>::Create(this, &ChapterMapController::ForwardAnchor);
    m_ButtonForward = Tarvik::Action<LevelButton*>::Create(this, &ChapterMapController::ForwardLevelButton);
    if (messageBus != nullptr)
    {
        messageBus->Subscribe<ProfileEditRequest>(m_AvatarHandler);
        // The scroll view may announce itself before the main screen is entered.
        messageBus->Subscribe<ScrollerReadySignal>(m_ScrollHandler);
        m_ScrollSubscribed = true;
    }
}

void ChapterMapController::Initialize()
{
    // Clicks on the anchors that ForwardAnchor registers come back through this handler to
    // OpenChapter; Shutdown takes it off again.
    Tarvik::Ref<MapAnchorRegistry>(anchorRegistry)->add_AnchorClicked(m_OpenHandler);
    // False only after a Shutdown, or when Construct had no bus. The flag lets the screen be
    // entered again without a second subscription on the first entry.
    if (messageBus != nullptr && !m_ScrollSubscribed)
    {
        messageBus->Subscribe<ScrollerReadySignal>(m_ScrollHandler);
        m_ScrollSubscribed = true;
    }
    // A scroll view that started before the container existed announced itself to nobody.
    if (!ZorvaEngine::Object::op_Implicit(scrollView))
        scrollView = Tarvik::As<MapScrollPositioner>(
            ZorvaEngine::Object::FindObjectOfType(Tarvik::TypeOf<MapScrollPositioner>()));
    // Must be loaded before the chapter is shown: ShowChapter applies the saved avatar, which
    // looks its picture up in this catalogue.
    avatarCatalogue = Tarvik::As<AvatarCatalogue>(
        ZorvaEngine::Resources::Load(Tarvik::String::New(kAvatarCataloguePath), Tarvik::TypeOf<ZorvaEngine::Object>()));
    ShowCurrentChapter();
    // Fired after the show whatever its result, so a listener can't take the signal as proof that
    // a map is up.
    if (messageBus != nullptr)
        messageBus->Fire(Tarvik::New<MapReady>());
}

void ChapterMapController::Shutdown()
{
    Tarvik::Ref<MapAnchorRegistry>(anchorRegistry)->remove_AnchorClicked(m_OpenHandler);
    if (messageBus != nullptr && m_ScrollSubscribed)
        messageBus->Unsubscribe<ScrollerReadySignal>(m_ScrollHandler);
    m_ScrollSubscribed = false;
    // Leaving the main screen: its map goes, so that nothing of it draws over the battle. The unused assets
    // stay: the next screen has just loaded what it needs and may not hold all of it yet.
    RemoveMapView(currentMapView);
    // RemoveMapView gets the pointer by value and leaves the field alone, so it is cleared here.
    currentMapView = nullptr;
}

void ChapterMapController::AttachScrollView(ScrollerReadySignal* signal)
{
    // The latest announcement wins, replacing a scroll view found or announced earlier.
    scrollView = Tarvik::Ref<ScrollerReadySignal>(signal)->Scroller;
}

bool ChapterMapController::ShowCurrentChapter()
{
    return ShowChapter(Tarvik::Ref<PlayerProfile>(profile)->get_CurrentChapter());
}

// Builds the chapter's map and returns true only when each step went through. An exception is
// logged and becomes false, but nothing is rolled back: the content cache and the chest tracker
// may already point at the new chapter, and currentMapView may hold a half-filled map. The caller
// removes the old map beforehand and stores the chapter in the profile afterwards.
bool ChapterMapController::ShowChapter(int32_t chapter)
{
    try
    {
        Log("Showing the map of chapter " + std::to_string(chapter));
        // The application's own map wins; else the one the chapter's content brought.
        auto* prefab = Tarvik::As<ChapterMapView>(BundleAssetCache::LoadComponent(
            MapBundlePath(chapter), MapName(chapter), Tarvik::TypeOf<ChapterMapView>()));
        // Tested before anything is changed, so a missing map leaves the cache, the tracker and
        // currentMapView as they were.
        if (!ZorvaEngine::Object::op_Implicit(prefab))
            return false;
        Tarvik::Ref<PlayerProfile> player(profile);
        Tarvik::Ref<LevelProgressStore> store(progressStore);
        Tarvik::Ref<LevelSelectionController> selection(levelSelection);
        const int32_t unlocked = player->get_LastLevelUnlocked();
        ContentCache::SetCurrentChapter(chapter);
        // Set before AnnounceContents below, so that the chest views it forwards reach a tracker
        // already on this chapter.
        Tarvik::Ref<MapChestTracker>(chestTracker)->set_ChapterIndex(chapter);

        Tarvik::Ref<MapScrollPositioner> scroll(scrollView);
        // The content goes back to the origin, as the previous map may have left it scrolled
        // elsewhere. The focus starts on the chapter's level 1; ChangeChapter puts its own request
        // in its place once the show has succeeded.
        Tarvik::Ref<ZorvaEngine::RectTransform>(scroll->content)->set_anchoredPosition(ZorvaEngine::Vector2(0, 0));
        scroll->focus = Tarvik::New<MapFocusRequest>(false, NumberUtil::ConcatInts(prefab->get_ChapterNumber(), 1));

        // Assigned before the steps that can throw, so that after a failed show ChangeChapter can
        // still find the half-filled map and unload it.
        currentMapView = Tarvik::Cast<ChapterMapView>(ZorvaEngine::Object::Instantiate(prefab, scroll->content));
        Tarvik::Ref<ChapterMapView> map(currentMapView);
        map->PrepareContents(unlocked, scroll->overlay);
        selection->PrepareQuestMarkers(map->get_ChapterNumber());
        selection->AttachQuestMarkers(map);
        // A chapter without its comic fails the show, as any missing content does.
        if (comicsService != nullptr)
            comicsService->SetPages(ChapterComicsData::Load(chapter)->get_Pages());

        // The levels' costs come from the chapter's economy; a button of a level it lacks fails the show.
        ChapterEconomy* economy = Tarvik::Ref<ChapterEconomy>(ContentCache::LoadChapterKind3(chapter));
        for (LevelButton* entry : *Tarvik::Ref<Tarvik::List<LevelButton*>>(map->get_LevelButtons()))
        {
            Tarvik::Ref<LevelButton> button(entry);
            // Level ids join chapter and level number, while the button knows only its number
            // within the chapter; the economy, the star store and the pending change all go by the
            // full id.
            const int32_t id = NumberUtil::ConcatInts(chapter, button->levelNumber);
            LevelEconomy* level = economy->FindLevel(id);
            if (level == nullptr)
                Tarvik::Throw<Tarvik::KeyNotFoundException>(
                    Text("Level " + std::to_string(id) + " is not in chapter " + std::to_string(chapter)));
            button->set_LevelInfo(
                Tarvik::New<LevelInfo>(Text(std::to_string(button->levelNumber)), id, chapter, level->EnergyCost));
            StarsChange* pending = nullptr;
            // A pending gain is shown from 0 so that it can be animated afterwards.
            const int32_t stars =
                selection->TryGetPendingStarsChange(pending) && pending->levelId == id ? 0 : store->GetStars(id);
            button->set_Stars(stars);
            button->PlayStars(0, stars, false);
        }

        // The handlers have to be on the map before AnnounceContents, or its chests, anchors and
        // level buttons would be announced to nobody. RemoveMapView takes the same three off.
        map->add_ChestViewAnnounced(m_ChestForward);
        map->add_AnchorAnnounced(m_AnchorForward);
        map->add_LevelButtonAnnounced(m_ButtonForward);
        map->AnnounceContents();
        map->LoadSoundBank();

        // The highest level id of the chapter, or 0 for an empty list. If the store's highest
        // unlocked level lies beyond it, the player has moved past this chapter and the marker
        // waits at the home anchor. With a highest id of 40, an unlocked 41 gives the home anchor
        // and an unlocked 40 the place of the current progress.
        int32_t maxId = 0;
        for (LevelEconomy* level : *Tarvik::Ref<Tarvik::List<LevelEconomy*>>(economy->Levels))
            maxId = std::max(maxId, Tarvik::Ref<LevelEconomy>(level)->LevelId);
        Tarvik::Ref<PlayerMarkerController> marker(markerController);
        if (maxId < store->get_MaxUnlockedLevel())
            marker->ShowMarkerAt(map->get_HomeAnchorTransform(), map->get_HomeAnchorScale());
        else
            marker->ShowMarkerAtProgress(map->get_transform());
        // Comes after the marker is shown, since it sets the marker's picture. A saved id the
        // catalogue lacks throws and so fails the whole show.
        ApplySavedAvatar();

        // A chapter before the unlocked one shows all its levels as done, otherwise those before
        // the unlocked level. A fresh unlock holds one more back for RefreshMapProgress to reveal:
        // with level 5 unlocked the progress is 4, or 3 when the unlock is fresh. With nothing
        // unlocked the map's progress is left alone.
        if (unlocked > 0)
        {
            if (map->get_ChapterNumber() < LevelIds::ChapterOf(unlocked))
                map->SetProgress(map->get_LastLevelNumber());
            else
                map->SetProgress(LevelIds::LevelOf(unlocked) - 1 - (get_HasFreshUnlock() ? 1 : 0));
        }
        // Needs the map, the content position and the focus set above, so it stands after them.
        scroll->Refresh();

        // Ambience and music both play as music, so the stop has to precede the two and can't
        // stand between them. Being last, it also leaves the old music playing when an earlier
        // step fails.
        GameAudioManager::StopAll(GameAudioManager::kMusic);
        GameAudioManager::PlayMusic(Text("chapter" + std::to_string(chapter) + "_ambience"), false);
        GameAudioManager::PlayMusic(Text("chapter" + std::to_string(chapter) + "_music"), false);
        return true;
    }
    catch (...)
    {
        ZorvaEngine::Debug::LogException(Tarvik::detail::CurrentExceptionAsScript());
        return false;
    }
}

// Entry for anchor clicks. A click during a running switch is dropped, not queued. The flag is set
// before the task starts, and the routine clears it when it ends.
void ChapterMapController::OpenChapter(int32_t chapter)
{
    if (busy)
        return;
    busy = true;
    Tarvik::Task::Forget(OpenChapterAsync(chapter, nullptr));
}

// For callers that choose the focus themselves; the returned task lets them wait for the end of
// the switch. A null request gets the default focus in ChangeChapter.
Tarvik::Task* ChapterMapController::OpenChapterWithFocus(int32_t chapter, MapFocusRequest* request)
{
    return OpenChapterAsync(chapter, request);
}

Tarvik::Task* ChapterMapController::OpenChapterAsync(int32_t chapter, MapFocusRequest* request)
{
    return OpenChapterRoutine(chapter, request);
}

// Looked up in the window map on first use and kept, so the download and the switch that follows
// it work on the same popup.
DownloadPopup* ChapterMapController::GetDownloadPopup()
{
    if (downloadPopup == nullptr)
        downloadPopup =
            Tarvik::Cast<DownloadPopup>(Tarvik::Ref<KeyedObjectMap>(windows)->GetObject(WindowIds::kDownloadPopup));
    return downloadPopup;
}

void ChapterMapController::ShowMessage(Tarvik::String* text)
{
    auto* args = Tarvik::New<MessageBoxArgs>();
    args->message = text;
    Tarvik::Ref<KeyedObjectMap>(windows)->Show(WindowIds::kMessageBoxWindow, args);
}

// Order of a switch: refuse a locked chapter, download what is missing, bring the popup's
// character in, change the map, play the character again and hide the popup. The popup part also
// runs when a download failed and the map stays as it is.
Tarvik::Async<> ChapterMapController::OpenChapterRoutine(int32_t chapter, MapFocusRequest* request)
{
    // Busy ends on every way out, an error included: otherwise no later switch would ever start.
    try
    {
        Log("Opening chapter " + std::to_string(chapter));
        Tarvik::Ref<ChapterMapView> shown(currentMapView);
        const int32_t current = shown->get_ChapterNumber();
        const int32_t lastId = NumberUtil::ConcatInts(current, shown->get_LastLevelNumber());
        const bool forward = current < chapter;
        // Only a move forward can be locked: the unlocked level must lie beyond the last level of
        // the chapter on screen. If that last level has id 40, an unlocked 40 is refused and 41
        // passes. Moves back skip the test.
        if (forward && lastId >= Tarvik::Ref<PlayerProfile>(profile)->get_LastLevelUnlocked())
        {
            ShowMessage(Zorva::Kits::LocalizationTable::Text(kLockedKey));
            busy = false;
            co_return;
        }
        bool doSwitch = true;
        // An installed chapter goes straight to the switch. Otherwise the switch is called off
        // until the download result allows it again.
        if (!ContentCache::IsChapterInstalled(chapter))
        {
            doSwitch = false;
            auto* range = Tarvik::New<ChapterRange>();
            // The range runs from the lower to the higher chapter in either direction and includes
            // the one on screen: going from 2 to 5 asks for 2 to 5, going from 3 to 1 asks for 1
            // to 3.
            range->set_First(std::min(chapter, current));
            range->set_Last(std::max(chapter, current));
            DownloadPopup* popup = Tarvik::Ref<DownloadPopup>(GetDownloadPopup());
            popup->Show();
            co_await popup->PlayCharacterAsync(true, forward);
            // Without a content cache the outcome is treated as a failed download, so the player
            // gets the failure message.
            const int32_t result = contentCache != nullptr ? co_await contentCache->DownloadRange(range)
                                                           : kFailedResult;
            // The switch goes ahead here without another look at the installed state; if the map
            // turns out to be missing, ChangeChapter falls back to the previous chapter.
            if (result == IChapterDownloader::kNoResult)
                doSwitch = true;
            else if (result == kLinkResult)
            {
                // Both buttons act on one LinkAction. The switch stays off whichever is pressed,
                // as the routine doesn't wait for the answer.
                auto* link = Tarvik::New<LinkAction>();
                auto* args = Tarvik::New<MessageBoxArgs>();
                args->message = Zorva::Kits::LocalizationTable::Text(kLinkKey);
                args->singleButton = false;
                args->onConfirm = Tarvik::Action<>::Create(link, &LinkAction::Open);
                args->onCancel = Tarvik::Action<>::Create(link, &LinkAction::Skip);
                Tarvik::Ref<KeyedObjectMap>(windows)->Show(WindowIds::kMessageBoxWindow, args);
            }
            else if (result == kFailedResult)
                ShowMessage(Zorva::Kits::LocalizationTable::Text(kFailedKey, Tarvik::Box(chapter)));
            else if (result == 1 || result == 3)
            {
                // These results don't settle the matter, so the installed state decides.
                // TryReportChapterUnavailable shows its own message when it returns true, and the
                // && then skips the second one, so at most one message appears.
                doSwitch = ContentCache::IsChapterInstalled(chapter);
                if (!TryReportChapterUnavailable(chapter) && !doSwitch)
                    ShowMessage(Zorva::Kits::LocalizationTable::Text(kFailedKey, Tarvik::Box(chapter)));
            }
        }
        // Reached with and without a download, so the popup is shown here again even if the
        // download already opened it.
        DownloadPopup* popup = Tarvik::Ref<DownloadPopup>(GetDownloadPopup());
        popup->Show();
        co_await popup->PlayCharacterAsync(true, forward);
        // Stands between the two awaited animations, so the old map goes and the new one appears
        // while the popup is up.
        if (doSwitch)
            ChangeChapter(chapter, request);
        co_await popup->PlayCharacterAsync(false, forward);
        popup->Hide();
        // Raised once the popup is hidden, also when no switch took place or the previous chapter
        // came back; listeners have to ask for the current chapter. The locked exit above returns
        // without it.
        if (ChapterSwitched != nullptr)
            ChapterSwitched->Invoke();
    }
    catch (...)
    {
        busy = false;
        throw;
    }
    busy = false;
}

// Returns whether a map is up at the end, which after a fallback is the previous chapter's and not
// the requested one. The profile takes the new chapter only after a successful show, so a failure
// leaves its current chapter as it was.
bool ChapterMapController::ChangeChapter(int32_t chapter, MapFocusRequest* request)
{
    Log("Changing to chapter " + std::to_string(chapter));
    Tarvik::Ref<PlayerProfile> player(profile);
    const int32_t previous = player->get_CurrentChapter();
    // The old map goes first, so the two are not loaded side by side; the price is that a fallback
    // has to load the previous map again.
    UnloadMapView(currentMapView);
    if (!ShowChapter(chapter))
    {
        ZorvaEngine::Debug::LogError(Text("Chapter " + std::to_string(chapter) + " did not show; back to chapter " +
                                          std::to_string(previous)));
        // A show that failed after instantiating left the new chapter's map here, and it must go
        // before the previous one returns. A show that failed earlier left the old view, already
        // unloaded above, which the comparison of chapter numbers passes over.
        if (ZorvaEngine::Object::op_Implicit(currentMapView) && currentMapView->get_ChapterNumber() != previous)
            UnloadMapView(currentMapView);
        return ShowChapter(previous);
    }
    player->SetCurrentChapter(chapter);
    Tarvik::Ref<ChapterMapView> map(currentMapView);
    const int32_t first = NumberUtil::ConcatInts(map->get_ChapterNumber(), 1);
    Tarvik::Ref<LevelProgressStore> store(progressStore);
    // Entering a chapter whose first level is at or past the unlocked one unlocks that level and
    // counts it as shown. If the store's unlocked cache is exactly one ahead, say 42 against a
    // first level of 41, shownIsPrevious keeps get_HasFreshUnlock from reporting that step as a
    // fresh unlock.
    if (first >= player->get_LastLevelUnlocked())
    {
        player->SetLastLevelUnlocked(first);
        store->shownCache = first;
        store->shownIsPrevious = store->unlockedCache - first == 1;
    }
    // The default focus is the level nearest the chapter just left: from 3 back to 2 it is the
    // last level of chapter 2, from 2 on to 3 it is level 1 of chapter 3.
    if (request == nullptr)
        request = Tarvik::New<MapFocusRequest>(
            true, NumberUtil::ConcatInts(map->get_ChapterNumber(), previous >= chapter ? map->get_LastLevelNumber() : 1));
    Tarvik::Ref<MapScrollPositioner>(scrollView)->focus = request;
    Log("Chapter " + std::to_string(chapter) + " shown, focus on level " + std::to_string(request->levelId));
    return true;
}

// Detaches and destroys the map but keeps its bundles loaded, which is what Shutdown needs;
// UnloadMapView adds the unloading. A null or already destroyed view is ignored.
void ChapterMapController::RemoveMapView(ChapterMapView* view)
{
    if (!ZorvaEngine::Object::op_Implicit(view))
        return;
    Log("Unloading the map of chapter " + std::to_string(view->get_ChapterNumber()));
    view->remove_ChestViewAnnounced(m_ChestForward);
    view->remove_AnchorAnnounced(m_AnchorForward);
    view->remove_LevelButtonAnnounced(m_ButtonForward);
    // Before the destroy, so that the selection and the marker are dealt with while the map's
    // objects are still there.
    ResetSelection();
    ZorvaEngine::Object::Destroy(view->get_gameObject());
}

// Serves both as the asset name when ShowChapter loads the map and as the key when UnloadMapView
// releases it, so the two must go on using this one method.
Tarvik::String* ChapterMapController::MapName(int32_t chapter)
{
    return Text(Formatted(kMapPathFormat, chapter));
}

Tarvik::String* ChapterMapController::MapBundlePath(int32_t chapter)
{
    return Text(Tarvik::Ref<Tarvik::String>(ContentPaths::ChapterFolder(chapter))->ToUtf8() + "/" +
                Formatted(kMapBundleFormat, chapter) + ContentNames::kBundleExtension);
}

void ChapterMapController::UnloadMapView(ChapterMapView* view)
{
    if (!ZorvaEngine::Object::op_Implicit(view))
        return;
    // Read before the view is removed, as the names of both bundles are built from it.
    const int32_t chapter = view->get_ChapterNumber();
    RemoveMapView(view);
    // The chapter's map and comic bundles go with the map; a chapter shown again opens them anew.
    BundleAssetCache::Unload(MapName(chapter));
    BundleAssetCache::Unload(Text(ContentNames::kChapterExtrasPrefix + std::to_string(chapter)));
    // Comes after the map and its bundles are let go, so that what only they used can be freed as
    // well.
    ZorvaEngine::Resources::UnloadUnusedAssets();
    Tarvik::GC::Collect();
}

void ChapterMapController::ResetSelection()
{
    Tarvik::Ref<LevelSelectionController>(levelSelection)->Clear();
    Tarvik::Ref<PlayerMarkerController>(markerController)->DestroyMarker();
}

// Applies the same rule as ShowChapter but without holding a fresh unlock back: with level 5 newly
// unlocked, ShowChapter set 3, this sets 4 and the reveal routine starts. The two calculations
// have to change together.
void ChapterMapController::RefreshMapProgress()
{
    const int32_t unlocked = Tarvik::Ref<PlayerProfile>(profile)->get_LastLevelUnlocked();
    Tarvik::Ref<ChapterMapView> map(currentMapView);
    if (map->get_ChapterNumber() < LevelIds::ChapterOf(unlocked))
        map->SetProgress(map->get_LastLevelNumber());
    else
        map->SetProgress(LevelIds::LevelOf(unlocked) - 1);
    if (get_HasFreshUnlock())
        map->StartCoroutine(static_cast<Tarvik::IEnumerator*>(map->CreateRevealRoutine()));
}

// True when the unlocked level is exactly one past the level last shown: 12 against 11 is fresh,
// 12 against 12 or 13 against 11 is not. ChangeChapter can suppress it through shownIsPrevious.
bool ChapterMapController::get_HasFreshUnlock()
{
    Tarvik::Ref<LevelProgressStore> store(progressStore);
    return store->get_MaxUnlockedLevel() - store->get_ShownLevel() == 1 && !store->shownIsPrevious;
}

void ChapterMapController::AnimateStarsGain(StarsChange* change)
{
    // Buttons are matched by level number alone, without the chapter, so the change must belong to
    // the chapter on screen. Without a matching button nothing happens.
    const int32_t number = LevelIds::LevelOf(Tarvik::Ref<StarsChange>(change)->levelId);
    Tarvik::Ref<ChapterMapView> map(currentMapView);
    for (LevelButton* button : *Tarvik::Ref<Tarvik::List<LevelButton*>>(map->get_LevelButtons()))
        if (button != nullptr && button->levelNumber == number)
        {
            // The final count is set at once and the routine then plays the way from the old stars
            // to the new.
            button->set_Stars(change->newStars);
            button->StartCoroutine(static_cast<Tarvik::IEnumerator*>(
                button->CreateStarsRoutine(change->oldStars, change->newStars, true)));
            return;
        }
}

void ChapterMapController::OnAvatarSelected(ProfileEditRequest* request)
{
    ApplyAvatar(Tarvik::Ref<ProfileEditRequest>(request)->AvatarId);
}

void ChapterMapController::ApplyAvatar(int32_t id)
{
    // A negative id means no avatar to apply, and the marker keeps its picture. An id of 0 or more
    // must be in the catalogue, or the search below ends in an exception.
    if (id < 0)
        return;
    for (AvatarEntry* entry :
         *Tarvik::Ref<Tarvik::List<AvatarEntry*>>(Tarvik::Ref<AvatarCatalogue>(avatarCatalogue)->Entries))
        if (entry != nullptr && entry->Id == id)
        {
            Tarvik::Ref<PlayerMarkerController>(markerController)->SetMarkerPicture(entry->Sprite);
            return;
        }
    Tarvik::Throw<Tarvik::KeyNotFoundException>(Text("No avatar " + std::to_string(id) + " in the catalogue"));
}

void ChapterMapController::ApplySavedAvatar()
{
    ApplyAvatar(Tarvik::Ref<PlayerProfile>(profile)->get_AvatarId());
}

void ChapterMapController::PlayPendingMarkerMove()
{
    Tarvik::Ref<PlayerMarkerController>(markerController)->PlayPendingMove();
}

// True means the content has no entry for the chapter and the player has been told, so the caller
// should add no message of its own.
bool ChapterMapController::TryReportChapterUnavailable(int32_t chapter)
{
    if (ContentCache::HasChapterEntry(chapter))
        return false;
    ShowMessage(Zorva::Kits::LocalizationTable::Text(kUnavailableKey));
    return true;
}

// Writes into the request already in the scroll view, keeping its level, and so changes the very
// object a caller passed to OpenChapterWithFocus. A focus must have been set by an earlier show.
void ChapterMapController::FocusChest(int32_t chestId)
{
    Tarvik::Ref<MapScrollPositioner> scroll(scrollView);
    Tarvik::Ref<MapFocusRequest>(scroll->focus)->chestId = chestId;
    scroll->Refresh();
}

ZorvaEngine::Camera* ChapterMapController::get_ScrollOverlay()
{
    return Tarvik::Ref<MapScrollPositioner>(scrollView)->overlay;
}

// This and the two forwards below pass on what a map announces to the service that keeps it, so
// the map needs no knowledge of those services.
void ChapterMapController::ForwardChestView(MapChestView* view)
{
    Tarvik::Ref<MapChestTracker>(chestTracker)->RegisterView(view);
}

void ChapterMapController::ForwardAnchor(MapAnchorPoint* anchor)
{
    Tarvik::Ref<MapAnchorRegistry>(anchorRegistry)->Register(anchor);
}

void ChapterMapController::ForwardLevelButton(LevelButton* button)
{
    Tarvik::Ref<LevelSelectionController>(levelSelection)->RegisterLevelButton(button);
}
} // namespace Game

// The script name differs from the C++ class name, so a lookup by name must use ChapterLinkAction.
TARVIK_REGISTER(Game::LinkAction, Game::kGameImage, "Game", "ChapterLinkAction")
{
    r.Method("Open", &Game::LinkAction::Open);
    r.Method("Skip", &Game::LinkAction::Skip);
}

TARVIK_REGISTER(Game::IChapterDownloader, Game::kGameImage, "Game", "IChapterDownloader")
{
    r.Method("DownloadRange", &Game::IChapterDownloader::DownloadRange);
}

TARVIK_REGISTER(Game::MapFocusRequest, Game::kGameImage, "Game", "MapFocusRequest")
{
    using Game::MapFocusRequest;
    r.Constructor<>();
    r.Field("preferLevel", &MapFocusRequest::preferLevel);
    r.Field("levelId", &MapFocusRequest::levelId);
    r.Field("chestId", &MapFocusRequest::chestId);
}

TARVIK_REGISTER(Game::MapReady, Game::kGameImage, "Game", "MapReady") { r.Constructor<>(); }

TARVIK_REGISTER(Game::ChapterMapController, Game::kGameImage, "Game", "ChapterMapController")
{
    using Game::ChapterMapController;
    r.Constructor<>();
    // The attribute marks Construct as the injection method; it also creates the handlers, so it
    // has to run before Initialize.
    r.Method("Construct", &ChapterMapController::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("currentMapView", &ChapterMapController::currentMapView);
    r.Field("avatarCatalogue", &ChapterMapController::avatarCatalogue);
    r.Field("chestTracker", &ChapterMapController::chestTracker);
    r.Field("anchorRegistry", &ChapterMapController::anchorRegistry);
    r.Field("levelSelection", &ChapterMapController::levelSelection);
    r.Field("profile", &ChapterMapController::profile);
    r.Field("markerController", &ChapterMapController::markerController);
    // These two are injected as fields and are not parameters of Construct. The code copes with
    // either being null: no comic pages are set, or a download counts as failed.
    Zorva::Kits::InjectField(r, "comicsService", &ChapterMapController::comicsService);
    Zorva::Kits::InjectField(r, "contentCache", &ChapterMapController::contentCache);
    r.Field("messageBus", &ChapterMapController::messageBus);
    r.Field("progressStore", &ChapterMapController::progressStore);
    r.Field("windows", &ChapterMapController::windows);
    r.Field("scrollView", &ChapterMapController::scrollView);
    r.Field("busy", &ChapterMapController::busy);
    r.Field("downloadPopup", &ChapterMapController::downloadPopup);
    r.Field("ChapterSwitched", &ChapterMapController::ChapterSwitched);
    r.Method("Initialize", &ChapterMapController::Initialize);
    r.Method("Shutdown", &ChapterMapController::Shutdown);
    r.Method("AttachScrollView", &ChapterMapController::AttachScrollView);
    r.Method("ShowChapter", &ChapterMapController::ShowChapter);
    r.Method("OpenChapter", &ChapterMapController::OpenChapter);
    r.Method("ChangeChapter", &ChapterMapController::ChangeChapter);
    r.Method("RefreshMapProgress", &ChapterMapController::RefreshMapProgress);
    r.Method("AnimateStarsGain", &ChapterMapController::AnimateStarsGain);
    r.Method("OnAvatarSelected", &ChapterMapController::OnAvatarSelected);
    r.Method("ApplyAvatar", &ChapterMapController::ApplyAvatar);
    r.Method("ApplySavedAvatar", &ChapterMapController::ApplySavedAvatar);
    r.Method("PlayPendingMarkerMove", &ChapterMapController::PlayPendingMarkerMove);
    r.Method("ForwardChestView", &ChapterMapController::ForwardChestView);
    r.Method("ForwardAnchor", &ChapterMapController::ForwardAnchor);
    r.Method("ForwardLevelButton", &ChapterMapController::ForwardLevelButton);
}
