#pragma once
// Native ends of the internal calls of ZorvaEngine.ParticleSystem: playing a system, with or without the
// systems below it. A missing or destroyed system raises System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

typedef void ParticleSystem_Play_Function(ScriptingObjectPtr self, bool withChildren);

void Register_ZorvaEngine_ParticleSystem_Play();
