#pragma once
// The script float arrays through which the kit's callbacks hand samples to scripts: one that clips fed by script
// fill, one that script filters read and write. Each is reused by every call under its own mutex, so that a
// callback on the kit's threads allocates nothing the collector would have to see.

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

#include <cstddef>

class AudioScriptBuffers
{
public:
    // Floats of one clip read; a longer read is served in several.
    static constexpr size_t kClipReadFloats = 4096;

    explicit AudioScriptBuffers(size_t filterFloats);
    ~AudioScriptBuffers();
    AudioScriptBuffers(const AudioScriptBuffers&) = delete;
    AudioScriptBuffers& operator=(const AudioScriptBuffers&) = delete;

    // Held by the caller while it uses the array taken.
    Mutex& ClipReadMutex() { return m_ClipReadMutex; }
    Mutex& FilterMutex() { return m_FilterMutex; }
    // The array with its element count set to `count` (at most its capacity); null when it could not be made.
    ScriptingArrayPtr TakeClipReadArray(size_t count);
    ScriptingArrayPtr TakeFilterArray(size_t count);
    size_t GetFilterCapacity() const { return m_FilterCapacity; }

private:
    ScriptingGCHandle m_ClipRead;
    ScriptingGCHandle m_Filter;
    size_t m_FilterCapacity;
    Mutex m_ClipReadMutex;
    Mutex m_FilterMutex;
};
