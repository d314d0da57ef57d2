/*
 * Runs a spawner block whose behaviour is a script, by hosting one script instance and invoking
 * its play, update and stop methods. Initialize resolves the methods, creates the host and both
 * wrappers, and sets m_Initialized last, so a failure at an earlier step leaves a block whose
 * calls do nothing. The three callbacks go through Call, which points the shared record and the
 * state wrapper at native data for one invocation. Release frees whatever Initialize got as far as
 * making.
 */
#include "Modules/VFX/Public/Systems/VFXSpawnerCustomCallback.h"

#include "Modules/VFX/Public/VFXSystemDesc.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "artifacts/iOS/codegenerator/VFXScriptingClasses.h"

VFXSpawnerCustomCallback::~VFXSpawnerCustomCallback()
{
    m_NameOffsets.clear_dealloc();
}

void VFXSpawnerCustomCallback::Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState&)
{
    // Cleared first because the early returns below must leave Call disabled.
    m_Initialized = false;
    m_Label = component.GetMemoryLabel();
    m_NameOffsets = dynamic_array<VFXSpawnerNameOffset>(m_Label);
    m_NameOffsets.reserve(task.values.size());
    // Pairs keep the order of task.values. A name without a usable expression is still listed,
    // with offset -1. A name mapped twice gets the offset of its last mapping in both pairs,
    // because FindSpawnerParameter searches from the end.
    for (const VFXMapping& mapping : task.values)
        m_NameOffsets.push_back({mapping.nameId.index, FindSpawnerParameter(component, task, mapping.nameId.index)});
    m_Host = kInstanceIDNone;

    // An object of another type casts to null, which makes klass null too, so one test covers a
    // wrong processor and a script without a class.
    MonoScript* script = dynamic_cast<MonoScript*>(task.processor.Dereference());
    ScriptingClassPtr klass = script != nullptr ? script->GetScriptClass() : nullptr;
    if (klass == nullptr)
        return;
    const VFXScriptingClasses& classes = VFXScriptingClasses::Get();
    m_OnPlay = FindMethodBetween("OnPlay", klass, classes.vfxSpawnerCallbacks);
    m_OnUpdate = FindMethodBetween("OnUpdate", klass, classes.vfxSpawnerCallbacks);
    m_OnStop = FindMethodBetween("OnStop", klass, classes.vfxSpawnerCallbacks);
    // Everything the calls will need is checked before the host is produced, so an incomplete
    // script class leaves no object to destroy.
    if (m_OnPlay == nullptr || m_OnUpdate == nullptr || m_OnStop == nullptr ||
        classes.vfxSpawnerState_CreateSpawnerStateWrapper == nullptr ||
        classes.vfxSpawnerState_SetWrapValue == nullptr ||
        classes.vfxExpressionValues_CreateExpressionValuesWrapper == nullptr)
        return;

    // Hosted as a scriptable object is: a behaviour of its own without a game object.
    MonoBehaviour* host = static_cast<MonoBehaviour*>(Object::Produce(TypeOf<MonoBehaviour>(), TypeOf<MonoBehaviour>(),
                                                                      kInstanceIDNone, m_Label, kCreateObjectDefault));
    if (host == nullptr)
        return;
    // Stored before the script instance is made, so that Release can find the host even when a
    // later step returns early.
    m_Host = host->GetInstanceID();
    host->GetManagedReference()->SetScriptByID(*host, script->GetInstanceID());
    // The instance's constructor may have destroyed its own host.
    if (Object::IDToPointer(m_Host) != host)
        return;
    host->Reset();
    host->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation createState(classes.vfxSpawnerState_CreateSpawnerStateWrapper);
    createState.objectInstanceIDContextForException = m_Host;
    // The strong handle keeps the wrapper alive between calls, when no script need refer to it.
    m_StateWrapper.AcquireStrong(createState.Invoke(&exception));
    if (exception != nullptr)
        return;

    // The wrapper is created with this record's address, so the record must exist first and stay
    // in place as long as the wrapper does. Call changes its contents, not the record itself.
    m_ValuesRecord = ZORVA_NEW(VFXExpressionValuesRecord, m_Label)();
    m_ValuesRecord->nameOffsets = nullptr;
    m_ValuesRecord->values = nullptr;
    ScriptingInvocation createValues(classes.vfxExpressionValues_CreateExpressionValuesWrapper);
    createValues.objectInstanceIDContextForException = m_Host;
    createValues.AddIntPtr(m_ValuesRecord);
    m_ValuesWrapper.AcquireStrong(createValues.Invoke(&exception));
    if (exception != nullptr)
        return;
    m_Initialized = true;
}

void VFXSpawnerCustomCallback::Call(ScriptingMethodPtr method, VFXValueContainer& values, VFXSpawnerState& state,
                                    VisualEffect& component)
{
    if (!m_Initialized)
        return;
    // Looked up again at each call, since the host may have been destroyed after Initialize. The
    // call is then dropped without a message.
    MonoBehaviour* host = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(m_Host));
    ScriptingObjectPtr instance = host != nullptr ? host->GetInstance() : nullptr;
    ScriptingObjectPtr stateWrapper = m_StateWrapper.Resolve();
    ScriptingObjectPtr valuesWrapper = m_ValuesWrapper.Resolve();
    if (instance == nullptr || stateWrapper == nullptr || valuesWrapper == nullptr)
        return;
    m_ValuesRecord->nameOffsets = &m_NameOffsets;
    m_ValuesRecord->values = &values;

    ScriptingInvocation wrap(stateWrapper, VFXScriptingClasses::Get().vfxSpawnerState_SetWrapValue);
    wrap.objectInstanceIDContextForException = m_Host;
    wrap.AddIntPtr(&state);
    wrap.Invoke();

    ScriptingObjectPtr componentWrapper = GetOrCreateScriptingWrapper(&component);
    ScriptingInvocation call(instance, method);
    call.objectInstanceIDContextForException = m_Host;
    call.AddObject(stateWrapper);
    call.AddObject(valuesWrapper);
    call.AddObject(componentWrapper);
    call.Invoke();

    // The wrapper outlives this call but the container is only lent for its duration, so the
    // record must not keep the address.
    m_ValuesRecord->nameOffsets = nullptr;
    m_ValuesRecord->values = nullptr;
}

void VFXSpawnerCustomCallback::OnPlay(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator&,
                                      VisualEffect& component)
{
    Call(m_OnPlay, values, state, component);
}

void VFXSpawnerCustomCallback::OnUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator&,
                                        VisualEffect& component)
{
    Call(m_OnUpdate, values, state, component);
}

void VFXSpawnerCustomCallback::OnStop(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator&,
                                      VisualEffect& component)
{
    Call(m_OnStop, values, state, component);
}

void VFXSpawnerCustomCallback::Release()
{
    // Also runs after an Initialize that stopped halfway; a host that is already gone is skipped.
    if (Object* host = Object::IDToPointer(m_Host))
        DestroyObjectHighLevel(host);
    m_Host = kInstanceIDNone;
    m_StateWrapper.Release();
    // Null when Initialize returned before allocating the record. The label must be the one it was
    // allocated with.
    if (m_ValuesRecord != nullptr)
        ZORVA_DELETE(m_ValuesRecord, m_Label);
    // Nulled so that a second Release does not delete the record again.
    m_ValuesRecord = nullptr;
    m_ValuesWrapper.Release();
    m_Initialized = false;
    m_NameOffsets.clear_dealloc();
}
