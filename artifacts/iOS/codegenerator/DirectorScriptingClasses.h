#pragma once
// The director module's table ("ZorvaEngine.DirectorModule.dll") and its three engine entry points, each
// given the director's script object.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

#define ZORVA_DIRECTOR_SCRIPTING_CLASSES(CLASS, METHOD)                                                                \
    CLASS(playableDirector, true, "ZorvaEngine.Playables", "PlayableDirector")                                         \
    METHOD(playableDirector_SendOnPlayableDirectorPause, true, "ZorvaEngine.Playables", "PlayableDirector",           \
           "SendOnPlayableDirectorPause")                                                                              \
    METHOD(playableDirector_SendOnPlayableDirectorPlay, true, "ZorvaEngine.Playables", "PlayableDirector",            \
           "SendOnPlayableDirectorPlay")                                                                               \
    METHOD(playableDirector_SendOnPlayableDirectorStop, true, "ZorvaEngine.Playables", "PlayableDirector",            \
           "SendOnPlayableDirectorStop")

struct DirectorScriptingClasses : ModuleScriptingClasses<DirectorScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_DIRECTOR_SCRIPTING_CLASSES, "ZorvaEngine.DirectorModule.dll",
                                 "artifacts/iOS/codegenerator/DirectorScriptingClasses")
};

void Invoke_PlayableDirector_SendOnPlayableDirectorPlay(ScriptingObjectPtr director,
                                                        ScriptingExceptionPtr* exception = nullptr);
void Invoke_PlayableDirector_SendOnPlayableDirectorPause(ScriptingObjectPtr director,
                                                         ScriptingExceptionPtr* exception = nullptr);
void Invoke_PlayableDirector_SendOnPlayableDirectorStop(ScriptingObjectPtr director,
                                                        ScriptingExceptionPtr* exception = nullptr);
