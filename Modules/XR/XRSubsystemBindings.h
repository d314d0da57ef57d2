#pragma once
// Native ends of the subsystem module's internal calls: a script subsystem binding its native subsystem to
// itself, the analytics report of one subsystem id, and the build of the script-side descriptors.

#include "Runtime/Scripting/ScriptingTypes.h"

typedef void IntegratedSubsystem_SetHandle_Function(ScriptingObjectPtr self, ScriptingObjectPtr inst);
typedef void SubsystemManager_ReportSingleSubsystemAnalytics_Function(ScriptingStringPtr id);
typedef void SubsystemManager_StaticConstructScriptingClassMap_Function();

// The native subsystem from self's first field; System.ArgumentNullException ("_zorva_self") for a null self or
// pointer; otherwise the subsystem's script handle becomes a weak handle on inst.
IntegratedSubsystem_SetHandle_Function IntegratedSubsystem_CUSTOM_SetHandle;
SubsystemManager_ReportSingleSubsystemAnalytics_Function SubsystemManager_CUSTOM_ReportSingleSubsystemAnalytics;
SubsystemManager_StaticConstructScriptingClassMap_Function SubsystemManager_CUSTOM_StaticConstructScriptingClassMap;

void Register_ZorvaEngine_Experimental_IntegratedSubsystem_SetHandle();
void Register_ZorvaEngine_Experimental_SubsystemManager_ReportSingleSubsystemAnalytics();
void Register_ZorvaEngine_Experimental_SubsystemManager_StaticConstructScriptingClassMap();
