#pragma once
// The director module's table ("ZorvaEngine.DirectorModule.dll") and its three engine entry points, each
// given the director's script object.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

struct DirectorScriptingMethods
{
    static constexpr const char* kAssembly = "ZorvaEngine.DirectorModule.dll";
    enum Index
    {
        kPlayableDirector_SendOnPlayableDirectorPlay,
        kPlayableDirector_SendOnPlayableDirectorPause,
        kPlayableDirector_SendOnPlayableDirectorStop,
        kCount
    };
    static constexpr ModuleScriptingMethodName kNames[kCount] = {
        {"ZorvaEngine.Playables", "PlayableDirector", "SendOnPlayableDirectorPlay"},
        {"ZorvaEngine.Playables", "PlayableDirector", "SendOnPlayableDirectorPause"},
        {"ZorvaEngine.Playables", "PlayableDirector", "SendOnPlayableDirectorStop"},
    };
};
using DirectorScriptingClasses = ModuleScriptingClasses<DirectorScriptingMethods>;

void Invoke_PlayableDirector_SendOnPlayableDirectorPlay(ScriptingObjectPtr director,
                                                        ScriptingExceptionPtr* exception = nullptr);
void Invoke_PlayableDirector_SendOnPlayableDirectorPause(ScriptingObjectPtr director,
                                                         ScriptingExceptionPtr* exception = nullptr);
void Invoke_PlayableDirector_SendOnPlayableDirectorStop(ScriptingObjectPtr director,
                                                        ScriptingExceptionPtr* exception = nullptr);
