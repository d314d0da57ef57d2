#pragma once
// The native side of a script component (and of a scriptable-object asset, hosted without a game object):
// it owns the link to the script instance and turns the engine's lifecycle into calls of the script's
// message methods. Every call reports its script exception with this behaviour as context and goes on.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Mono/ManagedMonoBehaviourRef.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"

#include <cstdint>

struct Coroutine;
class AudioCustomFilter;
namespace FMOD
{
class DSP;
}

class MonoBehaviour : public Behaviour, public IManagedObjectHost
{
    ZORVA_DECLARE_OBJECT(MonoBehaviour, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;
    void WillDestroyGameObject() override;
    // A behaviour destroyed alone, its game object staying: it gets its destroy message as it would with the
    // game object.
    void WillDestroyComponent();
    const char* GetName() const override;
    void SetName(const char* name) override;
    uint32_t GetSupportedMessages() override;
    // The script instance is this behaviour's wrapper: no generic wrapper is ever made for it.
    bool HasOwnScriptInstance() const override { return true; }

    void Update() override { CallUpdateMethod(kSlotUpdate); }
    void FixedUpdate() override { CallUpdateMethod(kSlotFixedUpdate); }
    void LateUpdate() override { CallUpdateMethod(kSlotLateUpdate); }

    SerializableManagedRef* GetManagedReference() override { return &m_ManagedReference; }
    ManagedMonoBehaviourRef& GetManagedMonoReference() { return m_ManagedReference; }
    ScriptingObjectPtr GetInstance() const;
    // The instance exists and still points back to this behaviour.
    bool IsInstanceAlive() const;
    bool IsScriptableObject() const;
    MonoScriptCache* GetScriptCache() const { return m_ManagedReference.GetScriptCache(); }
    const char* GetScriptClassName() const;

    void CallUpdateMethod(int slot);
    // Calls the method with no or one argument; an enumerator result starts as a coroutine, which is returned
    // while it still runs.
    Coroutine* InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    // Slot call with exception logging; false when the call raised.
    bool CallMethod(int slot);
    // A script call may destroy this behaviour (DestroyImmediate on its game object): these answer whether
    // it still exists afterwards, and nothing of it may be touched when it does not.
    bool CallAwake();
    bool CallStart();

    bool AwakeCalled() const { return m_AwakeCalled != 0; }
    bool StartCalled() const { return m_StartCalled != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }
    // Whether the immediate-mode GUI lays this behaviour out (scripts' useGUILayout).
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    // One OnGUI call through the GUI module; whether the event was used.
    bool CallOnGUI(int32_t layoutType, int32_t skinMode, int32_t displayIndex);
    // Made on the first GUI call.
    GUIControlIDList& GetGUIControlIDList();
    uint32_t GetGUIDisplayMask() const { return m_GUIDisplayMask; }
    bool IsGUIReceiver() const { return m_GUINode.IsLinked(); }

    // Coroutines: the start calls answer a script handle on a coroutine that still runs, else null.
    ScriptingObjectPtr StartCoroutine(const char* methodName, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    // Starts the result when the method returns System.Collections.IEnumerator.
    Coroutine* StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr result);
    void StopCoroutine(const char* methodName);
    void StopCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineHandle(Coroutine* coroutine);
    void StopAllCoroutines();
    IntrusiveList<Coroutine>& GetActiveCoroutines() { return m_ActiveCoroutines; }
    // Leaving the manager because the game object deactivates also stops the coroutines.
    void Deactivate(int operation) override;

    // Called by the managed reference around a rebuild.
    bool IsAddedToManager() const { return IsActiveAndEnabled(); }
    void RemoveFromManagerForRebuild() { RemoveFromManager(); }
    void AddToManagerAfterRebuild();
    // With an OnRenderImage method and a camera on the game object: the method becomes one of the camera's
    // image effects, its event and flags read from the method's attributes.
    void AddImageEffectToCamera();

    // The script audio filter's DSP: the filter is made (through the audio module) when the script has an
    // OnAudioFilterRead method and the game object is active; null without the audio module. The DSP is
    // bypassed while the behaviour is not active and enabled.
    FMOD::DSP* GetOrCreateAudioFilterDSP();
    // Without making anything.
    FMOD::DSP* GetAudioFilterDSP() const;
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    bool IsStateMachine() const;
    bool GameObjectActive() const;
    void UnlinkLists();
    // With an OnGUI method: joins the GUI's receivers, or says that the GUI module is absent.
    void RegisterGUIReceiver();
    void DestroyAudioCustomFilter();

    core::string m_Name;
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ManagedMonoBehaviourRef m_ManagedReference;
    IntrusiveList<Coroutine> m_ActiveCoroutines;
    uint8_t m_AwakeCalled = 0;
    uint8_t m_StartCalled = 0;
    uint8_t m_UseGUILayout = 1;
    uint8_t m_IsDestroying = 0;
    int32_t m_GUIKey = 1;
    GUIReceiverListNode m_GUINode;
    GUIControlIDList* m_GUIControlIDList = nullptr;
    uint32_t m_GUIDisplayMask = 1;
};

bool IsObjectMonoBehaviour(const Object* object);
// Engine shutdown: every script host still loaded and not being destroyed releases its script instance,
// in script execution order.
void ReleaseScriptHostsAtShutdown();
