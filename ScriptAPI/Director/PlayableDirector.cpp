#include "ScriptAPI/Director/PlayableDirector.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Playables
{
namespace
{
// The event field is read once: a handler removed meanwhile by another thread does not matter. The director
// is the wrapper the engine holds; its fields are the script's even once the engine object is gone.
void Raise(PlayableDirector* director, PlayableDirector::DirectorEvent* PlayableDirector::*event)
{
    if (director == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    if (PlayableDirector::DirectorEvent* handlers = director->*event)
        handlers->Invoke(director);
}
} // namespace

void PlayableDirector::SendOnPlayableDirectorPlay(PlayableDirector* director)
{
    Raise(director, &PlayableDirector::playStarted);
}

void PlayableDirector::SendOnPlayableDirectorPause(PlayableDirector* director)
{
    Raise(director, &PlayableDirector::playPaused);
}

void PlayableDirector::SendOnPlayableDirectorStop(PlayableDirector* director)
{
    Raise(director, &PlayableDirector::playStopped);
}
} // namespace ZorvaEngine::Playables

TARVIK_REGISTER(ZorvaEngine::Playables::PlayableDirector, ZorvaEngine::kDirectorModuleImage, "ZorvaEngine.Playables",
                "PlayableDirector")
{
    using ZorvaEngine::Playables::PlayableDirector;
    r.Field("playStarted", &PlayableDirector::playStarted);
    r.Field("playPaused", &PlayableDirector::playPaused);
    r.Field("playStopped", &PlayableDirector::playStopped);
    r.Method("add_played", &PlayableDirector::add_played);
    r.Method("remove_played", &PlayableDirector::remove_played);
    r.Method("add_paused", &PlayableDirector::add_paused);
    r.Method("remove_paused", &PlayableDirector::remove_paused);
    r.Method("add_stopped", &PlayableDirector::add_stopped);
    r.Method("remove_stopped", &PlayableDirector::remove_stopped);
    r.Method("SendOnPlayableDirectorPlay", &PlayableDirector::SendOnPlayableDirectorPlay);
    r.Method("SendOnPlayableDirectorPause", &PlayableDirector::SendOnPlayableDirectorPause);
    r.Method("SendOnPlayableDirectorStop", &PlayableDirector::SendOnPlayableDirectorStop);
}
