#pragma once
// What the texture fuzz targets on the OpenGL ES device share: the engine brought up with that device once, and
// the stored-form helpers every texture target uses.

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzTextureStoredForm.h"
#include "Tools/DataWriters/EngineBringUp.h"

namespace fuzztexture
{
inline bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// The object model, a quiet log, the asynchronous reader and the device, once; false without a device.
inline bool Ready()
{
    static const bool ready = []
    {
        BringUpObjectModel();
        SetConsoleLogCallback(&Quiet);
        CreateAsyncReadManager();
        return fuzzdevice::StartGLESDevice() != nullptr;
    }();
    return ready;
}
} // namespace fuzztexture
