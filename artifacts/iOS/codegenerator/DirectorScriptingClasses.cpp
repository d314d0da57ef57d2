#include "artifacts/iOS/codegenerator/DirectorScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
namespace directortable
{
void InvokeWithDirector(ScriptingMethodPtr method, ScriptingObjectPtr director, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(method);
    invocation.AddObject(director);
    RunManagedCallback(invocation, exception);
}
} // namespace directortable
} // namespace

void Invoke_PlayableDirector_SendOnPlayableDirectorPlay(ScriptingObjectPtr director, ScriptingExceptionPtr* exception)
{
    directortable::InvokeWithDirector(DirectorScriptingClasses::Get().playableDirector_SendOnPlayableDirectorPlay,
                                      director, exception);
}

void Invoke_PlayableDirector_SendOnPlayableDirectorPause(ScriptingObjectPtr director, ScriptingExceptionPtr* exception)
{
    directortable::InvokeWithDirector(DirectorScriptingClasses::Get().playableDirector_SendOnPlayableDirectorPause,
                                      director, exception);
}

void Invoke_PlayableDirector_SendOnPlayableDirectorStop(ScriptingObjectPtr director, ScriptingExceptionPtr* exception)
{
    directortable::InvokeWithDirector(DirectorScriptingClasses::Get().playableDirector_SendOnPlayableDirectorStop,
                                      director, exception);
}
