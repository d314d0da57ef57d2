#pragma once
// The video module's script enumerations (values as the VideoPlayer stores them) and the script side of the
// VideoClip asset.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine::Video
{
enum class VideoRenderMode : int32_t
{
    FarPlane = 0,
    NearPlane = 1,
    TargetTexture = 2,
    MaterialProperty = 3,
    OutputOnly = 4,
};

enum class VideoAspectRatio : int32_t
{
    NativeSize = 0,
    FitHeight = 1,
    FitWidth = 2,
    FitWithin = 3,
    FitCovering = 4,
    Stretch = 5,
};

enum class VideoAudioOutputMode : int32_t
{
    NoAudio = 0,
    ThroughAudioSource = 1,
    DirectOutput = 2,
    ProviderOnly = 3,
};

enum class VideoSource : int32_t
{
    FromClip = 0,
    FromUrl = 1,
};

enum class VideoTimeReference : int32_t
{
    PlaybackClock = 0,
    SharedClock = 1,
    PlayerClock = 2,
};

// Listed by the module's table; no value of it is used.
enum class VideoTimeSource : int32_t
{
};

enum class Video3DLayout : int32_t
{
    SingleView = 0,
    LeftRight = 1,
    TopBottom = 2,
};

class VideoClip final : public Object
{
    TARVIK_CLASS(VideoClip, Object)

public:
    VideoClip() = default;
};
} // namespace ZorvaEngine::Video

TARVIK_DECLARE_ENUM(ZorvaEngine::Video::VideoRenderMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::Video::VideoAspectRatio)
TARVIK_DECLARE_ENUM(ZorvaEngine::Video::VideoAudioOutputMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::Video::VideoSource)
TARVIK_DECLARE_ENUM(ZorvaEngine::Video::VideoTimeReference)
TARVIK_DECLARE_ENUM(ZorvaEngine::Video::VideoTimeSource)
TARVIK_DECLARE_ENUM(ZorvaEngine::Video::Video3DLayout)
