/*
 * Owns two script float arrays, made once at full size, and hands them out with the length that a
 * call needs. Strong handles keep the arrays from the collector until the destructor releases
 * them. A Take method resolves the handle and rewrites the array's length field, so no call
 * allocates.
 */
#include "Modules/Audio/Public/AudioScriptBuffers.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <cstdint>

namespace
{
ScriptingArrayPtr NewFloatArray(size_t count)
{
    ScriptingClassPtr single = CorlibClassLookupRequired("System", "Single");
    return single != nullptr ? ScriptingArrayNew(single, int(sizeof(float)), int64_t(count)) : nullptr;
}

// The element count lives in the array's header; the storage behind it stays as made.
ScriptingArrayPtr WithLength(const ScriptingGCHandle& handle, size_t count, size_t capacity)
{
    // A count above the capacity is refused, since the length would then reach past the storage.
    // With a capacity of 4096, a call for 1024 makes scripts see 1024 elements, and a later call
    // for 4096 shows them all again.
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(handle.Resolve());
    if (array == nullptr || count > capacity)
        return nullptr;
    *reinterpret_cast<uint64_t*>(reinterpret_cast<char*>(array) + kScriptingArrayLengthOffset) = uint64_t(count);
    return array;
}
} // namespace

AudioScriptBuffers::AudioScriptBuffers(size_t filterFloats) : m_FilterCapacity(filterFloats)
{
    m_ClipRead.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(NewFloatArray(kClipReadFloats)));
    m_Filter.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(NewFloatArray(filterFloats)));
}

AudioScriptBuffers::~AudioScriptBuffers()
{
    m_ClipRead.Release();
    m_Filter.Release();
}

ScriptingArrayPtr AudioScriptBuffers::TakeClipReadArray(size_t count)
{
    return WithLength(m_ClipRead, count, kClipReadFloats);
}

ScriptingArrayPtr AudioScriptBuffers::TakeFilterArray(size_t count)
{
    return WithLength(m_Filter, count, m_FilterCapacity);
}
