#pragma once
// The chapter map's downloads: a range of chapters brought up to date by the content updater (the
// application's copy first, then the server's), its outcome as the map's result code.

#include "game/boot/content/ContentUpdateResult.h"
#include "game/boot/content/IChapterDownloader.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class ContentUpdater;

class ChapterDownloader final : public Tarvik::Object, public IChapterDownloader
{
    TARVIK_CLASS(ChapterDownloader, Tarvik::Object)

public:
    // A chapter whose content came but does not load counts as failed.
    static constexpr int32_t kChapterFailed = 4;

    ChapterDownloader() = default;
    void Construct(ContentUpdater* updater) { contentService = updater; }

    Tarvik::TaskOf<int32_t>* DownloadRange(ChapterRange* range) override;
    Tarvik::Async<int32_t> Download(ChapterRange* range);
    // kNoResult for a success, else the error's code (1 no connection, 2 the application is too old, 3 the
    // update failed, 4 the chapter failed).
    static int32_t ResultOf(ContentUpdateResult result);

    ContentUpdater* contentService = nullptr;
};
} // namespace Game
