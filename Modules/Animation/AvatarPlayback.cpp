/*
 * Keeps evaluated frames in an array used as a ring: start and end mark the oldest and newest
 * frame, the cursor the one recorded or played last. Recording copies values and controller memory
 * into blocks of the recorder's own allocator; playing moves the cursor to the frame for a time
 * and lends out its blocks. The current time therefore follows playback, while the stop time stays
 * at the last frame recorded.
 */
#include "Modules/Animation/AvatarPlayback.h"

#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Runtime/Utilities/LogAssert.h"

AvatarPlayback::AvatarPlayback(MemLabelId label) : m_Frames(label), m_Allocator(label) {}

AvatarPlayback::~AvatarPlayback()
{
    // Frame has no destructor, so its blocks are released here, while the allocator member still
    // exists.
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
}

void AvatarPlayback::FreeFrame(Frame& frame)
{
    kestrane::Release(m_Allocator, frame.m_Pose);
    kestrane::Release(m_Allocator, frame.m_State);
    frame.m_Pose = nullptr;
    frame.m_State = nullptr;
}

void AvatarPlayback::RecordFrame(const kestrane::AnimationPoseOutput& output, const kestrane::ControllerMemory* memory,
                                 float deltaTime)
{
    if (m_Capacity == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    Frame frame;
    // Times add up from the cursor's frame: the first is 0, then steps of 0.5 give 0.5 and 1.0.
    frame.m_Time = m_Cursor >= 0 ? m_Frames[(size_t)m_Cursor].m_Time + deltaTime : 0.0f;
    dynamic_array<uint8_t> image(kMemTempAlloc);
    if (output.m_Values != nullptr)
    {
        kestrane::WriteBlobImage(*output.m_Values, image);
        frame.m_Pose = kestrane::CopyBlobImage<kestrane::ValueArray>(image, m_Allocator);
    }
    if (memory != nullptr)
    {
        uint32_t size = 0;
        frame.m_State = kestrane::SnapshotControllerMemory(*memory, m_Allocator, size);
    }

    const bool bounded = m_Capacity > 0;
    int32_t next = m_Cursor + 1;
    if (bounded)
        next %= m_Capacity;
    // When the slot to be written holds the oldest frame, the start moves on. With 3 slots, the
    // fourth frame gets next = 3 % 3 = 0 and the start goes from 0 to 1; the very first frame
    // takes it from -1 to 0.
    if (next == m_Start || m_Start == -1)
        m_Start = bounded ? (m_Start + 1) % m_Capacity : m_Start + 1;
    m_Cursor = m_End = next;
    if (bounded && (size_t)next < m_Frames.size())
    {
        FreeFrame(m_Frames[(size_t)next]);
        m_Frames[(size_t)next] = frame;
    }
    else if ((size_t)next < m_Frames.size())
        m_Frames[(size_t)next] = frame;
    else
        m_Frames.push_back(frame);
}

float AvatarPlayback::PlayFrame(float time, kestrane::ValueArray*& pose, kestrane::ControllerMemory*& state)
{
    pose = nullptr;
    state = nullptr;
    if (m_Frames.empty() || m_Start < 0)
        return 0.0f;
    const int32_t count = (int32_t)m_Frames.size();
    int32_t chosen = m_Start;
    for (int32_t i = m_Start;; i = (i + 1) % count)
    {
        // The last frame not later than the time wins: for frames at 0, 0.5 and 1.0, time 0.7
        // plays the one at 0.5. A time before the oldest frame plays the oldest.
        if (m_Frames[(size_t)i].m_Time <= time)
            chosen = i;
        else
            break;
        if (i == m_End)
            break;
    }
    m_Cursor = chosen;
    Frame& frame = m_Frames[(size_t)chosen];
    pose = frame.m_Pose;
    state = frame.m_State;
    // The mark is set in the recorded block itself, so it remains there after the call.
    if (state != nullptr)
        for (uint32_t i = 0; i < state->m_StateMachineCount; ++i)
            if (kestrane::StateMachineMemory* machine = state->m_StateMachineMemory[i].Get())
                machine->m_PlayedBack = true;
    return frame.m_Time;
}

float AvatarPlayback::GetCurrentTime() const
{
    return m_Cursor >= 0 ? m_Frames[(size_t)m_Cursor].m_Time : -1.0f;
}

float AvatarPlayback::GetStopTime() const
{
    return m_End >= 0 ? m_Frames[(size_t)m_End].m_Time : -1.0f;
}
