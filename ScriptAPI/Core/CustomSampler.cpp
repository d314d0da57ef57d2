#include "ScriptAPI/Core/CustomSampler.h"

#include "Runtime/Export/Profiler/CustomSamplerBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Profiling
{
namespace
{
Tarvik::InternalCall<CustomSampler_CreateInternal_Function>
    s_CreateInternal("ZorvaEngine.Profiling.CustomSampler::CreateInternal(System.String)");
} // namespace

Sampler* Sampler::s_InvalidSampler = nullptr;
CustomSampler* CustomSampler::s_InvalidCustomSampler = nullptr;

Sampler::Sampler()
{
    // The first sampler made runs the class initializer, as the runtime does before any construction.
    Tarvik::EnsureClassInitialized<Sampler>();
}

void Sampler::InitializeClass()
{
    s_InvalidSampler = Tarvik::New<Sampler>();
}

void CustomSampler::InitializeClass()
{
    s_InvalidCustomSampler = Tarvik::New<CustomSampler>();
}

CustomSampler* CustomSampler::Create(Tarvik::String* name)
{
    Tarvik::EnsureClassInitialized<CustomSampler>();
    void* native = s_CreateInternal(ToScriptingObject(name));
    if (native == nullptr)
        return s_InvalidCustomSampler;
    return Tarvik::New<CustomSampler>(native);
}
} // namespace ZorvaEngine::Profiling

using ZorvaEngine::Profiling::CustomSampler;
using ZorvaEngine::Profiling::Sampler;

TARVIK_REGISTER(Sampler, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Profiling", "Sampler")
{
    r.StaticField("s_InvalidSampler", &Sampler::s_InvalidSampler)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&Sampler::InitializeClass);
}

TARVIK_REGISTER(CustomSampler, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Profiling", "CustomSampler")
{
    r.Field("m_Ptr", &CustomSampler::m_Ptr).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("s_InvalidCustomSampler", &CustomSampler::s_InvalidCustomSampler)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&CustomSampler::InitializeClass);
    r.Method("Create", &CustomSampler::Create);
}
