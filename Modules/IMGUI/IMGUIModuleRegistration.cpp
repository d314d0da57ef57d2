/*
 * Runs a script's OnGUI method for one display inside a matched begin and end of a GUI pass, and
 * installs the module that does so into the engine. Initialization publishes the one module
 * object, hooks the manager's repaint and queued-event functions into the player loop, then
 * creates the manager and the GUI states; cleanup takes these down again. Domain callbacks raise
 * and lower a suspended flag in the GUI global state, and RunOnGUI refuses to run while it is set.
 */
#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "artifacts/iOS/codegenerator/IMGUIScriptingClasses.h"

namespace
{
// Non-null only between initialization and cleanup. Both test it first, so a repeated call of
// either does nothing.
IMGUIModule* s_Module = nullptr;

void SuspendBeforeDomainUnload()
{
    SetIMGUISuspended(true);
}

void ResumeWhenScriptingIsReady()
{
    SetIMGUISuspended(false);
}

// Yields null when the ID resolves to no object or to one that is not a MonoBehaviour, so the cast
// is reached only for the right type.
ScriptingObjectPtr ScriptInstanceOf(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr || !IsObjectMonoBehaviour(object))
        return nullptr;
    return static_cast<MonoBehaviour*>(object)->GetInstance();
}
} // namespace

void SetIMGUISuspended(bool suspended)
{
    // The domain callbacks are registered before the states are created and stay registered until
    // after they are destroyed, so a call can arrive with no state to write to.
    if (HasGUIStates())
        GetGUIState().GetGlobalState().suspended = suspended ? 1 : 0;
}

bool IMGUIModule::RunOnGUI(int32_t displayIndex, GUIControlIDList& list, int32_t layoutType, int32_t skinMode,
                           ScriptingMethodPtr method, int32_t instanceID)
{
    if (!HasGUIStates() || displayIndex < 0 || displayIndex >= GUIState::kDisplayCount)
        return false;
    GUIState& state = GetGUIStateForDisplay(displayIndex);
    if (state.GetGlobalState().suspended)
        return false;
    // Resolved before the clip frame and the pass are opened, so a refusal here leaves nothing to
    // close.
    ScriptingObjectPtr instance = ScriptInstanceOf(instanceID);
    if (instance == nullptr || method == nullptr)
        return false;

    // The clip frame encloses the pass: it opens first and, when nothing throws, closes last.
    state.m_GUIClipState.BeginFrame(state.GetEvent());
    state.BeginOnGUI(list);
    ScriptingExceptionPtr exception = nullptr;
    Invoke_GUIUtility_BeginGUI(skinMode, instanceID, layoutType, &exception);
    // If BeginGUI itself raised, the script method is skipped and its exception takes the same
    // path as one from OnGUI.
    if (exception == nullptr)
    {
        ScriptingInvocation call(instance, method);
        // The exception comes back unlogged because EndGUIFromException first decides whether it
        // is handled; only an unhandled one is logged below.
        call.logException = false;
        call.Invoke(&exception);
    }
    if (exception != nullptr)
    {
        const bool handled = Invoke_GUIUtility_EndGUIFromException(exception);
        // Clips pushed before the throw have missed their pops, so the stack is dropped whole
        // instead of going through EndFrame, which checks the balance.
        state.m_GUIClipState.Clear();
        state.EndOnGUI();
        if (!handled)
        {
            LogScriptingException(exception, instanceID, nullptr, false);
            return false;
        }
    }
    else
    {
        Invoke_GUIUtility_EndGUI(layoutType);
        state.EndOnGUI();
        state.m_GUIClipState.EndFrame(state.GetEvent());
    }
    // Also reached after a handled exception, so an event used before the script left its pass
    // early still counts as used.
    return state.GetEvent().type == GUIEvent::kUsed;
}

void IMGUIModule::AddGUIReceiver(GUIReceiverListNode& node)
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->AddReceiver(node);
}

ScriptingClassPtr IMGUIModule::GetGUIStyleClass()
{
    return IMGUIScriptingClasses::Get().guiStyle;
}

uint32_t IMGUIModule::GetGUITargetDisplayMask(ScriptingClassPtr klass)
{
    // Without the script side's attribute lookup every display is drawn, as for a class without attribute.
    if (klass == nullptr || IMGUIScriptingClasses::Get().guiTargetAttribute_GetGUITargetAttrValue == nullptr)
        return 1;
    ScriptingExceptionPtr exception = nullptr;
    const int32_t value =
        Invoke_GUITargetAttribute_GetGUITargetAttrValue(ScriptingClassGetSystemType(klass), "OnGUI", &exception);
    if (exception != nullptr || value == -1)
        return 1;
    return uint32_t(value);
}

void InitializeIMGUIModule()
{
    if (s_Module != nullptr)
        return;
    s_Module = ZORVA_NEW_ALIGNED(IMGUIModule, kMemEditorGui, 16)();
    SetIIMGUI(s_Module);
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.hooks[kFrameHookRenderGUI] = &GUIManager::RepaintDisplay;
    callbacks.systems[kPlayerLoop_PreUpdate_IMGUISendQueuedEvents] = &GUIManager::SendQueuedEvents;
    CreateGUIManager();
    GlobalCallbacks& record = GetModuleCallbackRecord();
    record.beforeDomainUnload.Register(&SuspendBeforeDomainUnload);
    GetScriptingReadyCallbacks().Register(&ResumeWhenScriptingIsReady);
    CreateGUIStates();
}

void CleanupIMGUIModule()
{
    if (s_Module == nullptr)
        return;
    DestroyGUIStates();
    DestroyGUIManager();
    GlobalCallbacks& record = GetModuleCallbackRecord();
    record.beforeDomainUnload.Unregister(&SuspendBeforeDomainUnload);
    GetScriptingReadyCallbacks().Unregister(&ResumeWhenScriptingIsReady);
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    // Cleared only while the slot still holds this module's function, so a hook installed by
    // someone else survives.
    if (callbacks.hooks[kFrameHookRenderGUI] == &GUIManager::RepaintDisplay)
        callbacks.hooks[kFrameHookRenderGUI] = nullptr;
    if (callbacks.systems[kPlayerLoop_PreUpdate_IMGUISendQueuedEvents] == &GUIManager::SendQueuedEvents)
        callbacks.systems[kPlayerLoop_PreUpdate_IMGUISendQueuedEvents] = nullptr;
    CleanupGUIStyleStatics();
    ResetDefaultSkin();
    ZORVA_DELETE(s_Module, kMemEditorGui);
    // Lets a later initialization build the module again.
    s_Module = nullptr;
    SetIIMGUI(nullptr);
}
