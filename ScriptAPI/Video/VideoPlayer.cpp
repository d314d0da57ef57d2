/*
 * Carries the engine's video events into script code. Each entry point names one event field and
 * passes it to Raise, which checks the source, reads the field and calls the handlers with the
 * source and any data. The registrations below publish the player, its handler types, the clip
 * playable, the clip and the enums under the video module's name. The engine finds the entry
 * points through the names given there, so a name and its method have to change together.
 */
#include "ScriptAPI/Video/VideoPlayer.h"

#include "ScriptAPI/Video/VideoClipPlayable.h"
#include "ScriptAPI/Video/VideoTypes.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Video
{
namespace
{
// The event field is read once, before the call: a handler added or removed by a handler changes the field,
// not the invocation under way.
template <class Handler, class... Data>
void Raise(VideoPlayer* source, Handler* VideoPlayer::*event, Data... data)
{
    // This check comes before the field is read, because reading it goes through source. A null
    // source therefore raises even when there would be no handler to call.
    if (source == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // A null field means that the event has no handlers, and the call ends without doing anything.
    if (Handler* handlers = source->*event)
        handlers->Invoke(source, data...);
}
} // namespace

void VideoPlayer::InvokePrepareCompletedCallback_Internal(VideoPlayer* source)
{
    // The field's type selects the handler type in Raise. With no data after it, the handlers
    // receive the source alone.
    Raise(source, &VideoPlayer::prepareCompleted);
}

void VideoPlayer::InvokeLoopPointReachedCallback_Internal(VideoPlayer* source)
{
    Raise(source, &VideoPlayer::loopPointReached);
}

void VideoPlayer::InvokeStartedCallback_Internal(VideoPlayer* source)
{
    Raise(source, &VideoPlayer::started);
}

void VideoPlayer::InvokeFrameDroppedCallback_Internal(VideoPlayer* source)
{
    Raise(source, &VideoPlayer::frameDropped);
}

void VideoPlayer::InvokeSeekCompletedCallback_Internal(VideoPlayer* source)
{
    Raise(source, &VideoPlayer::seekCompleted);
}

void VideoPlayer::InvokeErrorReceivedCallback_Internal(VideoPlayer* source, Tarvik::String* message)
{
    // The message is passed on as it came; Raise checks only the source, so a null message would
    // reach the handlers as null.
    Raise(source, &VideoPlayer::errorReceived, message);
}

void VideoPlayer::InvokeFrameReadyCallback_Internal(VideoPlayer* source, int64_t frameIdx)
{
    // The index stays 64 bits wide from the parameter through Raise to the handler, so 2147483653
    // arrives unchanged. A narrower type at any step would cut it.
    Raise(source, &VideoPlayer::frameReady, frameIdx);
}

void VideoPlayer::InvokeClockResyncOccurredCallback_Internal(VideoPlayer* source, double seconds)
{
    // The one event whose data is a double, which is why its field has a handler type of its own.
    Raise(source, &VideoPlayer::clockResyncOccurred, seconds);
}
} // namespace ZorvaEngine::Video

TARVIK_REGISTER(ZorvaEngine::Video::VideoPlayer, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video", "VideoPlayer")
{
    using ZorvaEngine::Video::VideoPlayer;
    // The event fields are registered under the same names as their C++ members. They are set
    // without flags, unlike the private handle of the clip playable further down.
    r.Field("prepareCompleted", &VideoPlayer::prepareCompleted);
    r.Field("loopPointReached", &VideoPlayer::loopPointReached);
    r.Field("started", &VideoPlayer::started);
    r.Field("frameDropped", &VideoPlayer::frameDropped);
    r.Field("errorReceived", &VideoPlayer::errorReceived);
    r.Field("seekCompleted", &VideoPlayer::seekCompleted);
    r.Field("clockResyncOccurred", &VideoPlayer::clockResyncOccurred);
    r.Field("frameReady", &VideoPlayer::frameReady);
    // Each event has an add and a remove method, registered as a pair. A new event needs both of
    // them, its field above and its entry point below.
    r.Method("add_prepareCompleted", &VideoPlayer::add_prepareCompleted);
    r.Method("remove_prepareCompleted", &VideoPlayer::remove_prepareCompleted);
    r.Method("add_loopPointReached", &VideoPlayer::add_loopPointReached);
    r.Method("remove_loopPointReached", &VideoPlayer::remove_loopPointReached);
    r.Method("add_started", &VideoPlayer::add_started);
    r.Method("remove_started", &VideoPlayer::remove_started);
    r.Method("add_frameDropped", &VideoPlayer::add_frameDropped);
    r.Method("remove_frameDropped", &VideoPlayer::remove_frameDropped);
    r.Method("add_seekCompleted", &VideoPlayer::add_seekCompleted);
    r.Method("remove_seekCompleted", &VideoPlayer::remove_seekCompleted);
    r.Method("add_errorReceived", &VideoPlayer::add_errorReceived);
    r.Method("remove_errorReceived", &VideoPlayer::remove_errorReceived);
    r.Method("add_frameReady", &VideoPlayer::add_frameReady);
    r.Method("remove_frameReady", &VideoPlayer::remove_frameReady);
    r.Method("add_clockResyncOccurred", &VideoPlayer::add_clockResyncOccurred);
    r.Method("remove_clockResyncOccurred", &VideoPlayer::remove_clockResyncOccurred);
    // These are the names the engine looks up. The engine supplies the arguments, so a changed
    // parameter list here must be matched by the code that builds the call.
    r.Method("InvokePrepareCompletedCallback_Internal", &VideoPlayer::InvokePrepareCompletedCallback_Internal);
    r.Method("InvokeLoopPointReachedCallback_Internal", &VideoPlayer::InvokeLoopPointReachedCallback_Internal);
    r.Method("InvokeStartedCallback_Internal", &VideoPlayer::InvokeStartedCallback_Internal);
    r.Method("InvokeFrameDroppedCallback_Internal", &VideoPlayer::InvokeFrameDroppedCallback_Internal);
    r.Method("InvokeSeekCompletedCallback_Internal", &VideoPlayer::InvokeSeekCompletedCallback_Internal);
    r.Method("InvokeErrorReceivedCallback_Internal", &VideoPlayer::InvokeErrorReceivedCallback_Internal);
    r.Method("InvokeFrameReadyCallback_Internal", &VideoPlayer::InvokeFrameReadyCallback_Internal);
    r.Method("InvokeClockResyncOccurredCallback_Internal", &VideoPlayer::InvokeClockResyncOccurredCallback_Internal);
}

// A handler type registers just its Invoke method, whose parameters differ from type to type: the
// source alone, or the source with a message, a frame index or a time.
TARVIK_REGISTER(ZorvaEngine::Video::VideoEventHandler, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                "VideoEventHandler")
{
    r.Method("Invoke", &ZorvaEngine::Video::VideoEventHandler::Invoke);
}
TARVIK_REGISTER(ZorvaEngine::Video::VideoErrorHandler, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                "VideoErrorHandler")
{
    r.Method("Invoke", &ZorvaEngine::Video::VideoErrorHandler::Invoke);
}
TARVIK_REGISTER(ZorvaEngine::Video::VideoFrameHandler, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                "VideoFrameHandler")
{
    r.Method("Invoke", &ZorvaEngine::Video::VideoFrameHandler::Invoke);
}
TARVIK_REGISTER(ZorvaEngine::Video::VideoTimeHandler, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                "VideoTimeHandler")
{
    r.Method("Invoke", &ZorvaEngine::Video::VideoTimeHandler::Invoke);
}

TARVIK_REGISTER(ZorvaEngine::Experimental::Video::VideoClipPlayable, ZorvaEngine::kVideoModuleImage,
                "ZorvaEngine.Experimental.Video", "VideoClipPlayable")
{
    using ZorvaEngine::Experimental::Video::VideoClipPlayable;
    // Scripts see the handle as private and read it through GetHandle. In C++ the member is
    // public, so its address can be taken here and tests can fill the struct with braces.
    r.Field("m_Handle", &VideoClipPlayable::m_Handle).Flags(Tarvik::FieldAttributes::Private);
    r.Method("GetHandle", &VideoClipPlayable::GetHandle);
    r.Method("Equals", &VideoClipPlayable::Equals);
}

// Only the type's name is registered, so that script code can refer to a clip; no members are
// listed.
TARVIK_REGISTER(ZorvaEngine::Video::VideoClip, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video", "VideoClip") {}
// The enums go through a macro of their own and have no body in which to list members.
TARVIK_REGISTER_ENUM(ZorvaEngine::Video::VideoRenderMode, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                     "VideoRenderMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::Video::VideoAspectRatio, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                     "VideoAspectRatio");
TARVIK_REGISTER_ENUM(ZorvaEngine::Video::VideoAudioOutputMode, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                     "VideoAudioOutputMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::Video::VideoSource, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                     "VideoSource");
TARVIK_REGISTER_ENUM(ZorvaEngine::Video::VideoTimeReference, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                     "VideoTimeReference");
TARVIK_REGISTER_ENUM(ZorvaEngine::Video::VideoTimeSource, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                     "VideoTimeSource");
TARVIK_REGISTER_ENUM(ZorvaEngine::Video::Video3DLayout, ZorvaEngine::kVideoModuleImage, "ZorvaEngine.Video",
                     "Video3DLayout");
