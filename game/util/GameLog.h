#pragma once
// The game's informational lines go through Debug.Log as any script's do. Their text is put together only when
// the default logger lets Log messages through (the test Logger.Log itself makes), so a host that filters them
// out, as a headless benchmark does, pays nothing for the lines of every turn. The board's tuning diagnostics are
// not for a player: they go to the log's listeners (the in-game log viewer keeps them) and never to the console.

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/String.h"

#include <utility>

namespace Game
{
inline bool GameLogWanted()
{
    return ZorvaEngine::Debug::get_logger()->IsLogTypeAllowed(ZorvaEngine::LogType::Log);
}

// Debug.Log of the text that make() returns (a std::string or a C string), made only when it would be logged.
template <class Make> void LogGameLine(Make&& make)
{
    if (GameLogWanted())
        ZorvaEngine::Debug::Log(Tarvik::String::New(std::forward<Make>(make)()));
}

// A diagnostic line, heard by the listeners of the log's messages as a Log entry of the main thread and printed
// nowhere; made only while someone listens.
template <class Make> void LogDiagnosticLine(Make&& make)
{
    using ZorvaEngine::Application;
    if (Application::s_LogCallbackHandler == nullptr && Application::s_LogCallbackHandlerThreaded == nullptr)
        return;
    Application::CallLogCallback(Tarvik::String::New(std::forward<Make>(make)()), Tarvik::String::Empty(),
                                 ZorvaEngine::LogType::Log, true);
}
} // namespace Game
