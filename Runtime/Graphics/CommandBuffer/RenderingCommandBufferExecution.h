#pragma once
// Replaying a command buffer against the graphics device for the camera that renders: a replay state is
// prepared, the stream is interpreted record by record, and the device state the commands may have changed
// (depth bias, scissor, matrices, render targets, shadow sampling) is put back unless the caller keeps it.
// Viewport, global properties and keywords, random-write targets and culling inversion stay as the commands
// left them. Messages about a buffer's contents are posted once per text. Main thread only.

#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"

#include <cstdint>

class RenderNodeQueue;
class RenderTexture;
class ShaderPassContext;

// Prepares a state, executes and destroys the state. Events pass keepDeviceState false, no temporary list,
// the buffer's own queue type and no camera target.
void ExecuteCommandBuffer(const RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                          bool keepDeviceState, TempRTList* temporaries, int32_t queueType,
                          RenderTexture* cameraTarget);
void Execute(const RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
             RenderingCommandBufferState& state, bool keepDeviceState, int32_t queueType);
