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
} // namespace

void ParticleSystem::Play(bool withChildren)
{
    s_Play(ToScriptingObject(this), withChildren);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::ParticleSystem, ZorvaEngine::kParticleSystemModuleImage, "ZorvaEngine", "ParticleSystem")
{
    using ZorvaEngine::ParticleSystem;
    r.Method("Play", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Play));
}
