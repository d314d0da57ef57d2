/*
 * Turns a chapter range into options for the injected content updater, waits for its answer in the
 * coroutine Download and folds that answer into one number through ResultOf; the updater has to be
 * set before DownloadRange is called.
 */
#include "game/boot/content/ChapterDownloader.h"

#include "game/boot/content/ContentUpdater.h"
#include "game/ui/windows/ChapterRange.h"
#include "game/ui/windows/ContentOptions.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Registration.h"

namespace Game
{
Tarvik::TaskOf<int32_t>* ChapterDownloader::DownloadRange(ChapterRange* range)
{
    return Download(range);
}

Tarvik::Async<int32_t> ChapterDownloader::Download(ChapterRange* range)
{
    Tarvik::Ref<ChapterRange> chapters(range);
    auto* options = Tarvik::New<ContentOptions>();
    options->set_firstChapter(chapters->get_First());
    options->set_lastChapter(chapters->get_Last());
    options->set_fromAppPackage(false);
    const ContentUpdateResult result = co_await Tarvik::Ref<ContentUpdater>(contentService)->UpdateAsync(options);
    co_return ResultOf(result);
}

int32_t ChapterDownloader::ResultOf(ContentUpdateResult result)
{
    // The status decides first, so an error left in a successful result is ignored.
    if (result.status == ContentUpdateStatus::Succeeded)
        return kNoResult;
    switch (result.error)
    {
    case ContentUpdateError::NoInternet:
    case ContentUpdateError::ApplicationTooOld:
    case ContentUpdateError::UpdateFailed:
        // The enum's own number is the result code, so renumbering these three errors changes what
        // the caller receives.
        return int32_t(result.error);
    default:
        // A failure with any other error lands here, also one that names no error.
        return kChapterFailed;
    }
}
} // namespace Game

TARVIK_REGISTER(Game::ChapterDownloader, Game::kGameImage, "Game", "ChapterDownloader")
{
    using Game::ChapterDownloader;
    r.Constructor<>();
    r.Implements<Game::IChapterDownloader>();
    r.Method("Construct", &ChapterDownloader::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("contentService", &ChapterDownloader::contentService);
    r.Method("DownloadRange", &ChapterDownloader::DownloadRange);
}
