/*
 * Declares the interface through which formatted messages and exceptions are delivered, each with
 * an engine object as context.
 */
#pragma once
// ZorvaEngine.ILogHandler: a sink of script log messages and exceptions.

#include "ScriptAPI/Core/DebugLogTypes.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class ILogHandler
{
    TARVIK_INTERFACE(ILogHandler)

public:
    virtual void LogFormat(LogType logType, ZorvaEngine::Object* context, Tarvik::String* format,
                           Tarvik::Array<Tarvik::Object*>* args) = 0;
    virtual void LogException(Tarvik::Exception* exception, ZorvaEngine::Object* context) = 0;

protected:
    // Protected and not virtual, so outside code cannot delete an implementation through an
    // ILogHandler pointer.
    ~ILogHandler() = default;
};
} // namespace ZorvaEngine
