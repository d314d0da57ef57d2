/*
 * Loads the comic pages of a chapter and runs the window that shows them. SetPages supplies the
 * list and on its first call also fetches the window, so it has to come before anything is opened.
 * ShowComics hands its caller a lock that stays held while the window is open; OnWindowClosed
 * releases it and raises ComicsClosed. Which pages count as seen is read from the player profile
 * and not changed here.
 */
#include "game/ui/menu/ComicsService.h"

#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/menu/ComicPage.h"
#include "game/ui/menu/ComicsWindow.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace Game
{
ChapterComicsData::ChapterComicsData() : pages(Tarvik::New<Tarvik::List<ComicPage*>>()) {}

// Never returns null: a missing file, a failed load and an asset of another type all end in the
// same FileNotFoundException, so callers have to handle that instead of testing the result.
ChapterComicsData* ChapterComicsData::Load(int32_t chapter)
{
    // The comic is the asset of the chapter's kind-6 bundle, named as the bundle's file.
    Tarvik::String* name = Tarvik::String::New(ContentNames::kChapterExtrasPrefix + std::to_string(chapter));
    Tarvik::String* path = ContentPaths::PackagePath(chapter, name, ContentKind::ChapterExtras, false);
    ChapterComicsData* data = nullptr;
    if (Tarvik::File::Exists(path))
        data = Tarvik::As<ChapterComicsData>(
            ContentCache::LoadNamedChapterAsset(Tarvik::String::New(ContentNames::kChapterExtrasPrefix), chapter, path,
                                                Tarvik::TypeOf<ChapterComicsData>()));
    // Covers each way to have no data: the pointer is still null when the file does not exist, and
    // As gives null for an asset of another type.
    if (!ZorvaEngine::Object::op_Implicit(data))
        Tarvik::Throw<Tarvik::FileNotFoundException>(
            Tarvik::String::New("No comics for chapter " + std::to_string(chapter)));
    return data;
}

ComicsService::ComicsService(KeyedObjectMap* windowMap, PlayerProfile* playerProfile)
    : pages(Tarvik::New<Tarvik::List<ComicPage*>>()), windows(windowMap), profile(playerProfile)
{
}

void ComicsService::Construct(PopupService* windowMap, PlayerProfile* playerProfile)
{
    windows = windowMap;
    profile = playerProfile;
}

void ComicsService::SetPages(Tarvik::List<ComicPage*>* list)
{
    pages = list;
    // Raised after the list is replaced, so handlers already read the new pages. On the first call
    // the window is not fetched yet, so a handler must not open it from here.
    if (PagesChanged != nullptr)
        PagesChanged->Invoke();
    // Fetching and subscribing happen once per service. A second subscription would run
    // OnWindowClosed twice for one closing and release the lock twice.
    if (comicsWindow != nullptr)
        return;
    comicsWindow = Tarvik::Cast<ComicsWindow>(Tarvik::Ref<KeyedObjectMap>(windows)->GetObject(ComicsWindow::kId));
    Tarvik::Ref<ComicsWindow>(comicsWindow)->add_Hidden(Tarvik::Action<>::Create(this, &ComicsService::OnWindowClosed));
    subscribed = true;
}

// Looks at the first page only and does not ask whether it was seen. The comparison is strict: a
// first page with id 4 is pending at level 5 but not at level 4. The count is tested first, so an
// empty list gives false without being indexed.
bool ComicsService::HasPendingPage()
{
    Tarvik::Ref<Tarvik::List<ComicPage*>> list(pages);
    return list->Count() > 0 &&
           Tarvik::Ref<ComicPage>((*list)[0])->get_Id() < Tarvik::Ref<PlayerProfile>(profile)->get_CurrentLevel();
}

// Builds a new list on each call, in the order of pages, so a caller can change the result without
// touching the service's own list.
Tarvik::List<ComicPage*>* ComicsService::SeenPages()
{
    auto* seen = Tarvik::New<Tarvik::List<ComicPage*>>();
    for (ComicPage* page : *Tarvik::Ref<Tarvik::List<ComicPage*>>(pages))
        if (IsSeen(Tarvik::Ref<ComicPage>(page)->get_Id()))
            seen->Add(page);
    return seen;
}

// Returns the first match if several pages share an id, and null if none has it; ShowComics relies
// on that null.
ComicPage* ComicsService::FindPage(int32_t id)
{
    for (ComicPage* page : *Tarvik::Ref<Tarvik::List<ComicPage*>>(pages))
        if (Tarvik::Ref<ComicPage>(page)->get_Id() == id)
            return page;
    return nullptr;
}

bool ComicsService::IsSeen(int32_t id)
{
    return Tarvik::Ref<Tarvik::List<int32_t>>(Tarvik::Ref<PlayerProfile>(profile)->get_SeenComics())->Contains(id);
}

// The returned lock is never null and tells the caller when to go on. It comes back already
// released when there is nothing to show, because the id is unknown or was seen; otherwise it is
// held until the window closes.
LockCounter* ComicsService::ShowComics(int32_t id)
{
    // Made anew on each call and stored before OpenWindow runs, which then finds it set and keeps
    // it. That way the caller's lock is the one OnWindowClosed releases.
    lock = Tarvik::New<LockCounter>()->Acquire();
    ComicPage* page = FindPage(id);
    if (page == nullptr || IsSeen(id))
    {
        lock->Release();
        return lock;
    }
    auto* args = Tarvik::New<ComicsWindowArgs>();
    args->firstTime = true;
    args->pages->Add(page);
    OpenWindow(args);
    return lock;
}

void ComicsService::OpenWindow(ComicsWindowArgs* args)
{
    // Covers a direct call before ShowComics has stored a lock, so that closing the window has one
    // to release.
    if (lock == nullptr)
        lock = Tarvik::New<LockCounter>()->Acquire();
    Tarvik::Ref<ComicsWindow>(comicsWindow)->Show(args);
}

void ComicsService::OnWindowClosed()
{
    // The lock is released before ComicsClosed is raised, so handlers of that event already find
    // it free.
    if (lock != nullptr)
        lock->Release();
    if (ComicsClosed != nullptr)
        ComicsClosed->Invoke();
}
} // namespace Game

TARVIK_REGISTER(Game::ChapterComicsData, Game::kGameImage, "Game", "ChapterComicsData")
{
    using Game::ChapterComicsData;
    r.Constructor<>();
    r.Field("pages", &ChapterComicsData::pages);
    r.Method("get_Pages", &ChapterComicsData::get_Pages);
    r.Method("Load", &ChapterComicsData::Load);
}

TARVIK_REGISTER(Game::ComicsService, Game::kGameImage, "Game", "ComicsService")
{
    using Game::ComicsService;
    r.Constructor<>();
    // Marked for injection: an instance made by the parameterless constructor gets its windows and
    // profile through Construct, which has to run before SetPages looks up the window or a page is
    // checked against the profile.
    r.Method("Construct", &ComicsService::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("ComicsClosed", &ComicsService::ComicsClosed);
    r.Field("PagesChanged", &ComicsService::PagesChanged);
    r.Field("pages", &ComicsService::pages);
    r.Field("windows", &ComicsService::windows);
    r.Field("profile", &ComicsService::profile);
    r.Field("comicsWindow", &ComicsService::comicsWindow);
    r.Field("lock", &ComicsService::lock);
    r.Field("subscribed", &ComicsService::subscribed);
    r.Method("SetPages", &ComicsService::SetPages);
    r.Method("HasPendingPage", &ComicsService::HasPendingPage);
    r.Method("SeenPages", &ComicsService::SeenPages);
    r.Method("FindPage", &ComicsService::FindPage);
    r.Method("IsSeen", &ComicsService::IsSeen);
    r.Method("ShowComics", &ComicsService::ShowComics);
    r.Method("OpenWindow", &ComicsService::OpenWindow);
    r.Method("OnWindowClosed", &ComicsService::OnWindowClosed);
    r.Method("add_ComicsClosed", &ComicsService::add_ComicsClosed);
    r.Method("remove_ComicsClosed", &ComicsService::remove_ComicsClosed);
    r.Method("add_PagesChanged", &ComicsService::add_PagesChanged);
    r.Method("remove_PagesChanged", &ComicsService::remove_PagesChanged);
}
