#pragma once
// What the chapter map needs of the content downloads: the content of a range of chapters fetched and
// installed. The task's result: kNoResult when everything arrived, else the content cache's result code (1
// to 4: 2 asks for the link message, 4 means the chapter failed).

#include "Tarvik/ClassOf.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class ChapterRange;

class IChapterDownloader
{
    TARVIK_INTERFACE(IChapterDownloader)

public:
    static constexpr int32_t kNoResult = -1;

    virtual Tarvik::TaskOf<int32_t>* DownloadRange(ChapterRange* range) = 0;

protected:
    ~IChapterDownloader() = default;
};
} // namespace Game
