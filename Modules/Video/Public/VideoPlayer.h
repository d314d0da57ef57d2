#pragma once
// The scene component that plays a video (persistent type 328): its serialized settings choose the clip or URL,
// where frames go (a camera plane, a render texture, a renderer's texture property or only the output texture)
// and where the audio tracks play. It drives one playback of the playback manager, presents the playback's
// frames into its output texture, and queues its events for the script side, which receives them in order at
// the end of the player's update. Main thread only.

#include "Modules/Video/Public/Base/VideoPresentationClock.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AudioSource;
class Camera;
class Renderer;
class RenderTexture;
class VideoClip;
class VideoPlayback;
namespace UI
{
struct CanvasBuffers;
}

enum VideoRenderMode : int32_t
{
    kVideoRenderFarPlane = 0,
    kVideoRenderNearPlane = 1,
    kVideoRenderTargetTexture = 2,
    kVideoRenderMaterialProperty = 3,
    kVideoRenderOutputOnly = 4,
    // The constructor's value: frames reach the output texture only; also what removes every target.
    kVideoRenderNone = 5,
};

enum VideoAspectRatio : int32_t
{
    kVideoAspectNativeSize = 0,
    kVideoAspectFitHeight = 1,
    kVideoAspectFitWidth = 2,
    kVideoAspectFitWithin = 3,
    kVideoAspectFitCovering = 4,
    kVideoAspectStretch = 5,
};

enum VideoAudioOutputMode : int32_t
{
    kVideoAudioNone = 0,
    kVideoAudioThroughAudioSource = 1,
    kVideoAudioDirect = 2,
    kVideoAudioProviderOnly = 3,
};

enum VideoSource : int32_t
{
    kVideoSourceClip = 0,
    kVideoSourceUrl = 1,
};

enum VideoTimeReference : int32_t
{
    kVideoTimePlaybackClock = 0,
    kVideoTimeSharedClock = 1,
    kVideoTimePlayerClock = 2,
};

enum Video3DLayout : int32_t
{
    kVideo3DSingleView = 0,
    kVideo3DLeftRight = 1,
    kVideo3DTopBottom = 2,
};

enum VideoPlayCondition : int32_t
{
    kVideoPlayHost = 0,
    kVideoPlayAppActive = 1,
    kVideoPlayRequested = 2,
};

// The script events, in the order of the script class's entry points.
enum VideoEventKind : int32_t
{
    kVideoEventStarted,
    kVideoEventPrepareCompleted,
    kVideoEventErrorReceived,
    kVideoEventFrameReady,
    kVideoEventFrameDropped,
    kVideoEventLoopPointReached,
    kVideoEventSeekCompleted,
    kVideoEventClockResyncOccurred,
};

// A queued event. The script call is made at dispatch: queued script objects would sit in memory the
// collector does not scan.
struct VideoEvent
{
    VideoEventKind kind;
    core::string message;
    int64_t frame = 0;
    double time = 0.0;
};

// The most audio tracks a player without a clip controls.
constexpr int32_t kVideoMaxControlledAudioTracks = 64;

// The grid (columns x rows) of the cube-map layout for a frame of that width-to-height ratio.
void ChooseVideoCubeGrid(float ratio, int32_t& columns, int32_t& rows);

class VideoPlayer : public Behaviour
{
    ZORVA_DECLARE_OBJECT(VideoPlayer, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    VideoPlayer(MemLabelId label, ObjectCreationMode mode);
    ~VideoPlayer() override;
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    void Prepare();
    void Play(int32_t condition = kVideoPlayRequested);
    void Stop();
    void SeekToTime(double time);
    void SeekToFrame(int64_t frame);
    double GetTime() const;
    float GetFrameRate() const;
    uint64_t GetFrameCount() const;
    // The per-frame work of "PreUpdate/UpdateVideo".
    void Update() override;
    // The copy into the target texture of "PostLateUpdate/UpdateVideo".
    void UpdateRenderTexture();
    // Application pause: the condition, the playback, the waiting play and the pending seek.
    void PauseForApplication();
    void SetPlayCondition(int32_t condition, bool set) { m_PlayConditions[condition] = set; }
    bool GetPlayCondition(int32_t condition) const { return m_PlayConditions[condition]; }

    // Render targets.
    RenderTexture* GetDisplayTexture() const;
    RectT<float> FitVideoRect(const RectT<float>& target) const;
    // The fit of a width x height picture with that pixel aspect ratio into the target rectangle.
    static RectT<float> FitVideoRect(const RectT<float>& target, float width, float height, uint32_t aspectNumerator,
                                     uint32_t aspectDenominator, int32_t renderMode, int32_t aspectRatio);
    void BlitToTargetTexture(RectT<float> rect);
    void UpdateCameraHook(int32_t renderMode);
    void ApplyMaterialOverride(int32_t renderMode);
    void DrawCameraQuad(Camera& camera);
    // The depth of the camera quad for this camera and render mode.
    static float CameraQuadDepth(const Camera& camera, int32_t renderMode);

    VideoPlayback* GetPlayback() const { return m_Playback; }
    bool IsPrepared() const { return m_Prepared; }
    bool IsPreparing() const { return m_Preparing; }
    bool IsFirstFrameShown() const { return m_FirstFrameShown; }
    bool GetPlayAfterPrepare() const { return m_PlayAfterPrepare; }
    double GetPendingSeek() const { return m_PendingSeek; }
    RenderTexture* GetOutputTexture() const;
    bool IsOutputTheTargetTexture() const { return m_OutputIsTargetTexture; }
    InstanceID GetOverriddenRenderer() const { return m_OverrideRenderer; }
    int32_t GetOverriddenProperty() const { return m_OverrideProperty; }
    const UI::CanvasBuffers* GetQuadGeometry() const { return m_QuadGeometry; }
    const dynamic_array<VideoEvent>& GetQueuedEvents() const { return m_EventQueue; }
    const VideoTimeRecord& GetOwnTimeSource() const { return m_OwnTime; }
    core::string ErrorMessage(int32_t code) const;

    // Serialized settings.
    PPtr<VideoClip> m_VideoClip;
    float m_TargetCameraAlpha = 1.0f;
    int32_t m_TargetCamera3DLayout = kVideo3DSingleView;
    PPtr<Camera> m_TargetCamera;
    PPtr<RenderTexture> m_TargetTexture;
    int32_t m_TimeReference = kVideoTimePlaybackClock;
    PPtr<Renderer> m_TargetMaterialRenderer;
    int32_t m_TargetMaterialProperty = -1;
    int32_t m_RenderMode = kVideoRenderNone;
    int32_t m_AspectRatio = kVideoAspectFitWidth;
    int32_t m_DataSource = kVideoSourceClip;
    float m_PlaybackSpeed = 1.0f;
    int32_t m_AudioOutputMode = kVideoAudioNone;
    dynamic_array<PPtr<AudioSource>> m_TargetAudioSources{kMemVideo};
    dynamic_array<float> m_DirectAudioVolumes{kMemVideo};
    core::string m_Url;
    dynamic_array<bool> m_EnabledAudioTracks{kMemVideo};
    dynamic_array<bool> m_DirectAudioMutes{kMemVideo};
    uint16_t m_ControlledAudioTrackCount = 0;
    bool m_PlayOnAwake = true;
    bool m_SkipOnDrop = true;
    bool m_Looping = false;
    bool m_WaitForFirstFrame = true;
    bool m_FrameReadyEventEnabled = false;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend class VideoManager;
    static void OnError(void* player, const char* message);
    static void OnReachedEnd(void* player);
    static void OnFramesDropped(void* player, int64_t count);
    static void OnClockResync(void* player, double time);
    static void OnSeekCompleted(void* player);
    static void OnCameraRender(const void* player, Camera* camera, Camera* same);

    bool IsActiveAndEnabledHere() const;
    bool HasSource() const;
    VideoClip* ResolvedClip() const;
    void ReportError(int32_t code);
    void Queue(VideoEventKind kind);
    void QueueMessage(const core::string& message);
    void DispatchEvents();
    void OnPrepared();
    void OnLoopPointReached();
    void ApplySettingsToPlayback();
    void ApplyTimeReference();
    void ConfigureAudioTracks();
    void ApplyPendingSeek();
    void AcquireOutputTexture();
    void ReleaseOutputTexture();
    void ReleaseQuadGeometry();
    void DrawToCubemap(RenderTexture& target);

    VideoPlayback* m_Playback = nullptr;
    bool m_Prepared = false;
    bool m_Preparing = false;
    bool m_FirstFrameShown = false;
    bool m_PlayAfterPrepare = false;
    // By instance ID: a pooled texture may be destroyed under the player.
    InstanceID m_OutputID = kInstanceIDNone;
    bool m_OutputIsTargetTexture = false;
    double m_PendingSeek = -1.0;
    bool m_PendingSeekIsTime = true;
    bool m_PlayConditions[3] = {true, true, false};
    InstanceID m_OverrideRenderer = kInstanceIDNone;
    int32_t m_OverrideProperty = -1;
    UI::CanvasBuffers* m_QuadGeometry = nullptr;
    VideoTimeRecord m_OwnTime;
    dynamic_array<VideoEvent> m_EventQueue{kMemVideo};
};
