#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"

#include "iOS/EAGLContext.h"

NativeContextGLES GetCurrentNativeContext()
{
    ios::EAGLContext* context = ios::EAGLContext::currentContext();
    return context != nullptr ? reinterpret_cast<NativeContextGLES>(context) : kNoNativeContext;
}
