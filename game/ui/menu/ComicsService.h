#pragma once
// The comics of the current chapter: each page is bound to one level number, and reaching that level shows
// the page once in the comics window (window 27). Opening the window hands the caller a lock counter that is
// released when the window is hidden. The window is fetched and listened to on the first page list, and the
// subscription stays for the service's life.

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class ComicPage;
class ComicsWindow;
class ComicsWindowArgs;
class KeyedObjectMap;
class LockCounter;
class PlayerProfile;
class PopupService;

// A chapter's comic: its page prefabs in order.
class ChapterComicsData final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(ChapterComicsData, ZorvaEngine::ScriptableObject)

public:
    ChapterComicsData();

    Tarvik::List<ComicPage*>* get_Pages() { return pages; }
    // The chapter's comic from its downloaded content; FileNotFoundException when the chapter's bundle is
    // missing or holds no comic.
    static ChapterComicsData* Load(int32_t chapter);

    Tarvik::List<ComicPage*>* pages = nullptr;
};

class ComicsService final : public Tarvik::Object
{
    TARVIK_CLASS(ComicsService, Tarvik::Object)

public:
    ComicsService() : ComicsService(nullptr, nullptr) {}
    ComicsService(KeyedObjectMap* windows, PlayerProfile* profile);
    // The container's construction with the game's window registry.
    void Construct(PopupService* windowMap, PlayerProfile* playerProfile);

    void add_ComicsClosed(Tarvik::Action<>* h) { Tarvik::AddHandler(ComicsClosed, h); }
    void remove_ComicsClosed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ComicsClosed, h); }
    void add_PagesChanged(Tarvik::Action<>* h) { Tarvik::AddHandler(PagesChanged, h); }
    void remove_PagesChanged(Tarvik::Action<>* h) { Tarvik::RemoveHandler(PagesChanged, h); }

    // Keeps the list and raises PagesChanged; the first call also fetches window 27 (KeyNotFoundException when
    // none is registered) and listens to its hiding.
    void SetPages(Tarvik::List<ComicPage*>* list);
    Tarvik::List<ComicPage*>* get_Pages() { return pages; }
    // The first page belongs to a level below the player's current one.
    bool HasPendingPage();
    Tarvik::List<ComicPage*>* SeenPages();
    ComicPage* FindPage(int32_t id);
    bool IsSeen(int32_t id);
    // The page of the level, played for the first time; a counter already done when there is no page or it
    // was seen.
    LockCounter* ShowComics(int32_t id);
    // Makes a counter only when none was handed out before: a later direct opening reuses the last one.
    void OpenWindow(ComicsWindowArgs* args);
    void OnWindowClosed();

    Tarvik::Action<>* ComicsClosed = nullptr;
    Tarvik::Action<>* PagesChanged = nullptr;
    Tarvik::List<ComicPage*>* pages = nullptr;
    KeyedObjectMap* windows = nullptr;
    PlayerProfile* profile = nullptr;
    ComicsWindow* comicsWindow = nullptr;
    LockCounter* lock = nullptr;
    bool subscribed = false;
};
} // namespace Game
