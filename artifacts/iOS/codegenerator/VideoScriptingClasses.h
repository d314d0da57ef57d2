/*
 * Names the script side of the video module in one macro list and builds a table type from it. A
 * METHOD entry yields the field through which native code calls a player callback, and a CLASS
 * entry yields the field for a script class. The list is the one place to edit, since the struct
 * below takes its members from it.
 */
#pragma once
// The table of the video module ("ZorvaEngine.VideoModule.dll"). The video player calls its eight callback methods
// with the player's script object.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

// The first argument is the C++ field name and the strings are the names looked up in scripts, so
// the two can differ: internalVideoError stands for the class "VideoError" in
// "ZorvaEngineInternal.Video". The four entries of that namespace are flagged false and are
// optional, while the rest, with the eight callbacks, are required. A line comment must not be put
// inside the list: the trailing backslashes join its lines first, so the comment would swallow the
// entries after it.
#define ZORVA_VIDEO_SCRIPTING_CLASSES(CLASS, METHOD)                                                                   \
    CLASS(videoClipPlayable, true, "ZorvaEngine.Experimental.Video", "VideoClipPlayable")                              \
    CLASS(video3DLayout, true, "ZorvaEngine.Video", "Video3DLayout")                                                   \
    CLASS(videoAspectRatio, true, "ZorvaEngine.Video", "VideoAspectRatio")                                             \
    CLASS(videoAudioOutputMode, true, "ZorvaEngine.Video", "VideoAudioOutputMode")                                     \
    CLASS(videoClip, true, "ZorvaEngine.Video", "VideoClip")                                                           \
    CLASS(videoPlayer, true, "ZorvaEngine.Video", "VideoPlayer")                                                       \
    METHOD(videoPlayer_InvokeClockResyncOccurredCallback_Internal, true, "ZorvaEngine.Video", "VideoPlayer",           \
           "InvokeClockResyncOccurredCallback_Internal")                                                               \
    METHOD(videoPlayer_InvokeErrorReceivedCallback_Internal, true, "ZorvaEngine.Video", "VideoPlayer",                 \
           "InvokeErrorReceivedCallback_Internal")                                                                     \
    METHOD(videoPlayer_InvokeFrameDroppedCallback_Internal, true, "ZorvaEngine.Video", "VideoPlayer",                  \
           "InvokeFrameDroppedCallback_Internal")                                                                      \
    METHOD(videoPlayer_InvokeFrameReadyCallback_Internal, true, "ZorvaEngine.Video", "VideoPlayer",                    \
           "InvokeFrameReadyCallback_Internal")                                                                        \
    METHOD(videoPlayer_InvokeLoopPointReachedCallback_Internal, true, "ZorvaEngine.Video", "VideoPlayer",              \
           "InvokeLoopPointReachedCallback_Internal")                                                                  \
    METHOD(videoPlayer_InvokePrepareCompletedCallback_Internal, true, "ZorvaEngine.Video", "VideoPlayer",              \
           "InvokePrepareCompletedCallback_Internal")                                                                  \
    METHOD(videoPlayer_InvokeSeekCompletedCallback_Internal, true, "ZorvaEngine.Video", "VideoPlayer",                 \
           "InvokeSeekCompletedCallback_Internal")                                                                     \
    METHOD(videoPlayer_InvokeStartedCallback_Internal, true, "ZorvaEngine.Video", "VideoPlayer",                       \
           "InvokeStartedCallback_Internal")                                                                           \
    CLASS(videoRenderMode, true, "ZorvaEngine.Video", "VideoRenderMode")                                               \
    CLASS(videoSource, true, "ZorvaEngine.Video", "VideoSource")                                                       \
    CLASS(videoTimeReference, true, "ZorvaEngine.Video", "VideoTimeReference")                                         \
    CLASS(videoTimeSource, true, "ZorvaEngine.Video", "VideoTimeSource")                                               \
    CLASS(internalVideoError, false, "ZorvaEngineInternal.Video", "VideoError")                                        \
    CLASS(internalVideoPixelFormat, false, "ZorvaEngineInternal.Video", "VideoPixelFormat")                            \
    CLASS(internalVideoPlayback, false, "ZorvaEngineInternal.Video", "VideoPlayback")                                  \
    CLASS(internalVideoPlaybackMgr, false, "ZorvaEngineInternal.Video", "VideoPlaybackMgr")

// Naming itself as the base's template argument gives this module a base type of its own, apart
// from those of the other tables.
struct VideoScriptingClasses : ModuleScriptingClasses<VideoScriptingClasses>
{
    // The three arguments are the list macro, the script assembly that holds the classes, and this
    // header's path without its extension. After a move or rename of the header the path string
    // has to be changed by hand, as nothing here derives it.
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_VIDEO_SCRIPTING_CLASSES, "ZorvaEngine.VideoModule.dll",
                                 "artifacts/iOS/codegenerator/VideoScriptingClasses")
};
