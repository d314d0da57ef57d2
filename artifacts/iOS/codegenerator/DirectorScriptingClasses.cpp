#include "artifacts/iOS/codegenerator/DirectorScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
void InvokeWithDirector(DirectorScriptingMethods::Index index, ScriptingObjectPtr director,
                        ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(DirectorScriptingClasses::Get(index));
    invocation.AddObject(director);
    InvokeModuleEntryPoint(invocation, exception);
}
} // namespace

void Invoke_PlayableDirector_SendOnPlayableDirectorPlay(ScriptingObjectPtr director, ScriptingExceptionPtr* exception)
{
    InvokeWithDirector(DirectorScriptingMethods::kPlayableDirector_SendOnPlayableDirectorPlay, director, exception);
}

void Invoke_PlayableDirector_SendOnPlayableDirectorPause(ScriptingObjectPtr director, ScriptingExceptionPtr* exception)
{
    InvokeWithDirector(DirectorScriptingMethods::kPlayableDirector_SendOnPlayableDirectorPause, director, exception);
}

void Invoke_PlayableDirector_SendOnPlayableDirectorStop(ScriptingObjectPtr director, ScriptingExceptionPtr* exception)
{
    InvokeWithDirector(DirectorScriptingMethods::kPlayableDirector_SendOnPlayableDirectorStop, director, exception);
}
