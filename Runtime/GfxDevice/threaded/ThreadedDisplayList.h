#pragma once
// A recorded run of device commands that the recording client replays later without the work that produced
// it. Shader values baked into the recording that came from the global property sheet or from the device's
// built-in parameters are listed as dependencies; every Call fetches their current values and writes them
// into the list's bytes before the bytes run: on the render thread (the values travel behind the call's
// record) or, without one, in place on the calling thread.
//
// Reference counted: the owner holds one; every call written for the render thread holds one until the render
// thread has run it; a list that recorded calls of other lists holds one of each for its whole life.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class GfxDeviceClient;
class ShaderPropertySheet;
class ThreadedStreamBuffer;
class ThreadedDisplayList;
struct BuiltinShaderParamValues;

// What a recording collects besides its bytes (the client keeps one for the stream it writes now).
struct GfxRecordingContext
{
    ValueDependencies dependencies;
    bool notReplayable = false;
    bool shadersSet = false;
    bool stageActive[kGfxShaderStageCount] = {};
    uint32_t stencilRef = 0;
    dynamic_array<ThreadedDisplayList*> calledLists{kMemDynamicArray};

    // Back to empty for the next recording; the lists' memory stays.
    void Reset();
};

// One value the list refreshes: where its first element lives in the bytes, the property it comes from, how
// many elements the parameter takes, and for textures the binding's first three words as recorded.
struct DisplayListDependency
{
    uint64_t position;
    int32_t name;
    uint32_t count;
    uint32_t bindingWords[3];
};

enum DisplayListDependencyKind
{
    kDisplayListScalar,
    kDisplayListVector,
    kDisplayListMatrix,
    kDisplayListTexture,
    kDisplayListBuffer,
    kDisplayListKindCount,
};

class ThreadedDisplayList
{
public:
    // Copies the recorded bytes (ending with the end-of-recording identifier) and what the context collected;
    // one reference, the caller's.
    ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, size_t size, GfxRecordingContext& context);
    ThreadedDisplayList(const ThreadedDisplayList&) = delete;
    ThreadedDisplayList& operator=(const ThreadedDisplayList&) = delete;

    void AddRef() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // The last reference destroys the list, on whichever thread drops it.
    void Release();
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }

    // Runs the list through the client it was recorded on: written for the render thread (or into a recording
    // in progress) while the client serializes, otherwise at once.
    void Call(const ShaderPropertySheet* globalSheet);

    // The current values, one block per kind, behind a call's record.
    void WriteDependencyValues(ThreadedStreamBuffer& stream, const ShaderPropertySheet* sheet) const;
    // The current values straight into the bytes (no render thread).
    void RefreshDependencyValues(const ShaderPropertySheet* sheet);
    // The render thread's side: the blocks a call carried, into the bytes.
    void ApplyDependencyValues(ThreadedStreamBuffer& reader);

    const uint8_t* GetBytes() const { return m_Bytes.data(); }
    size_t GetSize() const { return m_Bytes.size(); }
    size_t GetDependencyCount(DisplayListDependencyKind kind) const { return m_Dependencies[kind].size(); }

    // Reached through Release only.
    ~ThreadedDisplayList();

private:
    // The size of one kind's block.
    size_t BlockSize(int32_t kind) const;
    // The kind's current values, record after record, into `block`.
    void FetchBlock(int32_t kind, uint8_t* block, const BuiltinShaderParamValues& builtins,
                    const ShaderPropertySheet* sheet) const;

    GfxDeviceClient& m_Client;
    std::atomic<int32_t> m_References{1};
    dynamic_array<uint8_t> m_Bytes;
    dynamic_array<DisplayListDependency> m_Dependencies[kDisplayListKindCount];
    uint64_t m_ElementTotals[3] = {};
    bool m_ShadersSet = false;
    bool m_StageActive[kGfxShaderStageCount] = {};
    uint32_t m_StencilRef = 0;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};
