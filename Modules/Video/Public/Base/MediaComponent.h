#pragma once
// The playback manager's front for the VideoPlayer and the VideoManager, and the media type of a URL.

#include "Modules/Video/Public/Base/VideoClipPlayback.h"

class MediaAttributes;
class VideoPlaybackMgr;

// 0 platform formats and remote URLs of other extensions, 3 Ogg Theora, 4 WebM/VP8, 7 undetermined.
int32_t ChooseMediaType(const char* url);

// Texture output: frames are converted on the GPU (YUV planes, or a platform player).
VideoPlayback* CreateVideoPlaybackFromURL(const char* url, bool textureOutput, void* errorCallback, JobFunc readyJob,
                                          VideoClipPlayback::ReachedEndCallback reachedEnd, void* userData,
                                          bool selfUpdated);
VideoPlayback* CreateVideoPlaybackFromClip(const char* path, const char* secondPath, uint64_t dataOffset,
                                           uint64_t dataSize, int32_t type, bool textureOutput, bool splitAlpha,
                                           void* errorCallback, JobFunc readyJob,
                                           VideoClipPlayback::ReachedEndCallback reachedEnd, void* userData,
                                           bool selfUpdated);
void ReleaseVideoPlayback(VideoPlayback* playback);
void PreUpdateVideoPlaybacks();
void PostUpdateVideoPlaybacks();
void ShutdownVideoPlaybacks();
// The manager, or null before the first playback and after shutdown.
VideoPlaybackMgr* GetVideoPlaybackMgr();

// The media of a type opened by path for reading or writing, or none; a media that fails to open is destroyed.
struct MediaFactoryTable
{
    VideoClipMedia* (*createForReading)(int32_t type, const char* path, const MediaAttributes* desired);
    VideoClipMedia* (*createForWriting)(int32_t type, const char* path, const MediaAttributes* desired);
    VideoClipMedia* (*createForReadingRange)(int32_t type, const char* path, uint64_t offset, uint64_t size,
                                             const MediaAttributes* desired);
    VideoClipMedia* (*createForWritingRange)(int32_t type, const char* path, uint64_t offset, uint64_t size,
                                             const MediaAttributes* desired);
    void (*destroy)(VideoClipMedia* media);
};
const MediaFactoryTable& GetMediaFactoryTable();
