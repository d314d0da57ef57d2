/*
 * Holds one borrowed, process-wide pointer that starts null; the setter replaces it without
 * copying or freeing anything.
 */
#include "Runtime/GfxDevice/opengles/DeviceContextGLES.h"

namespace
{
const DeviceContextGLES* s_Context = nullptr;
}

void SetDeviceContextGLES(const DeviceContextGLES* context)
{
    s_Context = context;
}

const DeviceContextGLES* GetDeviceContextGLES()
{
    return s_Context;
}
