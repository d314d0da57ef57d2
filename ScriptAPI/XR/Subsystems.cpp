/*
 * Tracks the script objects that stand for engine subsystems and their descriptors. The engine
 * hands over a native pointer with a script object; the object stores the pointer and joins a
 * static list, and the clear and remove calls later set the pointer back to zero and drop the
 * entry. Standalone descriptors have no such pointer and are added by their own method, which also
 * reports them. SubsystemManager adds the two reload events and a static initialiser that calls
 * into the engine.
 */
#include "ScriptAPI/XR/Subsystems.h"

#include "Modules/XR/XRSubsystemBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Experimental
{
using XR::kXRModuleImage;

namespace
{
template <class F> using IC = Tarvik::InternalCall<F>;
// Handles for the engine functions called from this file. The template argument gives the
// signature and the string names the function, so both have to agree with the engine's side.
IC<SubsystemManager_StaticConstructScriptingClassMap_Function>
    s_ConstructClassMap("ZorvaEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap");
IC<SubsystemManager_ReportSingleSubsystemAnalytics_Function>
    s_Report("ZorvaEngine.Experimental.SubsystemManager::ReportSingleSubsystemAnalytics");
IC<IntegratedSubsystem_SetHandle_Function> s_SetHandle("ZorvaEngine.Experimental.IntegratedSubsystem::SetHandle");

// Takes the static by reference, so the list made on first use is stored back and later calls
// return the same one. Callers therefore never see a null list.
template <class T> Tarvik::List<T>* Lazy(Tarvik::List<T>*& list)
{
    if (list == nullptr)
        list = Tarvik::New<Tarvik::List<T>>();
    return list;
}
} // namespace

// The lists start as null and are created by the accessors below; code that needs a list goes
// through those and not through the static.
Tarvik::List<IntegratedSubsystemDescriptor*>* Internal_SubsystemDescriptors::s_IntegratedDescriptors = nullptr;
Tarvik::List<StandaloneSubsystemDescriptor*>* Internal_SubsystemDescriptors::s_StandaloneDescriptors = nullptr;
Tarvik::List<IntegratedSubsystem*>* Internal_SubsystemInstances::s_IntegratedInstances = nullptr;
Tarvik::List<Tarvik::Object*>* Internal_SubsystemInstances::s_StandaloneInstances = nullptr;
Tarvik::Action<>* SubsystemManager::reloadSubsystemsStarted = nullptr;
Tarvik::Action<>* SubsystemManager::reloadSubsystemsCompleted = nullptr;

Tarvik::List<IntegratedSubsystemDescriptor*>* Internal_SubsystemDescriptors::Integrated()
{
    return Lazy(s_IntegratedDescriptors);
}
Tarvik::List<StandaloneSubsystemDescriptor*>* Internal_SubsystemDescriptors::Standalone()
{
    return Lazy(s_StandaloneDescriptors);
}

// Duplicates are found by object identity and not by id, so two descriptors with equal ids are
// both kept. Adding A, B and A again returns true, true and false, and sends two reports.
bool Internal_SubsystemDescriptors::Internal_AddDescriptor(StandaloneSubsystemDescriptor* descriptor)
{
    Tarvik::List<StandaloneSubsystemDescriptor*>* list = Standalone();
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i] == descriptor)
            return false;
    list->Add(descriptor);
    // Reached only for a new entry, so a repeated add is not reported twice. Without a descriptor
    // there is no id to read, and a null string is passed instead.
    s_Report(reinterpret_cast<ScriptingStringPtr>(descriptor != nullptr ? descriptor->get_id() : nullptr));
    return true;
}

void Internal_SubsystemDescriptors::Internal_InitializeManagedDescriptor(intptr_t pointer, Tarvik::Object* descriptor)
{
    if (descriptor == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    // The pointer is set through the binding interface before the descriptor is listed, so an
    // entry already has its pointer when others find it. There is no search for duplicates here,
    // unlike in Internal_AddDescriptor.
    Tarvik::Cast<ISubsystemDescriptorBinding>(descriptor)->SetPtr(pointer);
    Integrated()->Add(Tarvik::Cast<IntegratedSubsystemDescriptor>(descriptor));
}

void Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors()
{
    Tarvik::List<IntegratedSubsystemDescriptor*>* list = Integrated();
    // Scripts may still hold these descriptors after the list is emptied, so each pointer is
    // zeroed first; clearing the list alone would leave them with the old address. Standalone
    // descriptors are left as they are.
    for (int32_t i = 0; i < list->Count(); ++i)
        (*list)[i]->SetPtr(0);
    list->Clear();
}

Tarvik::List<IntegratedSubsystem*>* Internal_SubsystemInstances::Integrated()
{
    return Lazy(s_IntegratedInstances);
}
Tarvik::List<Tarvik::Object*>* Internal_SubsystemInstances::Standalone()
{
    return Lazy(s_StandaloneInstances);
}

void Internal_SubsystemInstances::Internal_InitializeManagedInstance(intptr_t pointer, Tarvik::Object* instance)
{
    IntegratedSubsystem* subsystem = Tarvik::Cast<IntegratedSubsystem>(instance);
    // A null instance is turned away before anything is written, so neither the engine handle nor
    // the list is touched.
    if (subsystem == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    // The object gets its pointer first, is then announced to the engine and is listed last.
    // SetHandle receives the same object for both of its arguments.
    subsystem->m_Ptr = pointer;
    s_SetHandle(ToScriptingObject(subsystem), ToScriptingObject(subsystem));
    Integrated()->Add(subsystem);
}

void Internal_SubsystemInstances::Internal_ClearManagedInstances()
{
    // Pointers are zeroed while the list can still reach the objects; after Clear there would be
    // no way to find them from here.
    Tarvik::List<IntegratedSubsystem*>* list = Integrated();
    for (int32_t i = 0; i < list->Count(); ++i)
        Tarvik::Cast<IntegratedSubsystem>(static_cast<Tarvik::Object*>((*list)[i]))->m_Ptr = 0;
    list->Clear();
    // Standalone instances are listed as plain objects with no native pointer to reset, so
    // emptying the list is enough.
    Standalone()->Clear();
}

void Internal_SubsystemInstances::Internal_RemoveInstanceByPtr(intptr_t pointer)
{
    Tarvik::List<IntegratedSubsystem*>* list = Integrated();
    // Runs from the end because RemoveAt shifts the later entries down. With matches at 1 and 2 of
    // three entries, index 2 goes first and index 1 is still in place; counting upwards would skip
    // the second match. The loop does not stop at the first hit, so every entry with this pointer
    // is removed.
    for (int32_t i = list->Count() - 1; i >= 0; --i)
        if ((*list)[i] != nullptr && (*list)[i]->m_Ptr == pointer)
        {
            (*list)[i]->m_Ptr = 0;
            // The pointer has to be zeroed before this, since afterwards index i means another
            // entry or none.
            list->RemoveAt(i);
        }
}

void SubsystemManager::InitializeClass()
{
    s_ConstructClassMap();
}
// A script's first use of the class runs its static initialiser, which builds the script descriptors from the
// manifests read at start-up.
void SubsystemManager::add_reloadSubsystemsStarted(Tarvik::Action<>* handler)
{
    Tarvik::EnsureClassInitialized<SubsystemManager>();
    Tarvik::AddHandler(reloadSubsystemsStarted, handler);
}
void SubsystemManager::remove_reloadSubsystemsStarted(Tarvik::Action<>* handler)
{
    // Removing a handler counts as a use of the class as well, so it triggers the initialiser just
    // as adding does.
    Tarvik::EnsureClassInitialized<SubsystemManager>();
    Tarvik::RemoveHandler(reloadSubsystemsStarted, handler);
}
void SubsystemManager::add_reloadSubsystemsCompleted(Tarvik::Action<>* handler)
{
    Tarvik::EnsureClassInitialized<SubsystemManager>();
    Tarvik::AddHandler(reloadSubsystemsCompleted, handler);
}
void SubsystemManager::remove_reloadSubsystemsCompleted(Tarvik::Action<>* handler)
{
    Tarvik::EnsureClassInitialized<SubsystemManager>();
    Tarvik::RemoveHandler(reloadSubsystemsCompleted, handler);
}
// Called by name when a reload begins, with its counterpart below for the end. Neither runs the
// static initialiser; with no subscriber the call does nothing.
void SubsystemManager::Internal_ReloadSubsystemsStarted()
{
    if (Tarvik::Action<>* handler = reloadSubsystemsStarted)
        handler->Invoke();
}
void SubsystemManager::Internal_ReloadSubsystemsCompleted()
{
    if (Tarvik::Action<>* handler = reloadSubsystemsCompleted)
        handler->Invoke();
}
} // namespace ZorvaEngine::Experimental

#define XR_EXPERIMENTAL "ZorvaEngine.Experimental"
using ZorvaEngine::Experimental::XR::kXRModuleImage;
namespace xrsub = ZorvaEngine::Experimental;

TARVIK_REGISTER(xrsub::IntegratedSubsystem, kXRModuleImage, XR_EXPERIMENTAL, "IntegratedSubsystem")
{
    r.Field("m_Ptr", &xrsub::IntegratedSubsystem::m_Ptr);
}
TARVIK_REGISTER(xrsub::ISubsystemDescriptorBinding, kXRModuleImage, XR_EXPERIMENTAL, "ISubsystemDescriptorBinding")
{
    r.Method("SetPtr", &xrsub::ISubsystemDescriptorBinding::SetPtr);
}
TARVIK_REGISTER(xrsub::IntegratedSubsystemDescriptor, kXRModuleImage, XR_EXPERIMENTAL, "IntegratedSubsystemDescriptor")
{
    // Declares the interface that Internal_InitializeManagedDescriptor casts to before it sets the
    // pointer.
    r.Implements<xrsub::ISubsystemDescriptorBinding>();
    r.Field("m_Ptr", &xrsub::IntegratedSubsystemDescriptor::m_Ptr);
    r.Method("SetPtr", &xrsub::IntegratedSubsystemDescriptor::SetPtr);
}
TARVIK_REGISTER(xrsub::StandaloneSubsystemDescriptor, kXRModuleImage, XR_EXPERIMENTAL, "StandaloneSubsystemDescriptor")
{
    r.Field("m_Id", &xrsub::StandaloneSubsystemDescriptor::m_Id);
    r.Method("get_id", &xrsub::StandaloneSubsystemDescriptor::get_id);
}
TARVIK_REGISTER(xrsub::Internal_SubsystemDescriptors, kXRModuleImage, XR_EXPERIMENTAL, "Internal_SubsystemDescriptors")
{
    using D = xrsub::Internal_SubsystemDescriptors;
    const auto hidden = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.StaticField("s_IntegratedDescriptors", &D::s_IntegratedDescriptors).Flags(hidden);
    r.StaticField("s_StandaloneDescriptors", &D::s_StandaloneDescriptors).Flags(hidden);
    // Just the entry points are registered; the Integrated and Standalone accessors stay internal
    // to the C++ side.
    r.Method("Internal_AddDescriptor", &D::Internal_AddDescriptor);
    r.Method("Internal_InitializeManagedDescriptor", &D::Internal_InitializeManagedDescriptor);
    r.Method("Internal_ClearManagedDescriptors", &D::Internal_ClearManagedDescriptors);
}
TARVIK_REGISTER(xrsub::Internal_SubsystemInstances, kXRModuleImage, XR_EXPERIMENTAL, "Internal_SubsystemInstances")
{
    using I = xrsub::Internal_SubsystemInstances;
    const auto hidden = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.StaticField("s_IntegratedInstances", &I::s_IntegratedInstances).Flags(hidden);
    r.StaticField("s_StandaloneInstances", &I::s_StandaloneInstances).Flags(hidden);
    r.Method("Internal_InitializeManagedInstance", &I::Internal_InitializeManagedInstance);
    r.Method("Internal_ClearManagedInstances", &I::Internal_ClearManagedInstances);
    r.Method("Internal_RemoveInstanceByPtr", &I::Internal_RemoveInstanceByPtr);
}
TARVIK_REGISTER(xrsub::SubsystemManager, kXRModuleImage, XR_EXPERIMENTAL, "SubsystemManager")
{
    using M = xrsub::SubsystemManager;
    const auto hidden = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.StaticField("reloadSubsystemsStarted", &M::reloadSubsystemsStarted).Flags(hidden);
    r.StaticField("reloadSubsystemsCompleted", &M::reloadSubsystemsCompleted).Flags(hidden);
    // Names InitializeClass as the class's static initialiser, the one that EnsureClassInitialized
    // brings about in the add and remove methods.
    r.StaticConstructor(&M::InitializeClass);
    r.Method("add_reloadSubsystemsStarted", &M::add_reloadSubsystemsStarted);
    r.Method("remove_reloadSubsystemsStarted", &M::remove_reloadSubsystemsStarted);
    r.Method("add_reloadSubsystemsCompleted", &M::add_reloadSubsystemsCompleted);
    r.Method("remove_reloadSubsystemsCompleted", &M::remove_reloadSubsystemsCompleted);
    r.Method("Internal_ReloadSubsystemsStarted", &M::Internal_ReloadSubsystemsStarted);
    r.Method("Internal_ReloadSubsystemsCompleted", &M::Internal_ReloadSubsystemsCompleted);
}
