/*
 * Puts one lazily created playback manager behind free functions, and picks the media class for a
 * path or URL. The create functions build the manager on first use, while release, update and
 * shutdown read the pointer as it stands and do nothing when there is no manager. After shutdown
 * the next create call starts a fresh one. The pointer is plain and has no lock, so callers have
 * to keep these calls on one thread. The factory table is separate from the manager: it opens bare
 * media objects that the caller owns and gives back through its destroy entry.
 */
#include "Modules/Video/Public/Base/MediaComponent.h"

#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <string>

namespace
{
VideoPlaybackMgr* s_Manager = nullptr;

VideoPlaybackMgr& Manager()
{
    if (s_Manager == nullptr)
        s_Manager = ZORVA_NEW(VideoPlaybackMgr, kMemVideo)();
    return *s_Manager;
}

// Yields an open media or null, so a caller has no half-open state to handle. Type 0 passes the
// test here, but CreateVideoClipMedia has no class for it and the result is still null; type 4
// gets a decoder.
VideoClipMedia* OpenMedia(int32_t type, const char* path, uint64_t offset, uint64_t size, char mode,
                          const MediaAttributes* desired)
{
    if (type != 0 && type != 4)
        return nullptr;
    VideoClipMedia* media = CreateVideoClipMedia(type);
    if (media != nullptr && !media->Open(path, offset, size, mode, desired))
    {
        // The caller gets null and could not free the media itself.
        DestroyVideoClipMedia(media);
        return nullptr;
    }
    return media;
}

// The entries without a range pass 0 for both offset and size; reading and writing differ just in
// the mode letter.
const MediaFactoryTable s_Factories = {
    [](int32_t type, const char* path, const MediaAttributes* desired) { return OpenMedia(type, path, 0, 0, 'r', desired); },
    [](int32_t type, const char* path, const MediaAttributes* desired) { return OpenMedia(type, path, 0, 0, 'w', desired); },
    [](int32_t type, const char* path, uint64_t offset, uint64_t size, const MediaAttributes* desired)
    { return OpenMedia(type, path, offset, size, 'r', desired); },
    [](int32_t type, const char* path, uint64_t offset, uint64_t size, const MediaAttributes* desired)
    { return OpenMedia(type, path, offset, size, 'w', desired); },
    &DestroyVideoClipMedia,
};
} // namespace

// The extension decides first, then the kind of address. "movies/clip.webm?t=5" is cut to
// "clip.webm?t=5", then to "webm?t=5", then to "webm", which gives 4. A name without a dot has an
// empty extension and matches no entry.
int32_t ChooseMediaType(const char* url)
{
    if (url == nullptr)
        return 7;
    // Directories are cut off first, so that a dot in a folder name is not taken for the start of
    // an extension.
    const char* name = std::strrchr(url, '/');
    name = name != nullptr ? name + 1 : url;
    const char* dot = std::strrchr(name, '.');
    std::string extension = dot != nullptr ? std::string(dot + 1) : std::string();
    const size_t query = extension.find('?');
    if (query != std::string::npos)
        extension.resize(query);
    struct Entry
    {
        const char* extension;
        int32_t type;
    };
    static const Entry kTypes[] = {{"mov", 0}, {"dv", 0},  {"mp4", 0},  {"m4v", 0},      {"mpg", 0},
                                   {"mpeg", 0}, {"ogv", 3}, {"vp8", 4}, {"webm", 4}, {"resource", 4}};
    for (const Entry& entry : kTypes)
        if (StrICmp(extension.c_str(), entry.extension) == 0)
            return entry.type;
    // The test binds before the question mark: a URL that is not a file URL gives 0, while a plain
    // path or a file URL gives 7.
    return IsURL(url) && StrNICmp(url, "file://", 7) != 0 ? 0 : 7;
}

// A URL has no second path, data range or split alpha, so it stands for both paths and the range
// is 0, 0.
VideoPlayback* CreateVideoPlaybackFromURL(const char* url, bool textureOutput, void* errorCallback, JobFunc readyJob,
                                          VideoClipPlayback::ReachedEndCallback reachedEnd, void* userData,
                                          bool selfUpdated)
{
    return Manager().CreatePlayback(url, url, 0, 0, ChooseMediaType(url), textureOutput, false, errorCallback,
                                    readyJob, reachedEnd, userData, selfUpdated);
}

VideoPlayback* CreateVideoPlaybackFromClip(const char* path, const char* secondPath, uint64_t dataOffset,
                                           uint64_t dataSize, int32_t type, bool textureOutput, bool splitAlpha,
                                           void* errorCallback, JobFunc readyJob,
                                           VideoClipPlayback::ReachedEndCallback reachedEnd, void* userData,
                                           bool selfUpdated)
{
    return Manager().CreatePlayback(path, secondPath, dataOffset, dataSize, type, textureOutput, splitAlpha,
                                    errorCallback, readyJob, reachedEnd, userData, selfUpdated);
}

void ReleaseVideoPlayback(VideoPlayback* playback)
{
    // Reads the pointer and not Manager(), so a release after shutdown does not build a new
    // manager.
    if (playback != nullptr && s_Manager != nullptr)
        s_Manager->ReleasePlayback(playback);
}

void PreUpdateVideoPlaybacks()
{
    if (s_Manager != nullptr)
        s_Manager->PreUpdate();
}

void PostUpdateVideoPlaybacks()
{
    if (s_Manager != nullptr)
        s_Manager->PostUpdate();
}

void ShutdownVideoPlaybacks()
{
    if (s_Manager != nullptr)
        ZORVA_DELETE(s_Manager, kMemVideo);
    // Cleared so that Manager() builds anew and the null tests above hold after shutdown.
    s_Manager = nullptr;
}

VideoPlaybackMgr* GetVideoPlaybackMgr()
{
    return s_Manager;
}

const MediaFactoryTable& GetMediaFactoryTable()
{
    return s_Factories;
}
