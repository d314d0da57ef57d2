/*
 * Lets scripts replace the system that updates realtime reflection probes. The settings class owns
 * one static wrapper, and the wrapper holds the current implementation, which may be null. Setting
 * a system disposes the one it replaces, stores the new one and then notifies the engine. A tick
 * goes through the wrapper to the implementation, and the built-in implementation hands the work
 * back to the engine. Access to the wrapper goes through a getter that first makes sure the class
 * is initialized.
 */
#include "ScriptAPI/Core/ScriptableRuntimeReflectionSystem.h"

#include "Runtime/Export/Camera/ReflectionSystemBindings.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace Experimental
{
namespace Rendering
{
namespace
{
Tarvik::InternalCall<BuiltinRuntimeReflectionSystem_BuiltinUpdate_Function>
    s_BuiltinUpdate("ZorvaEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem::BuiltinUpdate()");
Tarvik::InternalCall<ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance_Function>
    s_DirtyInstance("ZorvaEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings::"
                    "ScriptingDirtyReflectionSystemInstance()");
} // namespace

bool BuiltinRuntimeReflectionSystem::TickRealtimeProbes()
{
    // The built-in system does no probe work in script; it returns the engine's answer unchanged.
    return s_BuiltinUpdate();
}

// Static factory that takes no arguments, published by name in the registration below.
BuiltinRuntimeReflectionSystem* BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New()
{
    return Tarvik::New<BuiltinRuntimeReflectionSystem>();
}

// Gives the same answer twice, as the return value and through result, so both paths have to write
// result before returning.
bool ScriptableRuntimeReflectionSystemWrapper::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
    bool& result)
{
    // With no system set, the tick does nothing and reports false.
    if (m_Implementation == nullptr)
    {
        result = false;
        return false;
    }
    result = m_Implementation->TickRealtimeProbes();
    return result;
}

// Stays null until InitializeClass has run, so code here reads it through the instance getter and
// not directly.
ScriptableRuntimeReflectionSystemWrapper* ScriptableRuntimeReflectionSystemSettings::s_Instance = nullptr;

// Registered below as the class's static constructor. The wrapper it makes is then kept: changing
// the system swaps the implementation inside it, not the wrapper.
void ScriptableRuntimeReflectionSystemSettings::InitializeClass()
{
    s_Instance = Tarvik::New<ScriptableRuntimeReflectionSystemWrapper>();
}

IScriptableRuntimeReflectionSystem* ScriptableRuntimeReflectionSystemSettings::get_system()
{
    // Returns the implementation and not the wrapper, so the result is null when no system is set.
    return get_Internal_ScriptableRuntimeReflectionSystemSettings_instance()->get_implementation();
}

void ScriptableRuntimeReflectionSystemSettings::set_system(IScriptableRuntimeReflectionSystem* value)
{
    // The wrapper is updated before the engine is notified, so an engine that looks at the wrapper
    // in response finds the new system.
    set_Internal_ScriptableRuntimeReflectionSystemSettings_system(value);
    s_DirtyInstance();
}

ScriptableRuntimeReflectionSystemWrapper*
ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance()
{
    // Without this step, a first access could return the null that s_Instance starts with.
    Tarvik::EnsureClassInitialized<ScriptableRuntimeReflectionSystemSettings>();
    return s_Instance;
}

// Swaps the implementation without notifying the engine; set_system adds that step.
void ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
    IScriptableRuntimeReflectionSystem* value)
{
    ScriptableRuntimeReflectionSystemWrapper* wrapper =
        get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
    IScriptableRuntimeReflectionSystem* previous = wrapper->get_implementation();
    // Setting the current system again must not dispose it, since it stays in use. Going from A to
    // B disposes A; going from A to null also disposes A and leaves ticks reporting false; going
    // from null to B disposes nothing.
    if (previous != value && previous != nullptr)
        previous->Dispose();
    // Stored after Dispose returns, so the old system is still the current one while it cleans up.
    wrapper->set_implementation(value);
}
} // namespace Rendering
} // namespace Experimental
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Experimental::Rendering::IScriptableRuntimeReflectionSystem, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine.Experimental.Rendering", "IScriptableRuntimeReflectionSystem")
{
    using ZorvaEngine::Experimental::Rendering::IScriptableRuntimeReflectionSystem;
    // Makes disposal part of the interface, which the setter relies on when it replaces a system.
    r.Implements<Tarvik::IDisposable>();
    r.Method("TickRealtimeProbes", &IScriptableRuntimeReflectionSystem::TickRealtimeProbes);
}

TARVIK_REGISTER(ZorvaEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystem, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine.Experimental.Rendering", "BuiltinRuntimeReflectionSystem")
{
    using ZorvaEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystem;
    r.Implements<ZorvaEngine::Experimental::Rendering::IScriptableRuntimeReflectionSystem>();
    // Listed in its own right, although the interface above already brings it in.
    r.Implements<Tarvik::IDisposable>();
    r.Method("TickRealtimeProbes", &BuiltinRuntimeReflectionSystem::TickRealtimeProbes);
    // The cast picks the Dispose overload without parameters.
    r.Method("Dispose",
             static_cast<void (BuiltinRuntimeReflectionSystem::*)()>(&BuiltinRuntimeReflectionSystem::Dispose));
    r.Method("Internal_BuiltinRuntimeReflectionSystem_New",
             &BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New);
}

TARVIK_REGISTER(ZorvaEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapper,
                ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Experimental.Rendering",
                "ScriptableRuntimeReflectionSystemWrapper")
{
    using ZorvaEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapper;
    r.Field("m_Implementation", &ScriptableRuntimeReflectionSystemWrapper::m_Implementation)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_implementation", &ScriptableRuntimeReflectionSystemWrapper::get_implementation);
    r.Method("set_implementation", &ScriptableRuntimeReflectionSystemWrapper::set_implementation);
    r.Method("Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes",
             &ScriptableRuntimeReflectionSystemWrapper::
                 Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes);
}

TARVIK_REGISTER(ZorvaEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettings,
                ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Experimental.Rendering",
                "ScriptableRuntimeReflectionSystemSettings")
{
    using ZorvaEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettings;
    r.StaticField("s_Instance", &ScriptableRuntimeReflectionSystemSettings::s_Instance);
    // Ties InitializeClass to class initialization, which the instance getter triggers through
    // EnsureClassInitialized. Without this entry, s_Instance would stay null.
    r.StaticConstructor(&ScriptableRuntimeReflectionSystemSettings::InitializeClass);
    r.Method("get_system", &ScriptableRuntimeReflectionSystemSettings::get_system);
    r.Method("set_system", &ScriptableRuntimeReflectionSystemSettings::set_system);
    r.Method(
        "get_Internal_ScriptableRuntimeReflectionSystemSettings_instance",
        &ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance);
    r.Method("set_Internal_ScriptableRuntimeReflectionSystemSettings_system",
             &ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system);
}
