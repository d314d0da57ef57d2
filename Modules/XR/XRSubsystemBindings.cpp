/*
 * Carries script calls over to native subsystems and their manager. Each entry runs its body
 * inside RunInternalCall, and the registrations at the end tie it to the script method's full
 * name. SetHandle changes one subsystem, while the other two hand their work to the manager.
 */
#include "Modules/XR/XRSubsystemBindings.h"

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

void IntegratedSubsystem_CUSTOM_SetHandle(ScriptingObjectPtr self_, ScriptingObjectPtr inst)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            ScriptingReferenceSlot self(self_);
            // For a null self or pointer the exception is set and null comes back, so the store
            // below is skipped.
            XRSubsystem* subsystem = CheckedNativeRecord<XRSubsystem>(self, exception);
            if (subsystem != nullptr)
                subsystem->scriptHandle.AcquireWeak(inst);
        });
}

void SubsystemManager_CUSTOM_ReportSingleSubsystemAnalytics(ScriptingStringPtr id_)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr&)
        {
            ScriptingStringArgument id(id_);
            // A static call, so no manager object is needed; the id is sent as given, without a
            // check that a descriptor has it.
            XRSubsystemManager::ReportSingleSubsystemInfo(id.ToUtf8());
        });
}

void SubsystemManager_CUSTOM_StaticConstructScriptingClassMap()
{
    // The manager clears the script-side descriptors before building them, so a repeated call
    // replaces them instead of adding duplicates.
    XRSubsystemManager::Get().ConstructScriptDescriptors();
}

// The text is the name the script method is bound by; renaming only one side breaks the binding.
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Experimental_IntegratedSubsystem_SetHandle,
                                  IntegratedSubsystem_SetHandle_Function,
                                  "ZorvaEngine.Experimental.IntegratedSubsystem::SetHandle",
                                  IntegratedSubsystem_CUSTOM_SetHandle)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Experimental_SubsystemManager_ReportSingleSubsystemAnalytics,
                                  SubsystemManager_ReportSingleSubsystemAnalytics_Function,
                                  "ZorvaEngine.Experimental.SubsystemManager::ReportSingleSubsystemAnalytics",
                                  SubsystemManager_CUSTOM_ReportSingleSubsystemAnalytics)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Experimental_SubsystemManager_StaticConstructScriptingClassMap,
                                  SubsystemManager_StaticConstructScriptingClassMap_Function,
                                  "ZorvaEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap",
                                  SubsystemManager_CUSTOM_StaticConstructScriptingClassMap)
