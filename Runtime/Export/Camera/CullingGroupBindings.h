#pragma once
// Native ends of ZorvaEngine.CullingGroup's release: Dispose and the finaliser's report of a group nobody
// disposed. Both read the native group from the script object's first field and raise
// System.ArgumentNullException ("_zorva_self") for a null object or pointer.

#include "Runtime/Scripting/ScriptingTypes.h"

class CullingGroup;

namespace CullingGroup_Bindings
{
// Unlists the group (the last one takes its place), drops its arrays and handle and frees it.
void Dispose(::CullingGroup* group);
// Logs that the group was not disposed, then releases it as Dispose does.
void FinalizerFailure(::CullingGroup* group);
} // namespace CullingGroup_Bindings

typedef void CullingGroup_DisposeInternal_Function(ScriptingObjectPtr self);
typedef void CullingGroup_FinalizerFailure_Function(ScriptingObjectPtr self);

CullingGroup_DisposeInternal_Function CullingGroup_CUSTOM_DisposeInternal;
CullingGroup_FinalizerFailure_Function CullingGroup_CUSTOM_FinalizerFailure;

void Register_ZorvaEngine_CullingGroup_DisposeInternal();
void Register_ZorvaEngine_CullingGroup_FinalizerFailure();
