#pragma once
// ZorvaEngine.Playables.PlayableDirector: the director's three script events. The engine calls the entry
// points "SendOnPlayableDirectorPlay", "SendOnPlayableDirectorPause" and "SendOnPlayableDirectorStop" with the
// director; each raises its event when it has a handler.

#include "ScriptAPI/Core/Component.h"

#include "Tarvik/Delegate.h"

namespace ZorvaEngine
{
constexpr const char* kDirectorModuleImage = "ZorvaEngine.DirectorModule.dll";

namespace Playables
{
class PlayableDirector final : public Behaviour
{
    TARVIK_CLASS(PlayableDirector, Behaviour)

public:
    using DirectorEvent = Tarvik::Action<PlayableDirector*>;

    PlayableDirector() = default;

    void add_played(DirectorEvent* handler) { Tarvik::AddHandler(playStarted, handler); }
    void remove_played(DirectorEvent* handler) { Tarvik::RemoveHandler(playStarted, handler); }
    void add_paused(DirectorEvent* handler) { Tarvik::AddHandler(playPaused, handler); }
    void remove_paused(DirectorEvent* handler) { Tarvik::RemoveHandler(playPaused, handler); }
    void add_stopped(DirectorEvent* handler) { Tarvik::AddHandler(playStopped, handler); }
    void remove_stopped(DirectorEvent* handler) { Tarvik::RemoveHandler(playStopped, handler); }

    // Engine entry points.
    static void SendOnPlayableDirectorPlay(PlayableDirector* director);
    static void SendOnPlayableDirectorPause(PlayableDirector* director);
    static void SendOnPlayableDirectorStop(PlayableDirector* director);

    DirectorEvent* playStarted = nullptr;
    DirectorEvent* playPaused = nullptr;
    DirectorEvent* playStopped = nullptr;
};
} // namespace Playables
} // namespace ZorvaEngine
