/*
 * Carries XR events and subsystem bookkeeping from native code into scripts. An invoker reads its
 * method from the shared XRScriptingClasses table, builds a ScriptingInvocation, adds the
 * arguments in the script method's parameter order and hands it to RunManagedCallback with the
 * caller's exception slot. Static methods get an invocation built from the method alone. Instance
 * methods resolve the subsystem's handle first, and HasTarget must approve the result before
 * anything is run. The helpers in xrtable hold the sequences that several invokers share.
 */
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
namespace xrtable
{
// A subsystem without a script object has nobody to tell: nothing is called.
bool HasTarget(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    // Tests the object stored in the invocation instead of resolving the handle again, so the
    // object checked is the very one that will be called. Invocations of static methods have no
    // target and must not be sent through this test.
    if (invocation.object != nullptr)
        return true;
    // No call follows to fill the slot, so it is cleared here; otherwise a caller that reads it
    // could take an old value for a new exception.
    if (exception != nullptr)
        *exception = nullptr;
    return false;
}

// Serves the static methods that take no arguments: the two clear calls and the two reload
// notices.
void RunStatic(ScriptingMethodPtr method, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(method);
    RunManagedCallback(invocation, exception);
}

// The pointer goes in before the object, as the two Initialize methods that use this helper take
// them in that order. Neither value is tested here, so a null is passed on as it is.
void RunWithPointerAndObject(ScriptingMethodPtr method, void* native, ScriptingObjectPtr object,
                             ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(method);
    invocation.AddIntPtr(native);
    invocation.AddObject(object);
    RunManagedCallback(invocation, exception);
}

// Shared by the added, removed and updated events, which differ only in the method they pass. The
// plane is untyped here, so the caller must point it at the record layout the script method
// expects.
void RunPlaneEvent(ScriptingMethodPtr method, const ScriptingGCHandle& subsystem, void* plane,
                   ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(subsystem.Resolve(), method);
    // The target is tested before the plane is added, so an event without a listener object never
    // hands the plane pointer on.
    if (!HasTarget(invocation, exception))
        return;
    invocation.AddStruct(plane);
    RunManagedCallback(invocation, exception);
}
} // namespace xrtable
} // namespace

void Invoke_Internal_SubsystemDescriptors_Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception)
{
    xrtable::RunStatic(XRScriptingClasses::Get().internal_SubsystemDescriptors_Internal_ClearManagedDescriptors,
                       exception);
}

void Invoke_Internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor(void* nativeDescriptor,
                                                                               ScriptingObjectPtr descriptor,
                                                                               ScriptingExceptionPtr* exception)
{
    // The native descriptor travels as a plain pointer value and its script counterpart as an
    // object, which lets the script side tie the two together.
    xrtable::RunWithPointerAndObject(
        XRScriptingClasses::Get().internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor, nativeDescriptor,
        descriptor, exception);
}

void Invoke_Internal_SubsystemInstances_Internal_ClearManagedInstances(ScriptingExceptionPtr* exception)
{
    xrtable::RunStatic(XRScriptingClasses::Get().internal_SubsystemInstances_Internal_ClearManagedInstances, exception);
}

void Invoke_Internal_SubsystemInstances_Internal_InitializeManagedInstance(void* nativeSubsystem,
                                                                           ScriptingObjectPtr subsystem,
                                                                           ScriptingExceptionPtr* exception)
{
    xrtable::RunWithPointerAndObject(
        XRScriptingClasses::Get().internal_SubsystemInstances_Internal_InitializeManagedInstance, nativeSubsystem,
        subsystem, exception);
}

void Invoke_SubsystemManager_Internal_ReloadSubsystemsStarted(ScriptingExceptionPtr* exception)
{
    xrtable::RunStatic(XRScriptingClasses::Get().subsystemManager_Internal_ReloadSubsystemsStarted, exception);
}

void Invoke_SubsystemManager_Internal_ReloadSubsystemsCompleted(ScriptingExceptionPtr* exception)
{
    xrtable::RunStatic(XRScriptingClasses::Get().subsystemManager_Internal_ReloadSubsystemsCompleted, exception);
}

void Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(const ScriptingGCHandle& subsystem,
                                                       ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(subsystem.Resolve(),
                                   XRScriptingClasses::Get().xrCameraSubsystem_InvokeFrameReceivedEvent);
    // The event has no arguments, so the invocation is complete once it is built and only the
    // target test stands before the call.
    if (xrtable::HasTarget(invocation, exception))
        RunManagedCallback(invocation, exception);
}

void Invoke_XRDepthSubsystem_InvokePointCloudUpdatedEvent(const ScriptingGCHandle& subsystem,
                                                          ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(subsystem.Resolve(),
                                   XRScriptingClasses::Get().xrDepthSubsystem_InvokePointCloudUpdatedEvent);
    if (xrtable::HasTarget(invocation, exception))
        RunManagedCallback(invocation, exception);
}

void Invoke_XRDisplaySubsystem_InvokeDisplayFocusChanged(bool focused, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = XRScriptingClasses::Get().xrDisplaySubsystem_InvokeDisplayFocusChanged;
    // Without the method there is nothing to call. This return leaves the exception slot as it
    // was, unlike HasTarget, so a caller that reads the slot should set it to null beforehand.
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddBoolean(focused);
    RunManagedCallback(invocation, exception);
}

void Invoke_XRMeshSubsystem_InvokeMeshReadyDelegate(void* result, ScriptingObjectPtr onComplete,
                                                    ScriptingExceptionPtr* exception)
{
    // The callback object is an argument of a static method and not the target, so no target test
    // applies and a null callback is passed on to the script side.
    ScriptingInvocation invocation(XRScriptingClasses::Get().xrMeshSubsystem_InvokeMeshReadyDelegate);
    invocation.AddStruct(result);
    invocation.AddObject(onComplete);
    RunManagedCallback(invocation, exception);
}

void Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent(const ScriptingGCHandle& subsystem, void* plane,
                                                   ScriptingExceptionPtr* exception)
{
    xrtable::RunPlaneEvent(XRScriptingClasses::Get().xrPlaneSubsystem_InvokePlaneAddedEvent, subsystem, plane,
                           exception);
}

void Invoke_XRPlaneSubsystem_InvokePlaneRemovedEvent(const ScriptingGCHandle& subsystem, void* plane,
                                                     ScriptingExceptionPtr* exception)
{
    xrtable::RunPlaneEvent(XRScriptingClasses::Get().xrPlaneSubsystem_InvokePlaneRemovedEvent, subsystem, plane,
                           exception);
}

void Invoke_XRPlaneSubsystem_InvokePlaneUpdatedEvent(const ScriptingGCHandle& subsystem, void* plane,
                                                     ScriptingExceptionPtr* exception)
{
    xrtable::RunPlaneEvent(XRScriptingClasses::Get().xrPlaneSubsystem_InvokePlaneUpdatedEvent, subsystem, plane,
                           exception);
}

void Invoke_XRReferencePointSubsystem_InvokeReferencePointUpdatedEvent(const ScriptingGCHandle& subsystem,
                                                                       void* referencePoint,
                                                                       int32_t previousTrackingState,
                                                                       void* previousPose,
                                                                       ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(
        subsystem.Resolve(), XRScriptingClasses::Get().xrReferencePointSubsystem_InvokeReferencePointUpdatedEvent);
    if (!xrtable::HasTarget(invocation, exception))
        return;
    // The order is the current record, then the previous state, then the previous pose. Both
    // records go by address and the state by value.
    invocation.AddStruct(referencePoint);
    invocation.AddEnum(previousTrackingState);
    invocation.AddStruct(previousPose);
    RunManagedCallback(invocation, exception);
}

void Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(const ScriptingGCHandle& subsystem,
                                                               int32_t trackingState, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(subsystem.Resolve(),
                                   XRScriptingClasses::Get().xrSessionSubsystem_InvokeTrackingStateChangedEvent);
    if (!xrtable::HasTarget(invocation, exception))
        return;
    // The state is added as an enumeration from its integer value; no range check is made here.
    invocation.AddEnum(trackingState);
    RunManagedCallback(invocation, exception);
}
