#pragma once
// The reflection-probe system scripts may install: the engine keeps the settings' wrapper and ticks it once a
// frame ("Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes"); the wrapper ticks whatever
// system is installed. The built-in system, installed before the first scene loads, runs the engine's own
// real-time probe update.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
namespace Experimental
{
namespace Rendering
{
class IScriptableRuntimeReflectionSystem : public Tarvik::IDisposable
{
    TARVIK_INTERFACE(IScriptableRuntimeReflectionSystem)

public:
    // True when a probe finished rendering in this tick.
    virtual bool TickRealtimeProbes() = 0;

protected:
    ~IScriptableRuntimeReflectionSystem() = default;
};

class BuiltinRuntimeReflectionSystem final : public Tarvik::Object, public IScriptableRuntimeReflectionSystem
{
    TARVIK_CLASS(BuiltinRuntimeReflectionSystem, Tarvik::Object)

public:
    BuiltinRuntimeReflectionSystem() = default;

    bool TickRealtimeProbes() override;
    void Dispose() override { Dispose(true); }
    void Dispose(bool /*disposing*/) {}

    static BuiltinRuntimeReflectionSystem* Internal_BuiltinRuntimeReflectionSystem_New();
};

class ScriptableRuntimeReflectionSystemWrapper final : public Tarvik::Object
{
    TARVIK_CLASS(ScriptableRuntimeReflectionSystemWrapper, Tarvik::Object)

public:
    IScriptableRuntimeReflectionSystem* get_implementation() const { return m_Implementation; }
    void set_implementation(IScriptableRuntimeReflectionSystem* value) { m_Implementation = value; }

    // The engine's tick: false without a system, else the system's answer, also written to `result`.
    bool Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(bool& result);

    IScriptableRuntimeReflectionSystem* m_Implementation = nullptr;
};

class ScriptableRuntimeReflectionSystemSettings final : public Tarvik::Object
{
    TARVIK_CLASS(ScriptableRuntimeReflectionSystemSettings, Tarvik::Object)

public:
    static void InitializeClass();

    // The installed system; setting another one disposes the previous one and tells the engine.
    static IScriptableRuntimeReflectionSystem* get_system();
    static void set_system(IScriptableRuntimeReflectionSystem* value);

    // The engine's entries.
    static ScriptableRuntimeReflectionSystemWrapper* get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
    static void
    set_Internal_ScriptableRuntimeReflectionSystemSettings_system(IScriptableRuntimeReflectionSystem* value);

    static ScriptableRuntimeReflectionSystemWrapper* s_Instance;
};
} // namespace Rendering
} // namespace Experimental
} // namespace ZorvaEngine
