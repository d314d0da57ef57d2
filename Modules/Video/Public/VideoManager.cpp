/*
 * Owns the single manager and connects it to the engine: the module start event installs an
 * application-pause callback, two player-loop systems and a YUV conversion function, and the stop
 * event takes them out again. Control arrives through file-local hooks that forward to the manager
 * while it exists. Early in the loop the manager advances the shared time and updates its players,
 * and later it has them refresh their target textures. Hooks and manager have separate lifetimes,
 * so either may exist without the other.
 */
#include "Modules/Video/Public/VideoManager.h"

#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/VideoMediaOutput.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/VideoPlayer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Set only by Create() and cleared by Destroy(). The loop and pause hooks test it because they can
// be installed while no manager exists.
VideoManager* s_Manager = nullptr;
// Makes a repeated start or stop event harmless: the hooks are registered once and unregistered
// only if they were registered.
bool s_HooksRegistered = false;

void VideoPreUpdateHook()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void VideoPostLateUpdateHook()
{
    // Copying frames needs the graphics device inside an open frame, so the whole pass is skipped
    // otherwise. HasGfxDevice() has to be tested before GetGfxDevice() is used.
    if (s_Manager == nullptr || IsPlayerLoopRenderingEnabled() == 0 || !HasGfxDevice() ||
        !GetGfxDevice().IsInsideFrame())
        return;
    s_Manager->UpdateRenderTextures();
}

void OnApplicationPauseHook(bool paused)
{
    if (s_Manager != nullptr)
        s_Manager->OnApplicationPause(paused);
}

// The memory output's YUV planes into the player's output texture through the decode passes.
bool ConvertOutputPlanes(Texture* target, int32_t pass, Texture2D* y, Texture2D* u, Texture2D* v)
{
    // A null target or a texture that is not a RenderTexture gives null here, and the caller gets
    // false with nothing drawn.
    RenderTexture* output = dynamic_cast<RenderTexture*>(target);
    if (output == nullptr)
        return false;
    // The third plane decides the path: with v the three planes are converted separately, without
    // it y and u are the only inputs.
    return v != nullptr ? ConvertPlanes3(pass, y, u, v, output) : ConvertPlanes(pass, y, u, output);
}

void VideoModuleStart()
{
    if (!s_HooksRegistered)
        RegisterVideoHooks();
    s_HooksRegistered = true;
}

void VideoModuleStop()
{
    if (s_HooksRegistered)
        UnregisterVideoHooks();
    s_HooksRegistered = false;
}

void VideoModuleHook() {}
} // namespace

void VideoManager::Create()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW(VideoManager, kMemVideo)();
    SetIVideo(s_Manager);
    // Destroy() leaves this callback registered, so a later Create() has to check before
    // registering it again.
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    if (!callbacks.cleanupEngineGraphics.IsRegistered(&ReleaseVideoDecodeMaterials))
        callbacks.cleanupEngineGraphics.Register(&ReleaseVideoDecodeMaterials);
}

// The interface pointer is cleared before the manager is deleted, so IVideo never refers to a
// destroyed object. The playback shutdown runs even when there was no manager.
void VideoManager::Destroy()
{
    if (s_Manager != nullptr)
    {
        SetIVideo(nullptr);
        ZORVA_DELETE(s_Manager, kMemVideo);
    }
    s_Manager = nullptr;
    ShutdownVideoPlaybacks();
}

VideoManager* GetVideoManager()
{
    return s_Manager;
}

void VideoManager::AddVideoPlayer(VideoPlayer* player)
{
    // Null and already registered players get the same warning and change nothing, so each player
    // is in the list at most once and is updated once per pass.
    if (player == nullptr || std::find(m_Players.begin(), m_Players.end(), player) != m_Players.end())
    {
        WarningString("VideoManager::AddVideoPlayer() : Invalid VideoPlayer");
        return;
    }
    // A player that joins while the application is paused starts with this condition false, so its
    // Play() holds back until the resume sets it.
    player->SetPlayCondition(kVideoPlayAppActive, !m_ApplicationPaused);
    m_Players.push_back(player);
}

void VideoManager::RemoveVideoPlayer(VideoPlayer* player)
{
    auto found = std::find(m_Players.begin(), m_Players.end(), player);
    if (found != m_Players.end())
        m_Players.erase(found);
}

void VideoManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
    // The negative start value marks the first update, which yields a delta of 0 instead of the
    // whole time since startup. With a first call at 12.0 s and a second at 12.5 s, the deltas are
    // 0 and 0.5.
    if (m_LastRealTime < 0.0)
        m_LastRealTime = now;
    const double delta = now - m_LastRealTime;
    m_LastRealTime = now;
    m_SharedTime.Advance(delta);
    PreUpdateVideoPlaybacks();
    // A copy: a player's events may stop or add players.
    const dynamic_array<VideoPlayer*> players(m_Players);
    // Each pointer is looked up in the live list before use, so a player removed by an earlier
    // player's event is not touched. One added during the loop waits for the next update.
    for (VideoPlayer* player : players)
        if (std::find(m_Players.begin(), m_Players.end(), player) != m_Players.end())
            player->Update();
    PostUpdateVideoPlaybacks();
}

void VideoManager::UpdateRenderTextures()
{
    for (VideoPlayer* player : m_Players)
        player->UpdateRenderTexture();
}

void VideoManager::OnApplicationPause(bool paused)
{
    const dynamic_array<VideoPlayer*> players(m_Players);
    for (VideoPlayer* player : players)
    {
        // Resuming sets only the application condition. A player that was never asked to play, or
        // has reached its end, stays paused because its requested condition is still false.
        if (paused)
            player->PauseForApplication();
        else
            player->Play(kVideoPlayAppActive);
    }
    m_ApplicationPaused = paused;
}

void RegisterVideoHooks()
{
    GetModuleCallbackRecord().playerPaused.Register(&OnApplicationPauseHook);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    // Each system slot holds one function, so these assignments replace whatever was there, and
    // unregistering writes null back.
    loop.systems[kPlayerLoop_PreUpdate_UpdateVideo] = &VideoPreUpdateHook;
    loop.systems[kPlayerLoop_PostLateUpdate_UpdateVideo] = &VideoPostLateUpdateHook;
    SetVideoYUVConversion(&ConvertOutputPlanes);
}

void UnregisterVideoHooks()
{
    GetModuleCallbackRecord().playerPaused.Unregister(&OnApplicationPauseHook);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_PreUpdate_UpdateVideo] = nullptr;
    loop.systems[kPlayerLoop_PostLateUpdate_UpdateVideo] = nullptr;
    SetVideoYUVConversion(nullptr);
}

void RegisterVideoModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.moduleHook.Register(&VideoModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&VideoModuleStart, nullptr, nullptr);
    events.moduleCleanup.Register(&VideoModuleStop, nullptr, nullptr);
}
