/*
 * Declares the handler types and the player class that ties them to events. Each event is one
 * delegate field: the add and remove methods change it, and the entry points read it when the
 * engine reports something. Four handler types serve all the events, since most carry no data
 * beyond the player. The fields belong to the script object, so handlers added to one player are
 * not heard on another.
 */
#pragma once
// ZorvaEngine.Video.VideoPlayer: the script side of the VideoPlayer component's eight events. The engine calls
// the entry points "Invoke…Callback_Internal" with the player (and the event's data) at the end of the
// player's update; each raises its event when it has a handler. A handler added or removed during a call
// takes effect from the next call.

#include "ScriptAPI/Core/Component.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
// Shared by all the video registrations, so the types end up in the same module image.
constexpr const char* kVideoModuleImage = "ZorvaEngine.VideoModule.dll";

namespace Video
{
// The handler types below take a pointer to the player, and the player has fields of those types;
// this declaration breaks the circle.
class VideoPlayer;

// For the five events that say only which player they come from.
class VideoEventHandler final : public Tarvik::Delegate<void(VideoPlayer*)>
{
    TARVIK_CLASS(VideoEventHandler, Tarvik::Delegate<void(VideoPlayer*)>)
};
class VideoErrorHandler final : public Tarvik::Delegate<void(VideoPlayer*, Tarvik::String*)>
{
    TARVIK_CLASS(VideoErrorHandler, Tarvik::Delegate<void(VideoPlayer*, Tarvik::String*)>)
};
// The frame index is 64 bits wide, so a count past 2^31 still fits.
class VideoFrameHandler final : public Tarvik::Delegate<void(VideoPlayer*, int64_t)>
{
    TARVIK_CLASS(VideoFrameHandler, Tarvik::Delegate<void(VideoPlayer*, int64_t)>)
};
class VideoTimeHandler final : public Tarvik::Delegate<void(VideoPlayer*, double)>
{
    TARVIK_CLASS(VideoTimeHandler, Tarvik::Delegate<void(VideoPlayer*, double)>)
};

// Holds the handlers and no playback state. It cannot be derived from, and it can be created on
// its own, as the tests do, to receive events without an engine component.
class VideoPlayer final : public Behaviour
{
    TARVIK_CLASS(VideoPlayer, Behaviour)

public:
    VideoPlayer() = default;

    // AddHandler is given the field itself and updates it in place, so the first handler turns a
    // null field into a delegate and later ones join it.
    void add_prepareCompleted(VideoEventHandler* handler) { Tarvik::AddHandler(prepareCompleted, handler); }
    // Works on the same field as the add method. Once the field is null again, the entry point has
    // nothing to call.
    void remove_prepareCompleted(VideoEventHandler* handler) { Tarvik::RemoveHandler(prepareCompleted, handler); }
    void add_loopPointReached(VideoEventHandler* handler) { Tarvik::AddHandler(loopPointReached, handler); }
    void remove_loopPointReached(VideoEventHandler* handler) { Tarvik::RemoveHandler(loopPointReached, handler); }
    void add_started(VideoEventHandler* handler) { Tarvik::AddHandler(started, handler); }
    void remove_started(VideoEventHandler* handler) { Tarvik::RemoveHandler(started, handler); }
    void add_frameDropped(VideoEventHandler* handler) { Tarvik::AddHandler(frameDropped, handler); }
    void remove_frameDropped(VideoEventHandler* handler) { Tarvik::RemoveHandler(frameDropped, handler); }
    void add_seekCompleted(VideoEventHandler* handler) { Tarvik::AddHandler(seekCompleted, handler); }
    void remove_seekCompleted(VideoEventHandler* handler) { Tarvik::RemoveHandler(seekCompleted, handler); }
    void add_errorReceived(VideoErrorHandler* handler) { Tarvik::AddHandler(errorReceived, handler); }
    void remove_errorReceived(VideoErrorHandler* handler) { Tarvik::RemoveHandler(errorReceived, handler); }
    void add_frameReady(VideoFrameHandler* handler) { Tarvik::AddHandler(frameReady, handler); }
    void remove_frameReady(VideoFrameHandler* handler) { Tarvik::RemoveHandler(frameReady, handler); }
    void add_clockResyncOccurred(VideoTimeHandler* handler) { Tarvik::AddHandler(clockResyncOccurred, handler); }
    void remove_clockResyncOccurred(VideoTimeHandler* handler)
    {
        Tarvik::RemoveHandler(clockResyncOccurred, handler);
    }

    // Engine entry points: a null source raises System.NullReferenceException, handler or not.
    static void InvokePrepareCompletedCallback_Internal(VideoPlayer* source);
    // The entry points are static and take the player as an argument, so a null player can be
    // turned into a script exception instead of being used as the object of the call.
    static void InvokeLoopPointReachedCallback_Internal(VideoPlayer* source);
    static void InvokeStartedCallback_Internal(VideoPlayer* source);
    static void InvokeFrameDroppedCallback_Internal(VideoPlayer* source);
    static void InvokeSeekCompletedCallback_Internal(VideoPlayer* source);
    static void InvokeErrorReceivedCallback_Internal(VideoPlayer* source, Tarvik::String* message);
    static void InvokeFrameReadyCallback_Internal(VideoPlayer* source, int64_t frameIdx);
    static void InvokeClockResyncOccurredCallback_Internal(VideoPlayer* source, double seconds);

    // Null until a handler is added. The fields are public because the entry points and the
    // registration both refer to them by member pointer.
    VideoEventHandler* prepareCompleted = nullptr;
    VideoEventHandler* loopPointReached = nullptr;
    VideoEventHandler* started = nullptr;
    VideoEventHandler* frameDropped = nullptr;
    VideoErrorHandler* errorReceived = nullptr;
    VideoEventHandler* seekCompleted = nullptr;
    VideoTimeHandler* clockResyncOccurred = nullptr;
    VideoFrameHandler* frameReady = nullptr;
};
} // namespace Video
} // namespace ZorvaEngine
