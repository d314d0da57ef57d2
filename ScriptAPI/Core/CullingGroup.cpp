/*
 * Connects a script culling group to its native peer: it releases the peer, reports groups that
 * were never disposed, and passes visibility changes to the script handler. m_Ptr ties these
 * together, as non-null means that the peer is still held. The engine delivers changes as a packed
 * array, which SendEvents unpacks into one handler call per record.
 */
#include "ScriptAPI/Core/CullingGroup.h"

#include "Runtime/Export/Camera/CullingGroupBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cstring>

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
InternalCall<CullingGroup_DisposeInternal_Function>
    s_CullingGroupDispose("ZorvaEngine.CullingGroup::DisposeInternal()");
InternalCall<CullingGroup_FinalizerFailure_Function>
    s_CullingGroupFinalizerFailure("ZorvaEngine.CullingGroup::FinalizerFailure()");

// The engine's record: index, previous and current state, two reserved bytes.
constexpr size_t kCullingGroupEventRecordSize = 8;
} // namespace

void CullingGroup::Dispose()
{
    // The pointer is cleared only after the engine call, which works on this object while m_Ptr is
    // still set. Clearing it tells Finalize that nothing is left to do.
    s_CullingGroupDispose(ToScriptingObject(this));
    m_Ptr = nullptr;
}

void CullingGroup::Finalize()
{
    // Still set only if Dispose did not complete, so the engine is told about the group from here.
    if (m_Ptr != nullptr)
    {
        try
        {
            s_CullingGroupFinalizerFailure(ToScriptingObject(this));
            m_Ptr = nullptr;
        }
        catch (...)
        {
            // The base finalizer must run even when the engine call throws, and the rethrow would
            // skip the one below.
            Tarvik::Object::Finalize();
            throw;
        }
    }
    Tarvik::Object::Finalize();
}

void CullingGroup::SendEvents(CullingGroup* group, void* events, int32_t count)
{
    if (group == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Without a handler or any records the buffer is not touched, so it may be null in that case.
    if (group->m_OnStateChanged == nullptr || count <= 0)
        return;
    const auto* records = static_cast<const unsigned char*>(events);
    for (int32_t i = 0; i < count; ++i)
    {
        // Read again on each pass because a handler may replace or remove itself; after removal
        // the remaining records are dropped.
        StateChanged* handler = group->m_OnStateChanged;
        if (handler == nullptr)
            return;
        CullingGroupEvent event;
        // Copied as bytes, so the buffer needs no particular alignment. Record 2 starts at byte
        // 16: its index is in bytes 16 to 19, the previous state in 20 and the current one in 21.
        std::memcpy(&event.m_Index, records + size_t(i) * kCullingGroupEventRecordSize, 4);
        event.m_PrevState = records[size_t(i) * kCullingGroupEventRecordSize + 4];
        event.m_ThisState = records[size_t(i) * kCullingGroupEventRecordSize + 5];
        // An exception from the handler leaves the loop, and the records after it are not
        // delivered.
        handler->Invoke(event);
    }
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::CullingGroupEvent, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "CullingGroupEvent")
{
    using ZorvaEngine::CullingGroupEvent;
    r.Field("m_Index", &CullingGroupEvent::m_Index);
    r.Field("m_PrevState", &CullingGroupEvent::m_PrevState);
    r.Field("m_ThisState", &CullingGroupEvent::m_ThisState);
}

TARVIK_REGISTER(ZorvaEngine::CullingGroup, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "CullingGroup")
{
    using ZorvaEngine::CullingGroup;
    r.Field("m_Ptr", &CullingGroup::m_Ptr);
    r.Field("m_OnStateChanged", &CullingGroup::m_OnStateChanged);
    r.Method("Dispose", &CullingGroup::Dispose);
    r.Method("get_onStateChanged", &CullingGroup::get_onStateChanged);
    r.Method("set_onStateChanged", &CullingGroup::set_onStateChanged);
    r.Method("SendEvents", &CullingGroup::SendEvents);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::CullingGroup::StateChanged, ZorvaEngine::CullingGroup,
                       ZorvaEngine::kCoreModuleImage, "StateChanged")
{
    // Invoke belongs to the delegate's base class, so the member pointer is taken from there.
    r.Method("Invoke", &ZorvaEngine::CullingGroup::StateChangedBase::Invoke);
}
