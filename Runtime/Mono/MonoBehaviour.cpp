/*
 * Turns engine lifecycle events, messages and GUI calls into calls on a script instance, finding
 * each method by slot in the script's cache. Loading or enabling leads to AwakeFromLoad and
 * AddToManager, which run Awake and OnEnable, queue Start and link the behaviour into the update
 * lists; RemoveFromManager and PrepareDestroy undo this. Messages take a separate path through the
 * two dispatch callbacks registered at class initialization. A script call can destroy the
 * behaviour it was made on, so the code saves the instance ID first and looks it up again before
 * touching members. Methods that return an enumerator become coroutines owned by the behaviour,
 * and the stop calls at the end search that list.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/CallMethodWithArgument.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRefTransfer.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
const char* const kFile = "Runtime/Mono/MonoBehaviour";
// The start step with the first start-up-frame, fixed-rate or per-frame run of the delayed calls.
constexpr int32_t kStartStepMode = DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                                   DelayedCallManager::kRunStartupFrame;

// The cast goes down to MonoBehaviour first because IManagedObjectHost is its second base: the
// implicit conversion on return then adjusts the address, which reinterpreting the Object pointer
// would not do.
IManagedObjectHost* HostAccessor(Object& object)
{
    return static_cast<MonoBehaviour*>(&object);
}

const TypeAttribute kMonoBehaviourAttributes[] = {
    {&kManagedObjectHostAttribute, reinterpret_cast<const void*>(&HostAccessor)}};

// Can answer null; AddToManager and RemoveFromManager test for that before they queue or cancel
// the delayed Start.
DelayedCallManager* DelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetManagerBySlot(ManagerContext::kDelayedCallManager));
}

// The load mode an Animator passes after writing animated values into a component.
constexpr int kAnimatedPropertiesMode = 16;

// Whether the behaviour a script call was made on still exists: the call may have destroyed it and given its
// memory back, so only its remembered instance ID is asked, never the object.
bool StillExists(const MonoBehaviour* behaviour, InstanceID self)
{
    return Object::IDToPointer(self) == behaviour;
}

// The object can arrive as null, in which case there is nothing left to start. Running after an
// update has already started the script is harmless, since CallStart returns at once when its flag
// is set.
int32_t DelayedStartStep(Object* object, void*)
{
    if (object != nullptr)
        static_cast<MonoBehaviour*>(object)->CallStart();
    return 0;
}

ScriptingObjectPtr ArgumentOf(MonoBehaviour& behaviour, const MessageData& data)
{
    if (data.type == nullptr)
        return nullptr;
    if (data.type == TypeOf<int>())
    {
        int32_t value = data.GetData<int32_t>();
        return ScriptingObjectBox(ScriptingClassFromName(ScriptingCorlibImage(), "System", "Int32"), &value);
    }
    if (data.type == TypeOf<float>())
    {
        float value = data.GetData<float>();
        return ScriptingObjectBox(ScriptingClassFromName(ScriptingCorlibImage(), "System", "Single"), &value);
    }
    if (data.type == TypeOf<bool>())
    {
        // Boxing copies raw bytes from the address given, so the value is first put into a single
        // byte that is exactly 0 or 1.
        uint8_t value = data.GetData<bool>() ? 1 : 0;
        return ScriptingObjectBox(ScriptingClassFromName(ScriptingCorlibImage(), "System", "Boolean"), &value);
    }
    if (data.type == &NonObjectTypes::MonoObject)
        return data.scriptingObject;
    // The physics modules turn their records into script collisions.
    if (data.type == &NonObjectTypes::Collision2D)
    {
        IPhysics2D* physics = GetIPhysics2D();
        const Collision2DRecord* record = data.GetData<const Collision2DRecord*>();
        return physics != nullptr && record != nullptr ? physics->GetScriptCollision2D(*record) : nullptr;
    }
    if (data.type == &NonObjectTypes::Collision)
    {
        IPhysics* physics = GetIPhysics();
        const ContactReport* report = data.GetData<const ContactReport*>();
        return physics != nullptr && report != nullptr ? physics->CreateScriptCollision(*report) : nullptr;
    }
    Object* object = data.GetData<Object*>();
    (void)behaviour;
    // A trigger's collider may not have met scripts before.
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

bool CanDispatchScriptMessage(Object* receiver, int messageID)
{
    // Engine messages occupy the slots after the fixed ones: message ID 3 is looked up at
    // kScriptMessageSlotCount + 3. DispatchScriptMessage and GetSupportedMessages use the same
    // offset, so the three must change together.
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    return behaviour.GetInstance() != nullptr &&
           behaviour.GetManagedMonoReference().GetMethod(kScriptMessageSlotCount + messageID) != nullptr;
}

// Delivers one engine message to the script. It repeats the instance and method tests of
// CanDispatchScriptMessage, so it does not depend on that having been asked first, and it leaves
// out state machine behaviours.
void DispatchScriptMessage(Object* receiver, int messageID, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    MonoScriptCache* cache = behaviour.GetScriptCache();
    if (cache == nullptr || cache->isStateMachineBehaviour || behaviour.GetInstance() == nullptr)
        return;
    ScriptingMethodPtr method = behaviour.GetManagedMonoReference().GetMethod(kScriptMessageSlotCount + messageID);
    if (method == nullptr)
        return;
    const dynamic_array<MessageIdentifier*>& messages = GetMessageList();
    // The ID indexes the message list, so the range test has to stand before the option lookup. A
    // disabled behaviour still receives messages that lack the kDontSendToDisabled option.
    if (!behaviour.GetEnabled() && static_cast<size_t>(messageID) < messages.size() &&
        (messages[static_cast<size_t>(messageID)]->options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;
    ScriptingObjectPtr argument = ArgumentOf(behaviour, data);
    // Only script objects passed by a caller are checked against the parameter type, as their
    // class can be anything; the other payloads are built by ArgumentOf from a known native type.
    // On a mismatch the error names both classes and the method is not called.
    if (data.type == &NonObjectTypes::MonoObject && argument != nullptr && ScriptingMethodGetParamCount(method) > 0)
    {
        ScriptingTypePtr paramType = ScriptingMethodGetParamType(method, 0);
        ScriptingClassPtr expected = paramType != nullptr ? ScriptingTypeGetClass(paramType) : nullptr;
        ScriptingClassPtr given = ScriptingObjectGetClass(argument);
        if (expected != nullptr && !ScriptingClassIsSubclassOf(given, expected))
        {
            DebugStringToFilePrintf(kFile, 0, kLogModeError,
                                    "%s couldn't be called because the expected parameter %s doesn't match %s.",
                                    ScriptingMethodGetName(method), ScriptingClassGetName(expected),
                                    ScriptingClassGetName(given));
            return;
        }
    }
    ScriptingInvocation call(behaviour.GetInstance(), method);
    call.objectInstanceIDContextForException = behaviour.GetInstanceID();
    // A method declared without parameters may still handle a message that carries data: the
    // argument is then dropped and the call made without it.
    if (argument != nullptr && ScriptingMethodGetParamCount(method) == 1)
        call.AddObject(argument);
    // Taken before the call, because afterwards the behaviour may be gone and its ID could no
    // longer be read from it. The address is then only compared, and a coroutine is started only
    // if the ID still leads to the same object.
    const InstanceID self = behaviour.GetInstanceID();
    ScriptingObjectPtr result = call.Invoke(nullptr, true);
    if (Object::IDToPointer(self) == &behaviour)
        behaviour.StartCoroutineIfEnumerator(method, result);
}
} // namespace

ZORVA_IMPLEMENT_OBJECT_FULL(MonoBehaviour, 114, kTypeNoFlags, &MonoBehaviour::InitializeClass, nullptr,
                            &MonoBehaviour::CleanupClass,
                            kMonoBehaviourAttributes, 1)

template <class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The managed reference is transferred in two passes with the name between them. The order of
    // these calls is the order of the data, so moving one changes the layout that is written and
    // expected on reading.
    TransferManagedRef(*this, m_ManagedReference, transfer, true);
    transfer.Transfer(m_Name, "m_Name", MetaSkipMarked | MetaHideInEditor);
    TransferManagedRef(*this, m_ManagedReference, transfer, false);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(MonoBehaviour)

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Name(kMemString), m_UpdateNode(this), m_FixedUpdateNode(this),
      m_LateUpdateNode(this), m_ManagedReference(*this)
{
}

// The script instance is released earlier, in PrepareDestroy. Destroying the audio filter again
// here does nothing if that already happened, because the pointer is cleared, and it covers a
// behaviour deleted without that step.
MonoBehaviour::~MonoBehaviour()
{
    DestroyAudioCustomFilter();
    m_GUINode.Unlink();
    if (m_GUIControlIDList != nullptr)
        ZORVA_DELETE(m_GUIControlIDList, kMemDynamicArray);
}

namespace
{
// Plain functions through which the GUI module calls back without knowing this class. Each casts
// the owner straight back from void*, so RegisterGUIReceiver must store the MonoBehaviour pointer
// itself and not one of its bases, whose address may differ.
const GUIReceiverCalls kGUIReceiverCalls = {
    [](void* owner, int32_t layoutType, int32_t skinMode, int32_t display)
    { return static_cast<MonoBehaviour*>(owner)->CallOnGUI(layoutType, skinMode, display); },
    [](void* owner) { return &static_cast<MonoBehaviour*>(owner)->GetGUIControlIDList(); },
    [](void* owner) { return static_cast<MonoBehaviour*>(owner)->GetUseGUILayout(); },
    [](void* owner) { return static_cast<MonoBehaviour*>(owner)->GetGUIDisplayMask(); },
};
} // namespace

// The list belongs to the behaviour and is freed in the destructor, so the returned reference must
// not be kept beyond the behaviour's life.
GUIControlIDList& MonoBehaviour::GetGUIControlIDList()
{
    if (m_GUIControlIDList == nullptr)
        m_GUIControlIDList = ZORVA_NEW(GUIControlIDList, kMemDynamicArray)();
    return *m_GUIControlIDList;
}

// False means either that the event was not used or that no call could be made.
bool MonoBehaviour::CallOnGUI(int32_t layoutType, int32_t skinMode, int32_t displayIndex)
{
    ScriptingMethodPtr method = m_ManagedReference.GetMethod(kSlotOnGUI);
    if (GetInstance() == nullptr || method == nullptr)
        return false;
    // A GUI event can arrive before the first update, so Start is run here if it is still due.
    // False from CallStart means the behaviour no longer exists, and the return must then come
    // before any member is read.
    if (m_StartCalled == 0 && !CallStart())
        return false;
    IIMGUI* gui = GetIIMGUI();
    // The instance is resolved a second time because Start may have run script code since the
    // first test.
    if (gui == nullptr || GetInstance() == nullptr)
        return false;
    return gui->RunOnGUI(displayIndex, GetGUIControlIDList(), layoutType, skinMode, method, GetInstanceID());
}

void MonoBehaviour::RegisterGUIReceiver()
{
    if (m_ManagedReference.GetMethod(kSlotOnGUI) == nullptr)
        return;
    IIMGUI* gui = GetIIMGUI();
    if (gui == nullptr)
    {
        PrintConsole("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
        return;
    }
    // The node is filled in completely before it is added, so that the GUI module never holds a
    // receiver without its owner or callbacks.
    m_GUIDisplayMask = gui->GetGUITargetDisplayMask(m_ManagedReference.GetScriptClass());
    m_GUINode.owner = this;
    m_GUINode.instanceID = GetInstanceID();
    m_GUINode.calls = &kGUIReceiverCalls;
    gui->AddGUIReceiver(m_GUINode);
}

void MonoBehaviour::CleanupClass()
{
    UnregisterMonoBehaviourAnimationBinding();
}

// The dispatch pair is registered for the whole class, not per object, which is why both functions
// take the receiver as a parameter and cast it.
void MonoBehaviour::InitializeClass()
{
    RegisterMonoBehaviourAnimationBinding();
    MessageHandler::Get().SetClassGenericCallback(TypeOf<MonoBehaviour>(), &DispatchScriptMessage,
                                                  &CanDispatchScriptMessage);
}

// Resolved from the handle on each call and not stored, so code that asks again after a script
// call sees an instance that has been released in the meantime.
ScriptingObjectPtr MonoBehaviour::GetInstance() const
{
    return GetScriptingHandle().Resolve();
}

// Stricter than testing GetInstance for null: a script object can still resolve while its native
// pointer no longer leads here, and such an instance must not get further calls.
bool MonoBehaviour::IsInstanceAlive() const
{
    ScriptingObjectPtr instance = GetInstance();
    return instance != nullptr && ScriptingObjectGetCachedPtr(instance) == this;
}

bool MonoBehaviour::IsScriptableObject() const
{
    const MonoScriptCache* cache = GetScriptCache();
    return cache != nullptr && MonoScriptCache::IsScriptableObjectKind(cache->scriptStatus);
}

bool MonoBehaviour::IsStateMachine() const
{
    const MonoScriptCache* cache = GetScriptCache();
    return cache != nullptr && cache->isStateMachineBehaviour;
}

// Also false for a host without a game object, which is how scriptable objects stay out of the
// component paths in AwakeFromLoad.
bool MonoBehaviour::GameObjectActive() const
{
    return m_GameObject != nullptr && m_GameObject->IsActive();
}

FMOD::DSP* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // A new DSP is made bypassed: it follows the behaviour's state from then on.
    bool made = false;
    if (m_AudioCustomFilter == nullptr)
    {
        if (GetInstance() == nullptr || m_ManagedReference.GetMethod(kSlotOnAudioFilterRead) == nullptr ||
            !GameObjectActive())
            return nullptr;
        m_AudioCustomFilter = audio->CreateCustomFilter(this);
        made = true;
    }
    // A filter that exists but has no DSP yet counts as newly made too, so its first DSP also gets
    // its bypass set below. For a DSP that was already there the bypass is left alone, as
    // AddToManager and RemoveFromManager switch it.
    made = made || audio->GetCustomFilterDSP(m_AudioCustomFilter) == nullptr;
    FMOD::DSP* dsp = audio->GetOrCreateCustomFilterDSP(m_AudioCustomFilter);
    if (made && dsp != nullptr)
        audio->SetDSPBypass(dsp, !IsActiveAndEnabled());
    return dsp;
}

FMOD::DSP* MonoBehaviour::GetAudioFilterDSP() const
{
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_AudioCustomFilter != nullptr ? audio->GetCustomFilterDSP(m_AudioCustomFilter) : nullptr;
}

void MonoBehaviour::DestroyAudioCustomFilter()
{
    if (m_AudioCustomFilter == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->DestroyCustomFilter(m_AudioCustomFilter);
    // Clearing the pointer makes a second call a no-op, which the destructor relies on after
    // PrepareDestroy.
    m_AudioCustomFilter = nullptr;
}

const char* MonoBehaviour::GetScriptClassName() const
{
    const MonoScriptCache* cache = GetScriptCache();
    return cache != nullptr && cache->klass != nullptr ? ScriptingClassGetName(cache->klass) : "";
}

// A component shares its game object's name; m_Name is used only by hosts without one. SetName
// follows the same split, so a name set on a component renames the whole game object.
const char* MonoBehaviour::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

// A slot without a method counts as success, so callers need not look it up first. True says only
// that nothing was raised: it does not tell whether a method ran, nor whether this behaviour
// survived it.
bool MonoBehaviour::CallMethod(int slot)
{
    ScriptingMethodPtr method = m_ManagedReference.GetMethod(slot);
    if (method == nullptr)
        return true;
    ScriptingInvocation call(GetInstance(), method);
    call.objectInstanceIDContextForException = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    // Only the local exception is read after the call, because the script may have destroyed this
    // object.
    return exception == nullptr;
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    // The call may destroy this behaviour: nothing of it is read afterwards unless it still exists.
    const InstanceID self = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result =
        CallMethodWithArgument(GetInstance(), GetScriptClassName(), method, argument, &exception, self);
    // The log gets the saved ID as context, since at this point it is not yet known whether the
    // object still exists.
    if (exception != nullptr)
    {
        LogScriptingException(exception, self, nullptr, true);
        return nullptr;
    }
    if (Object::IDToPointer(self) != this)
        return nullptr;
    return StartCoroutineIfEnumerator(method, result);
}

// Runs the internal awake step and then the script's Awake. The result tells whether the behaviour
// still exists, not whether Awake succeeded: one that raises is disabled and still gives true.
bool MonoBehaviour::CallAwake()
{
    // Set before the script runs, so that an Awake which leads back into AddToManager, by enabling
    // its own component for instance, does not start a second Awake.
    m_AwakeCalled = 1;
    const InstanceID self = GetInstanceID();
    CallMethod(kSlotInternalAwake);
    if (!StillExists(this, self))
        return false;
    if (m_ManagedReference.GetMethod(kSlotAwake) == nullptr)
        return true;
    const bool raised = !CallMethod(kSlotAwake);
    if (!StillExists(this, self))
        return false;
    if (raised && IsInstanceAlive())
        SetEnabled(false);
    // Asked once more because disabling the behaviour can run OnDisable, and that script code may
    // destroy it as well.
    return StillExists(this, self);
}

// Runs Main and Start once per behaviour; the delayed call, the first update and the first GUI
// event all come here, and whichever is first does the work. Without an instance the flag stays 0,
// so Start can still run once one exists. False means only that the behaviour was destroyed.
bool MonoBehaviour::CallStart()
{
    if (m_StartCalled != 0 || GetInstance() == nullptr)
        return true;
    m_StartCalled = 1;
    const InstanceID self = GetInstanceID();
    for (int slot : {kSlotMain, kSlotStart})
    {
        ScriptingMethodPtr method = m_ManagedReference.GetMethod(slot);
        if (method == nullptr || !IsInstanceAlive())
            continue;
        // Called this way and not through CallMethod, so that a Start returning an enumerator runs
        // as a coroutine.
        InvokeMethodOrCoroutine(method, nullptr);
        if (!StillExists(this, self))
            return false;
    }
    return true;
}

// Common path of the three update calls. On the first one m_StartCalled is 0, so Start runs and
// the update method follows in the same call, even if Start raised an exception.
void MonoBehaviour::CallUpdateMethod(int slot)
{
    if (IsStateMachine() || GetInstance() == nullptr)
        return;
    if (m_StartCalled == 0 && !CallStart())
        return;
    // Tested after Start, which may have released the instance or deactivated the game object; the
    // update is then skipped.
    if (IsInstanceAlive() && m_ManagedReference.GetMethod(slot) != nullptr && GameObjectActive())
        CallMethod(slot);
}

// An enabled component on an active object goes straight to the base class, as AddToManager has
// its own Awake call. A disabled component on an active object gets Awake here but no OnEnable, a
// scriptable object gets Awake and then both enable calls, and a component on an inactive object
// gets neither and keeps m_AwakeCalled at 0 for later.
void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Done before any script call, so the game object's message mask already reflects this
    // script's methods.
    if (m_GameObject != nullptr)
        m_GameObject->UpdateSupportedMessages();
    if (GetInstance() == nullptr)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    const bool stateMachine = IsStateMachine();
    // The mode is a set of bits, so the test is a mask and not a comparison: the notification is
    // also sent when other bits are set alongside 16.
    if ((mode & kAnimatedPropertiesMode) != 0 && !stateMachine && GameObjectActive())
    {
        const InstanceID self = GetInstanceID();
        CallMethod(kSlotOnDidApplyAnimationProperties);
        if (!StillExists(this, self) || GetInstance() == nullptr)
            return;
    }
    if (!stateMachine && GetEnabled() && GameObjectActive())
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    if (m_AwakeCalled == 0)
    {
        const bool componentOnActiveObject = !stateMachine && GameObjectActive();
        const bool scriptable = IsScriptableObject() && !stateMachine;
        // The order of the two tests matters: when CallAwake answers false the object is gone, and
        // IsInstanceAlive must not be evaluated on it.
        if ((componentOnActiveObject || scriptable) && (!CallAwake() || !IsInstanceAlive()))
            return;
        if (scriptable)
        {
            const InstanceID self = GetInstanceID();
            if (IsInstanceAlive())
                CallMethod(kSlotOnEnableInternal);
            if (!StillExists(this, self))
                return;
            CallMethod(kSlotOnEnable);
            if (!StillExists(this, self) || !IsInstanceAlive())
                return;
        }
    }
    Super::AwakeFromLoad(mode);
}

// Hooks the behaviour into the engine: lists and the pending Start first, then Awake if still due,
// then the enable calls. The lists come first so that a script which disables or destroys its
// component in Awake has its links removed by the normal path, not added after it.
void MonoBehaviour::AddToManager()
{
    // GetIAudio needs no null test here, as GetAudioFilterDSP has already answered null when there
    // is no audio module.
    if (FMOD::DSP* dsp = GetAudioFilterDSP())
        GetIAudio()->SetDSPBypass(dsp, false);
    if (GetInstance() == nullptr || IsStateMachine())
        return;
    // Queued on each enabling, even after Start has run; CallStart then returns at its flag.
    // RemoveFromManager cancels the entry with the same function and instance ID, so the two calls
    // must keep matching.
    if ((m_ManagedReference.GetMethod(kSlotStart) != nullptr || m_ManagedReference.GetMethod(kSlotMain) != nullptr) &&
        DelayedCalls() != nullptr)
        DelayedCalls()->CallDelayed(&DelayedStartStep, GetInstanceID(), nullptr, nullptr, kStartStepMode,
                                            -10.0f, 0.0f);
    // A node is linked only when the script has the method, so a script without Update costs the
    // update loop nothing. The order is 0 when there is no cache.
    const int order = GetScriptCache() != nullptr ? GetScriptCache()->executionOrder : 0;
    if (m_ManagedReference.GetMethod(kSlotUpdate) != nullptr)
        GetBehaviourManager().LinkIntoOrderList(m_UpdateNode, order);
    if (m_ManagedReference.GetMethod(kSlotFixedUpdate) != nullptr)
        GetFixedBehaviourManager().LinkIntoOrderList(m_FixedUpdateNode, order);
    if (m_ManagedReference.GetMethod(kSlotLateUpdate) != nullptr)
        GetLateBehaviourManager().LinkIntoOrderList(m_LateUpdateNode, order);
    // No render-object list exists in this player.
    RegisterGUIReceiver();

    // Evaluated from left to right so that a destroyed object is never read. If Awake raises,
    // CallAwake disables the behaviour and answers true, GetEnabled is then false, and OnEnable is
    // not called.
    if (m_AwakeCalled == 0 && (!CallAwake() || !IsInstanceAlive() || !GetEnabled()))
        return;
    const InstanceID self = GetInstanceID();
    if (GameObjectActive())
    {
        CallMethod(kSlotOnEnableInternal);
        if (!StillExists(this, self))
            return;
    }
    // The game object's state is asked again because the internal enable step has just run and may
    // have deactivated it.
    if (GameObjectActive() && m_ManagedReference.GetMethod(kSlotOnEnable) != nullptr)
    {
        CallMethod(kSlotOnEnable);
        if (!StillExists(this, self) || !IsInstanceAlive() || !GetEnabled())
            return;
    }
    // Comes last, so an OnEnable that disables or destroys the component leaves no effect on the
    // camera.
    AddImageEffectToCamera();
    // The audio filter's bypass joins here with the audio module, which is not part of this player.
}

namespace
{
// The effect of a script component: its OnRenderImage with the two textures' script objects.
void OnRenderImageFilter(Object* target, RenderTexture* source, RenderTexture* destination)
{
    // The method is looked up on each call and not stored in the filter, so a rebuilt script is
    // called through its current method.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(target);
    ScriptingMethodPtr method = behaviour->GetManagedMonoReference().GetMethod(kSlotOnRenderImage);
    if (method == nullptr || behaviour->GetInstance() == nullptr)
        return;
    ScriptingInvocation call(behaviour->GetInstance(), method);
    // The arguments are positional: source first, destination second, in the order the script
    // method receives them.
    call.AddObject(ScriptingWrapperFor(source));
    call.AddObject(ScriptingWrapperFor(destination));
    call.objectInstanceIDContextForException = behaviour->GetInstanceID();
    call.Invoke();
}

// Whether the method carries the attribute; an attribute class the runtime lacks counts as absent.
bool MethodHasImageEffectAttribute(ScriptingMethodPtr method, const char* attribute)
{
    ScriptingClassPtr klass = ScriptingClassLookupNested("ZorvaEngine.CoreModule.dll", "ZorvaEngine", attribute);
    return klass != nullptr && ScriptingMethodHasAttribute(method, klass);
}
} // namespace

// The filter is identified by its target and callback; RemoveFromManager passes the same pair to
// take it off again.
void MonoBehaviour::AddImageEffectToCamera()
{
    ScriptingMethodPtr method = m_ManagedReference.GetMethod(kSlotOnRenderImage);
    Camera* camera = m_GameObject != nullptr ? m_GameObject->QueryComponent<Camera>() : nullptr;
    if (method == nullptr || camera == nullptr)
        return;
    ImageFilter filter;
    filter.target = this;
    filter.callback = &OnRenderImageFilter;
    // The first match wins: a method that carries both the opaque and the after-scale attribute is
    // placed at the opaque event.
    filter.event = MethodHasImageEffectAttribute(method, "ImageEffectOpaque")       ? ImageFilter::kEventOpaque
                   : MethodHasImageEffectAttribute(method, "ImageEffectAfterScale") ? ImageFilter::kEventAfterScale
                                                                                    : ImageFilter::kEventDefault;
    filter.transformsToLDR = MethodHasImageEffectAttribute(method, "ImageEffectTransformsToLDR");
    filter.usesCommandBuffer = MethodHasImageEffectAttribute(method, "ImageEffectUsesCommandBuffer");
    camera->AddImageFilter(filter);
}

// All four nodes are removed without asking which were linked. A script with only Update leaves
// the other nodes unlinked, and PrepareDestroy may come here after RemoveFromManager has already
// done so.
void MonoBehaviour::UnlinkLists()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.Unlink();
}

// Everything the engine could call through is detached before the scripts hear of it, so if
// OnDisable destroys the behaviour, the lists and the camera no longer refer to it.
void MonoBehaviour::RemoveFromManager()
{
    if (FMOD::DSP* dsp = GetAudioFilterDSP())
        GetIAudio()->SetDSPBypass(dsp, true);
    UnlinkLists();
    if (GetInstance() != nullptr && m_ManagedReference.GetMethod(kSlotOnRenderImage) != nullptr)
        if (Camera* camera = m_GameObject != nullptr ? m_GameObject->QueryComponent<Camera>() : nullptr)
            camera->RemoveImageFilter(this, &OnRenderImageFilter);
    if (IsStateMachine() || GetInstance() == nullptr)
        return;
    const InstanceID self = GetInstanceID();
    // The reverse of enabling: OnDisable first, the internal step after it. Neither is sent when
    // Awake never ran, and the instance is tested before each since the first call may have
    // released it.
    for (int slot : {kSlotOnDisable, kSlotOnDisableInternal})
    {
        if (m_ManagedReference.GetMethod(slot) == nullptr || !IsInstanceAlive() || m_AwakeCalled == 0)
            continue;
        CallMethod(slot);
        if (!StillExists(this, self))
            return;
    }
    // A Start still waiting is dropped, so a component disabled before its first frame is not
    // started while disabled; the next AddToManager queues it again.
    if (IsInstanceAlive() && DelayedCalls() != nullptr &&
        (m_ManagedReference.GetMethod(kSlotStart) != nullptr || m_ManagedReference.GetMethod(kSlotMain) != nullptr))
        DelayedCalls()->CancelCallDelayed(GetInstanceID(), &DelayedStartStep, nullptr, nullptr);
}

// Gives the managed reference access to the protected AddToManager. The whole sequence runs, so
// OnEnable is called again, while Awake is skipped as long as its flag is still set.
void MonoBehaviour::AddToManagerAfterRebuild()
{
    AddToManager();
}

void MonoBehaviour::WillDestroyGameObject()
{
    Super::WillDestroyGameObject();
    WillDestroyComponent();
}

void MonoBehaviour::WillDestroyComponent()
{
    // Script code called below can ask for the same destruction again. The flag, set before the
    // first script call, turns that second entry into an error message and keeps OnDestroy from
    // being sent twice.
    if (m_IsDestroying != 0)
    {
        DebugStringToFile("DestroyImmediate should not be called on the same game object when destroying a "
                          "MonoBehaviour",
                          kFile, 0, kLogModeError, GetInstanceID());
        return;
    }
    m_IsDestroying = 1;
    // OnDestroy is paired with Awake: a behaviour that never woke, such as one on a game object
    // that was never active, is destroyed without it.
    if (GetInstance() == nullptr || m_AwakeCalled == 0)
        return;
    // Scriptable objects received their enable calls in AwakeFromLoad, without a manager, so their
    // disable calls are sent here and not by RemoveFromManager.
    if (IsScriptableObject())
    {
        CallMethod(kSlotOnDisable);
        if (IsInstanceAlive())
            CallMethod(kSlotOnDisableInternal);
    }
    if (IsInstanceAlive())
        CallMethod(kSlotOnDestroy);
}

void MonoBehaviour::PrepareDestroy()
{
    // No continuation may outlive the behaviour it would resume.
    StopAllCoroutines();
    UnlinkLists();
    DestroyAudioCustomFilter();
    // Released after the coroutines, lists and audio filter are gone, since those could still call
    // into the instance, and before the base class takes its own part down.
    m_ManagedReference.ReleaseInstance(*this);
    Super::PrepareDestroy();
}

// Builds the bit mask by which the game object knows what this script handles. Only messages that
// go to scripts and use the notification mask are counted, and only if the script has the method.
uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    uint32_t mask = 0;
    const dynamic_array<MessageIdentifier*>& messages = GetMessageList();
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const uint32_t options = messages[i]->options;
        if ((options & MessageIdentifier::kSendToScripts) != 0 && (options & MessageIdentifier::kUseNotificationMask) != 0 &&
            m_ManagedReference.GetMethod(kScriptMessageSlotCount + static_cast<int>(i)) != nullptr)
            mask |= 1u << (messages[i]->messageID % 32);
    }
    return mask;
}

bool IsObjectMonoBehaviour(const Object* object)
{
    return object != nullptr && object->GetType()->IsDerivedFrom(TypeOf<MonoBehaviour>());
}

void ReleaseScriptHostsAtShutdown()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(TypeOf<MonoBehaviour>(), found, false);
    dynamic_array<MonoBehaviour*> hosts(kMemTempAlloc);
    for (Object* object : found)
        hosts.push_back(static_cast<MonoBehaviour*>(object));
    // A stable sort keeps hosts of equal execution order in the sequence in which they were found.
    std::stable_sort(hosts.begin(), hosts.end(), [](MonoBehaviour* a, MonoBehaviour* b)
                     { return CompareExecutionOrder(a->GetInstanceID(), b->GetInstanceID()); });
    for (MonoBehaviour* host : hosts)
    {
        // A host already being destroyed has been through WillDestroyComponent, and its
        // PrepareDestroy releases the instance.
        if (host->IsDestroying())
            continue;
        host->GetManagedReference()->PrepareRelease(*host);
        host->GetManagedReference()->ReleaseInstance(*host);
    }
}

// ---- Coroutines ----

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr result)
{
    if (result == nullptr || method == nullptr)
        return nullptr;
    ScriptingTypePtr returnType = ScriptingMethodGetReturnType(method);
    ScriptingClassPtr returnClass = returnType != nullptr ? ScriptingTypeGetClass(returnType) : nullptr;
    // The declared return type must be IEnumerator itself. A method declared to return object
    // starts no coroutine here, even if the value it returns is an enumerator.
    if (returnClass == nullptr ||
        returnClass != ScriptingClassFromName(ScriptingCorlibImage(), "System.Collections", "IEnumerator"))
        return nullptr;
    Coroutine* coroutine = nullptr;
    Coroutine::CreateAndStartCoroutine(*this, result, method, &coroutine);
    return coroutine;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutine(const char* methodName, ScriptingObjectPtr argument)
{
    if (!GameObjectActive())
    {
        char text[512];
        std::snprintf(text, sizeof(text),
                      "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", methodName,
                      GetName());
        DebugStringToFile(text, kFile, 0, kLogModeError, GetInstanceID());
        return nullptr;
    }
    ScriptingObjectPtr instance = GetInstance();
    // Looked up by name in the instance's own class and not through the slot table, as a coroutine
    // method can have any name.
    ScriptingMethodPtr method =
        instance != nullptr ? ScriptingClassFindMethod(ScriptingObjectGetClass(instance), methodName, -1,
                                                       kScriptingMethodInstance, nullptr, nullptr)
                            : nullptr;
    if (method == nullptr)
    {
        char text[512];
        std::snprintf(text, sizeof(text), "Coroutine '%s' couldn't be started!", methodName);
        DebugStringToFile(text, kFile, 0, kLogModeError, GetInstanceID());
        return nullptr;
    }
    // A method that does not return IEnumerator is still run, but gives no coroutine to wrap. The
    // behaviour may be gone after the call, so nothing of it is read here.
    return Coroutine::WrapCoroutine(InvokeMethodOrCoroutine(method, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (!GameObjectActive())
    {
        char text[512];
        std::snprintf(text, sizeof(text), "Coroutine couldn't be started because the the game object '%s' is inactive!",
                      GetName());
        DebugStringToFile(text, kFile, 0, kLogModeError, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = nullptr;
    // No method is passed, as the script handed over only the enumerator.
    Coroutine::CreateAndStartCoroutine(*this, enumerator, nullptr, &coroutine);
    return Coroutine::WrapCoroutine(coroutine);
}

namespace
{
bool HasMethodName(Coroutine* coroutine, void* name)
{
    // A coroutine can be without a method name; it then matches no name, and strcmp is not given a
    // null.
    const char* own = coroutine->GetMethodName();
    return own != nullptr && std::strcmp(own, static_cast<const char*>(name)) == 0;
}

bool RunsEnumerator(Coroutine* coroutine, void* enumerator)
{
    if (coroutine->GetEnumerator() == enumerator)
        return true;
    // A nested coroutine also matches through the one waiting on it: if A waits on nested B,
    // asking for A's enumerator finds B as well.
    return coroutine->isNested && coroutine->waitingCoroutine != nullptr &&
           coroutine->waitingCoroutine->GetEnumerator() == enumerator;
}

bool IsOrServes(Coroutine* coroutine, void* handle)
{
    return coroutine == handle || (coroutine->isNested && coroutine->waitingCoroutine == handle);
}
} // namespace

// Cancels the matching continuations, then stops the oldest matching record still in the list.
static void StopFirstMatching(MonoBehaviour& behaviour, bool (*matches)(Coroutine*, void*), void* userData)
{
    // The ID is read up front and the list only after the cancellation, which may already have
    // changed it.
    const int32_t owner = behaviour.GetInstanceID();
    CancelCoroutineContinuations(owner, matches, userData);
    IntrusiveList<Coroutine>& list = behaviour.GetActiveCoroutines();
    for (IntrusiveListNode<Coroutine>* node = list.front(); node != nullptr && node != list.end();
         node = node->GetNext())
    {
        if (matches(node->GetData(), userData))
        {
            // The search ends here because stopping can take the node out of the list, and
            // stepping on from it would then be invalid.
            node->GetData()->Stop(owner);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutine(const char* methodName)
{
    // The const is cast away only to fit the untyped parameter; HasMethodName casts it back and
    // does not write to it.
    if (methodName != nullptr)
        StopFirstMatching(*this, &HasMethodName, const_cast<char*>(methodName));
}

void MonoBehaviour::StopCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    StopFirstMatching(*this, &RunsEnumerator, enumerator);
}

void MonoBehaviour::StopCoroutineHandle(Coroutine* coroutine)
{
    // Without this test a null handle would match a nested coroutine that has nothing waiting on
    // it, and stop it.
    if (coroutine != nullptr)
        StopFirstMatching(*this, &IsOrServes, coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    // The null filter puts no condition on the match, so the cancellation covers all continuations
    // of this owner.
    CancelCoroutineContinuations(GetInstanceID(), nullptr, nullptr);
    // Takes the front anew each round, which stays correct when one stop removes several entries.
    // The loop ends only because Stop takes the coroutine off this list.
    while (IntrusiveListNode<Coroutine>* node = m_ActiveCoroutines.front())
        node->GetData()->Stop(GetInstanceID());
}

void MonoBehaviour::Deactivate(int operation)
{
    // RemoveFromManager does not do this, so disabling just the component leaves its coroutines
    // running.
    StopAllCoroutines();
    Super::Deactivate(operation);
}
