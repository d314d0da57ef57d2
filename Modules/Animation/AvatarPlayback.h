#pragma once
// Records an Animator's evaluated frames into a bounded ring and plays a recorded frame back by time. Each
// frame keeps the evaluation's values as one relocatable block, an image of the controller's state-machine
// memory (or none) and its time since the first recorded frame. Nothing records until the ring has a size.

#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace kestrane
{
struct AnimationPoseOutput;
struct ControllerMemory;
struct ValueArray;
} // namespace kestrane

class AvatarPlayback
{
public:
    struct Frame
    {
        kestrane::ValueArray* m_Pose = nullptr;
        kestrane::ControllerMemory* m_State = nullptr;
        float m_Time = 0.0f;
    };

    explicit AvatarPlayback(MemLabelId label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // -1: recording is not possible; 0 or less: unbounded; else the number of frames kept.
    void SetCapacity(int32_t capacity) { m_Capacity = capacity; }
    int32_t GetCapacity() const { return m_Capacity; }

    void RecordFrame(const kestrane::AnimationPoseOutput& output, const kestrane::ControllerMemory* memory,
                     float deltaTime);
    // The time of the frame played (0 without frames); its blocks, which stay the recorder's, in the outputs.
    float PlayFrame(float time, kestrane::ValueArray*& pose, kestrane::ControllerMemory*& state);
    float GetCurrentTime() const;
    float GetStopTime() const;

    size_t GetFrameCount() const { return m_Frames.size(); }
    const Frame& GetFrame(size_t index) const { return m_Frames[index]; }
    int32_t GetStart() const { return m_Start; }
    int32_t GetEnd() const { return m_End; }

private:
    void FreeFrame(Frame& frame);

    dynamic_array<Frame> m_Frames;
    int32_t m_Capacity = -1;
    int32_t m_Start = -1;
    int32_t m_End = -1;
    int32_t m_Cursor = -1;
    kestrane::memory::HeapAllocator m_Allocator;
};
