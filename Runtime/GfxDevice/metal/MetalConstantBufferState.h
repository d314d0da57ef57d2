#pragma once
// The constant-buffer part of the Metal command context: the constant buffers the current programs declare,
// written into versions of per-frame scratch memory so that a draw already encoded keeps the values it was
// encoded with, and per stage the buffers bound with the ranges that changed, so that only changed bindings
// reach the encoder (offset-only calls where only the offset moved, one range call for neighbours). Device
// thread only.

#include "Metal/Metal.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MetalCommandContext;
class MetalScratchBuffer;

class MetalConstantBufferState
{
public:
    // What memory a constant buffer's values live in.
    enum SlotKind : int32_t
    {
        kSlotOrdinary = 0,     // the current programs' constant buffers
        kSlotOutside = 1,      // the programs' buffers flagged as bound from outside (instancing)
        kSlotBatchDraw = 2,    // per-draw constants of a batched draw
        kSlotBatchItem = 3,    // a batched item's own buffer
        kSlotDrawCallInfo = 4, // the draw-call info and the stereo eye index
        kSlotCount = 5
    };
    enum SlotState : int32_t
    {
        kUnused = 0,
        kLayoutChanged = 1,
        kWritten = 2,
        kBound = 3,
        kBoundEarlier = 4, // bound in an encoder that has ended
    };
    // Stages of the binding tables: 0 compute, 1 vertex, 2 fragment.
    static constexpr int kStageCount = 3;
    static constexpr int kMaxBuffers = 31;
    static constexpr int kProgramStages = 6;
    // Blocks of constant memory are taken in these steps.
    static constexpr uint32_t kBlockStep = 256u * 1024u;

    struct Slot
    {
        StrongRef<MTLBuffer> buffer;
        uint8_t* cpu = nullptr; // the buffer's contents
        uint32_t blockOffset = 0;
        uint32_t blockSize = 0;
        uint32_t frame = 0;
        uint32_t cursor = 0;      // start of the current version in the block
        uint32_t versionSize = 0; // bytes of one version
        uint32_t usedEnd = 0;
        SlotState state = kUnused;
    };
    struct Entry
    {
        uint64_t key; // name id in the low half, size in the high half
        int32_t kind;
        uint32_t size;
        uint32_t offset; // within the slot's version
        int32_t bindIndex[kProgramStages];
    };
    struct StageBindings
    {
        // Held, so that a buffer deleted while bound is never sent to an encoder after it is gone.
        StrongRef<MTLBuffer> buffers[kMaxBuffers];
        NSUInteger offsets[kMaxBuffers] = {};
        // First and last changed index: buffers since the last flush and since the reset, then the same for any
        // change of buffer or offset. first > last is empty.
        int32_t bufferFirst = kMaxBuffers, bufferLast = -1;
        int32_t bufferResetFirst = kMaxBuffers, bufferResetLast = -1;
        int32_t anyFirst = kMaxBuffers, anyLast = -1;
        int32_t anyResetFirst = kMaxBuffers, anyResetLast = -1;
    };

    static uint64_t MakeKey(uint32_t nameID, uint32_t size) { return uint64_t(nameID) | (uint64_t(size) << 32); }

    explicit MetalConstantBufferState(MetalCommandContext& context);
    ~MetalConstantBufferState();
    MetalConstantBufferState(const MetalConstantBufferState&) = delete;
    MetalConstantBufferState& operator=(const MetalConstantBufferState&) = delete;

    void SetScratchBuffer(MetalScratchBuffer* scratch) { m_Scratch = scratch; }

    void ResetProgramConstantBuffers();
    void AddConstantBuffer(uint64_t key, uint32_t size, bool boundFromOutside, int32_t stage, int32_t bindIndex);
    int32_t FindConstantBuffer(uint64_t key) const;
    void SetConstantBufferSize(uint64_t key, uint32_t size);
    void AllocateConstantBufferMemory(int32_t kind);
    // False when nothing was written: no entry, an unused slot, or the same small bytes already there. Bytes
    // past the entry's size are not written.
    bool WriteConstants(int32_t entry, uint32_t offset, const void* bytes, uint32_t length);
    // False (with an error) for an index outside the tables.
    bool SetBuffer(int32_t stage, int32_t index, MTLBuffer* buffer, NSUInteger offset, bool force);
    // Mode 0: what changed since the last flush; mode 1: everything bound since the reset (a new encoder).
    void FlushBufferBindings(int32_t mode, int32_t firstStage, int32_t lastStage);
    // Binds every written (or earlier-bound) entry at its stages.
    void BindConstantBuffers();
    void UnbindConstantBufferIndex(int32_t index, int32_t stage);
    // Binds the draw-call-info slot: laid out first when its layout changed; left alone unused or bound.
    void BindDrawCallInfo();

    // A render encoder ended: nothing is bound any more, and what was bound may be read by the GPU.
    void ResetBindings();
    // A compute encoder ended: only the compute stage's bindings are gone.
    void ResetComputeBindings() { m_Stages[0] = StageBindings(); }
    // Before a commit: later writes take new memory.
    void CloseBlocks();
    // The frame's memory starts again (at submit).
    void BeginFrame();
    // Lets go of every block (the device goes).
    void Release();

    int32_t GetDrawCallInfoEntry() const { return m_DrawCallInfoEntry; }
    int32_t GetStereoGlobalsEntry() const { return m_StereoGlobalsEntry; }
    int32_t GetEyeIndexEntry() const { return m_EyeIndexEntry; }
    const dynamic_array<Entry>& GetEntries() const { return m_Table; }
    const Slot& GetSlot(int32_t kind) const { return m_Slots[kind]; }
    const StageBindings& GetStage(int32_t stage) const { return m_Stages[stage]; }

private:
    bool EnsureMemory(Slot& slot);
    void LayOut(int32_t kind);
    void FlushStage(int32_t stage, int32_t mode);

    MetalCommandContext& m_Context;
    Slot m_Slots[kSlotCount];
    dynamic_array<Entry> m_Table;
    int32_t m_DrawCallInfoEntry = -1;
    int32_t m_StereoGlobalsEntry = -1;
    int32_t m_EyeIndexEntry = -1;
    StageBindings m_Stages[kStageCount];
    MetalScratchBuffer* m_Scratch = nullptr;
};
