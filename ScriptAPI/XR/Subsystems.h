#pragma once
// ZorvaEngine.Experimental's subsystem classes: script objects of the engine's subsystems and descriptors, and
// the registries of them that the engine fills, clears and trims by name.

#include "ScriptAPI/XR/XRRecords.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::Experimental
{
// A running engine subsystem; its pointer is 0 once the engine has let it go.
class IntegratedSubsystem : public Tarvik::Object
{
    TARVIK_CLASS(IntegratedSubsystem, Tarvik::Object)

public:
    intptr_t m_Ptr = 0; // read by the engine's checked reference, so the first field
};

class ISubsystemDescriptorBinding
{
    TARVIK_INTERFACE(ISubsystemDescriptorBinding)

public:
    virtual void SetPtr(intptr_t pointer) = 0;
};

class IntegratedSubsystemDescriptor : public Tarvik::Object, public ISubsystemDescriptorBinding
{
    TARVIK_CLASS(IntegratedSubsystemDescriptor, Tarvik::Object)

public:
    intptr_t m_Ptr = 0;
    void SetPtr(intptr_t pointer) override { m_Ptr = pointer; }
};

// A descriptor that scripts provide themselves, known by its id.
class StandaloneSubsystemDescriptor : public Tarvik::Object
{
    TARVIK_CLASS(StandaloneSubsystemDescriptor, Tarvik::Object)

public:
    Tarvik::String* m_Id = nullptr;
    Tarvik::String* get_id() const { return m_Id; }
};

class Internal_SubsystemDescriptors final : public Tarvik::Object
{
    TARVIK_CLASS(Internal_SubsystemDescriptors, Tarvik::Object)

public:
    // True when the descriptor was new to the list, which reports it once.
    static bool Internal_AddDescriptor(StandaloneSubsystemDescriptor* descriptor);
    // A null descriptor raises System.NullReferenceException.
    static void Internal_InitializeManagedDescriptor(intptr_t pointer, Tarvik::Object* descriptor);
    static void Internal_ClearManagedDescriptors();

    static Tarvik::List<IntegratedSubsystemDescriptor*>* Integrated();
    static Tarvik::List<StandaloneSubsystemDescriptor*>* Standalone();

    static Tarvik::List<IntegratedSubsystemDescriptor*>* s_IntegratedDescriptors;
    static Tarvik::List<StandaloneSubsystemDescriptor*>* s_StandaloneDescriptors;
};

class Internal_SubsystemInstances final : public Tarvik::Object
{
    TARVIK_CLASS(Internal_SubsystemInstances, Tarvik::Object)

public:
    static void Internal_InitializeManagedInstance(intptr_t pointer, Tarvik::Object* instance);
    static void Internal_ClearManagedInstances();
    // Every instance of the pointer leaves the list with pointer 0; the rest keep their order.
    static void Internal_RemoveInstanceByPtr(intptr_t pointer);

    static Tarvik::List<IntegratedSubsystem*>* Integrated();
    static Tarvik::List<Tarvik::Object*>* Standalone();

    static Tarvik::List<IntegratedSubsystem*>* s_IntegratedInstances;
    static Tarvik::List<Tarvik::Object*>* s_StandaloneInstances;
};

class SubsystemManager final : public Tarvik::Object
{
    TARVIK_CLASS(SubsystemManager, Tarvik::Object)

public:
    static void InitializeClass();
    static void add_reloadSubsystemsStarted(Tarvik::Action<>* handler);
    static void remove_reloadSubsystemsStarted(Tarvik::Action<>* handler);
    static void add_reloadSubsystemsCompleted(Tarvik::Action<>* handler);
    static void remove_reloadSubsystemsCompleted(Tarvik::Action<>* handler);
    static void Internal_ReloadSubsystemsStarted();
    static void Internal_ReloadSubsystemsCompleted();

    static Tarvik::Action<>* reloadSubsystemsStarted;
    static Tarvik::Action<>* reloadSubsystemsCompleted;
};
} // namespace ZorvaEngine::Experimental
