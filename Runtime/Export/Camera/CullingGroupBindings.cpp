/*
 * Both internal calls resolve the native group from the script object in ReleaseCullingGroup, then
 * pass it to Dispose or FinalizerFailure. The two differ only in the error logged before the group
 * is freed.
 */
#include "Runtime/Export/Camera/CullingGroupBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Utilities/LogAssert.h"

namespace CullingGroup_Bindings
{
void Dispose(::CullingGroup* group)
{
    ZORVA_DELETE(group, kMemCulling);
}

void FinalizerFailure(::CullingGroup* group)
{
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.");
    // The report does not spare the group: its pointer is as dead after this call as after
    // Dispose.
    Dispose(group);
}
} // namespace CullingGroup_Bindings

namespace
{
template <class Release> void ReleaseCullingGroup(ScriptingObjectPtr self_, Release release)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            ScriptingReferenceSlot self(self_);
            // For a null object or pointer the check fills the exception and yields null, so the
            // release function receives only a non-null group.
            if (::CullingGroup* group = CheckedNativeRecord<::CullingGroup>(self, exception))
                release(group);
        });
}
} // namespace

void CullingGroup_CUSTOM_DisposeInternal(ScriptingObjectPtr self)
{
    ReleaseCullingGroup(self, &CullingGroup_Bindings::Dispose);
}

void CullingGroup_CUSTOM_FinalizerFailure(ScriptingObjectPtr self)
{
    ReleaseCullingGroup(self, &CullingGroup_Bindings::FinalizerFailure);
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(CullingGroup, DisposeInternal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(CullingGroup, FinalizerFailure)
