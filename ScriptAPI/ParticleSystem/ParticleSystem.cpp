#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Runtime/Export/Particles/ParticleSystemBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<ParticleSystem_Play_Function> s_Play("ZorvaEngine.ParticleSystem::Play(System.Boolean)");
Tarvik::InternalCall<ParticleSystem_Stop_Function>
    s_Stop("ZorvaEngine.ParticleSystem::Stop(System.Boolean,ZorvaEngine.ParticleSystemStopBehavior)");
Tarvik::InternalCall<ParticleSystem_Clear_Function> s_Clear("ZorvaEngine.ParticleSystem::Clear(System.Boolean)");
Tarvik::InternalCall<ParticleSystem_get_loop_Function> s_GetLoop("ZorvaEngine.ParticleSystem::get_loop()");
Tarvik::InternalCall<ParticleSystem_set_loop_Function> s_SetLoop("ZorvaEngine.ParticleSystem::set_loop(System.Boolean)");
} // namespace

void ParticleSystem::Play(bool withChildren)
{
    s_Play(ToScriptingObject(this), withChildren);
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior)
{
    s_Stop(ToScriptingObject(this), withChildren, int32_t(stopBehavior));
}

void ParticleSystem::Clear(bool withChildren)
{
    s_Clear(ToScriptingObject(this), withChildren);
}

bool ParticleSystem::MainModule::get_loop() const
{
    return s_GetLoop(ToScriptingObject(m_ParticleSystem));
}

void ParticleSystem::MainModule::set_loop(bool loop)
{
    s_SetLoop(ToScriptingObject(m_ParticleSystem), loop);
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::ParticleSystemStopBehavior, ZorvaEngine::kParticleSystemModuleImage, "ZorvaEngine",
                     "ParticleSystemStopBehavior");

TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::MainModule, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "MainModule")
{
    using Module = ZorvaEngine::ParticleSystem::MainModule;
    r.Field("m_ParticleSystem", &Module::m_ParticleSystem);
    r.Method("get_loop", &Module::get_loop);
    r.Method("set_loop", &Module::set_loop);
}

TARVIK_REGISTER(ZorvaEngine::ParticleSystem, ZorvaEngine::kParticleSystemModuleImage, "ZorvaEngine", "ParticleSystem")
{
    using ZorvaEngine::ParticleSystem;
    r.Method("Play", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Play));
    r.Method("Stop", static_cast<void (ParticleSystem::*)(bool, ZorvaEngine::ParticleSystemStopBehavior)>(
                         &ParticleSystem::Stop));
    r.Method("Clear", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Clear));
    r.Method("get_main", &ParticleSystem::get_main);
}
