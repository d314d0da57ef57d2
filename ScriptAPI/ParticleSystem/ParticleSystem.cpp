#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Runtime/Export/Particles/ParticleSystemBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Texture.h"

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
Tarvik::InternalCall<ParticleSystem_get_shapeEnabled_Function>
    s_GetShapeEnabled("ZorvaEngine.ParticleSystem::get_shapeEnabled()");
Tarvik::InternalCall<ParticleSystem_set_shapeEnabled_Function>
    s_SetShapeEnabled("ZorvaEngine.ParticleSystem::set_shapeEnabled(System.Boolean)");
Tarvik::InternalCall<ParticleSystem_get_shapeTexture_Function>
    s_GetShapeTexture("ZorvaEngine.ParticleSystem::get_shapeTexture()");
Tarvik::InternalCall<ParticleSystem_set_shapeTexture_Function>
    s_SetShapeTexture("ZorvaEngine.ParticleSystem::set_shapeTexture(ZorvaEngine.Texture2D)");
Tarvik::InternalCall<ParticleSystem_get_shapeTextureClipThreshold_Function>
    s_GetShapeClip("ZorvaEngine.ParticleSystem::get_shapeTextureClipThreshold()");
Tarvik::InternalCall<ParticleSystem_set_shapeTextureClipThreshold_Function>
    s_SetShapeClip("ZorvaEngine.ParticleSystem::set_shapeTextureClipThreshold(System.Single)");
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
bool ParticleSystem::ShapeModule::get_enabled() const
{
    return s_GetShapeEnabled(ToScriptingObject(m_ParticleSystem));
}

void ParticleSystem::ShapeModule::set_enabled(bool enabled)
{
    s_SetShapeEnabled(ToScriptingObject(m_ParticleSystem), enabled);
}

Texture2D* ParticleSystem::ShapeModule::get_texture() const
{
    return FromScriptingObject<Texture2D>(s_GetShapeTexture(ToScriptingObject(m_ParticleSystem)));
}

void ParticleSystem::ShapeModule::set_texture(Texture2D* texture)
{
    s_SetShapeTexture(ToScriptingObject(m_ParticleSystem), ToScriptingObject(texture));
}

float ParticleSystem::ShapeModule::get_textureClipThreshold() const
{
    return s_GetShapeClip(ToScriptingObject(m_ParticleSystem));
}

void ParticleSystem::ShapeModule::set_textureClipThreshold(float threshold)
{
    s_SetShapeClip(ToScriptingObject(m_ParticleSystem), threshold);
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

TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::ShapeModule, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "ShapeModule")
{
    using Module = ZorvaEngine::ParticleSystem::ShapeModule;
    r.Field("m_ParticleSystem", &Module::m_ParticleSystem);
    r.Method("get_enabled", &Module::get_enabled);
    r.Method("set_enabled", &Module::set_enabled);
    r.Method("get_texture", &Module::get_texture);
    r.Method("set_texture", &Module::set_texture);
    r.Method("get_textureClipThreshold", &Module::get_textureClipThreshold);
    r.Method("set_textureClipThreshold", &Module::set_textureClipThreshold);
}

TARVIK_REGISTER(ZorvaEngine::ParticleSystem, ZorvaEngine::kParticleSystemModuleImage, "ZorvaEngine", "ParticleSystem")
{
    using ZorvaEngine::ParticleSystem;
    r.Method("Play", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Play));
    r.Method("Stop", static_cast<void (ParticleSystem::*)(bool, ZorvaEngine::ParticleSystemStopBehavior)>(
                         &ParticleSystem::Stop));
    r.Method("Clear", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Clear));
    r.Method("get_main", &ParticleSystem::get_main);
    r.Method("get_shape", &ParticleSystem::get_shape);
}
