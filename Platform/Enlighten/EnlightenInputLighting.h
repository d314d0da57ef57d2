#pragma once
// A system's input lighting, for inspection: per input sample point the light that reached it in the kit's last
// update from the lights and the environment, before any bounce. The user allocates a buffer for one system's
// workspace (16-byte aligned, of the size CalcInputLightingBufferSize answers), has the worker copy the system's
// current input lighting into it with the command below, waits for the worker (FlushAndWait) and reads the points
// back one by one. A buffer the worker could not fill (the system is not in the kit, was never updated, or has
// other points than the buffer) stays black.

#include "Platform/Enlighten/EnlightenCommands.h"
#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GeoBase.h"

#include <cstdint>

namespace Enlighten
{
struct InputLightingBuffer;

// 0 when the workspace is missing or damaged.
uint32_t CalcInputLightingBufferSize(const InputWorkspace* workspace);
// A black buffer for the workspace's points in `memory`; null for a damaged workspace, null or misaligned memory.
InputLightingBuffer* CreateInputLightingBuffer(const InputWorkspace* workspace, void* memory);

struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid m_SystemId;
    InputLightingBuffer* m_Buffer = nullptr;
};

// Copies the system's current input lighting into the buffer when the worker runs it; the buffer must live until
// then.
class CopyInputLightingBufferCommand final : public Command
{
public:
    explicit CopyInputLightingBufferCommand(const CopyInputLightingBufferInfo& info) : m_Info(info) {}
    void Execute(IUpdateManagerWorker& worker) const override;

private:
    CopyInputLightingBufferInfo m_Info;
};

struct InputWorkspaceDebugPoint
{
    float m_Position[3];
    float m_Normal[3];
    // The system output texel the point shows.
    int32_t m_OutputX;
    int32_t m_OutputY;
};

struct InputWorkspaceLitDebugPoint
{
    float m_Position[3];
    // Linear RGB; 1 is the light of a white light of intensity 1 falling straight on the point.
    float m_Colour[3];
};

// False for a damaged workspace or an index outside its points.
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint& point);
// False as above, and for a buffer made for another workspace.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int32_t index, const InputLightingBuffer* buffer,
                                    InputWorkspaceLitDebugPoint& point);
} // namespace Enlighten
