#pragma once
// ZorvaEngine.StackTraceUtility: writes script stack traces for the engine's log entries: the frames of
// the calling script code, the post-processing of trace texts, and the message and trace of an exception
// with its inner exceptions. The engine calls it by name; its fixed texts are those of LogTexts.h.

#include "Tarvik/Exception.h"
#include "Tarvik/Object.h"
#include "Tarvik/StackTrace.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class StackTraceUtility final : public Tarvik::Object
{
    TARVIK_CLASS(StackTraceUtility, Tarvik::Object)

public:
    static void SetProjectFolder(Tarvik::String* folder);
    static Tarvik::String* ExtractStackTrace();
    static Tarvik::String* FormatManagedStackTrace(Tarvik::StackTrace* trace);
    static bool IsSystemFrameLine(Tarvik::Object* line);
    static Tarvik::String* PostprocessStacktrace(Tarvik::String* oldString, bool stripEngineInternalInformation);
    static void ExtractStringFromExceptionInternal(Tarvik::Object* exceptionObject, Tarvik::String*& message,
                                                   Tarvik::String*& stackTrace);

    static Tarvik::String* projectFolder;
};
} // namespace ZorvaEngine
