#pragma once
// The video module's one manager: the registered VideoPlayers in registration order, the shared time source
// the players of the shared clock follow, and the application pause. Its two player-loop systems update the
// players ("PreUpdate/UpdateVideo") and copy their frames into target textures ("PostLateUpdate/UpdateVideo").

#include "Modules/Video/Public/Base/VideoPresentationClock.h"
#include "Runtime/Interfaces/IVideo.h"
#include "Runtime/Utilities/dynamic_array.h"

class VideoPlayer;

class VideoManager : public IVideo
{
public:
    static void Create();
    static void Destroy();

    void AddVideoPlayer(VideoPlayer* player);
    void RemoveVideoPlayer(VideoPlayer* player);
    void Update();
    void UpdateRenderTextures() override;
    void OnApplicationPause(bool paused);

    const dynamic_array<VideoPlayer*>& GetPlayers() const { return m_Players; }
    const VideoTimeRecord& GetSharedTime() const { return m_SharedTime; }
    VideoTimeRecord& GetSharedTime() { return m_SharedTime; }
    bool IsApplicationPaused() const { return m_ApplicationPaused; }

private:
    dynamic_array<VideoPlayer*> m_Players{kMemVideo};
    double m_LastRealTime = -1.0;
    VideoTimeRecord m_SharedTime;
    bool m_ApplicationPaused = false;
};

// Null before the VideoPlayer class starts and after it is cleaned up.
VideoManager* GetVideoManager();

// The module's hooks: the application pause, the two player-loop systems and the YUV conversion of the
// playbacks' outputs. Run at engine module start and shutdown.
void RegisterVideoHooks();
void UnregisterVideoHooks();
