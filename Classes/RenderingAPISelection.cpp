/*
 * Picks the rendering interface at launch by trying the build settings' entries in order, and
 * holds what the winning try made in file-level state. ZorvaSelectRenderingAPI asks for up to
 * three entries and runs the Metal or the context try for each until one succeeds; the getters
 * then read that state. ZorvaReleaseRenderingAPI empties it and has to run before another choice,
 * because selecting again over a made choice asserts.
 */
#include "Classes/RenderingAPISelection.h"

#include "Metal/MTLDevice.h"
#include "Metal/MTLFramework.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Bundle.h"
#include "iOS/EAGLContext.h"

#include <dlfcn.h>

namespace
{
int32_t s_Selected = kRenderingAPINone;
ios::EAGLContext* s_Context = nullptr;     // made by the choice, owned
ios::EAGLContext* s_HostContext = nullptr; // a host's own
ios::FrameworkBundle* s_MetalBundle = nullptr;
MTLDevice* s_MetalDevice = nullptr; // retained

// Takes over the caller's reference and drops the one held before; null just lets go of the old
// device.
void KeepMetalDevice(MTLDevice* device)
{
    Release(s_MetalDevice);
    s_MetalDevice = device;
}
} // namespace

int32_t ZorvaGetRequestedRenderingAPIs(int32_t maxCount, int32_t* apis)
{
    int32_t count = 0;
    if (const BuildSettings* build = GetBuildSettingsPtr())
    {
        for (int32_t code : build->m_GraphicsAPIs)
        {
            if (count >= maxCount)
                break;
            const int32_t api = code == 8    ? kRenderingAPIOpenGLES2
                                : code == 11 ? kRenderingAPIOpenGLES3
                                : code == 16 ? kRenderingAPIMetal
                                             : kRenderingAPINone;
            // Codes with no match here are skipped without using up a slot: {5, 16, 11} gives {4,
            // 3}.
            if (api != kRenderingAPINone)
                apis[count++] = api;
        }
    }
    if (count == 0 && maxCount > 0)
        apis[count++] = kRenderingAPIOpenGLES2;
    return count;
}

bool ZorvaTryCreateEAGLContext(int32_t api)
{
    ios::EAGLContext* context = ios::EAGLContext::Create(api);
    if (context == nullptr)
        return false;
    // The old context goes only once its replacement exists, so a failed try leaves it in use.
    delete s_Context;
    s_Context = context;
    return true;
}

bool ZorvaTryCreateMetalDevice()
{
    s_MetalBundle = ios::BundleWithPath(kMTLFrameworkPath);
    if (s_MetalBundle == nullptr)
        return false;
    s_MetalBundle->load();
    // The framework's entry point, from the program's own symbols.
    typedef MTLDevice* (*CreateDevice)();
    void* self = dlopen(nullptr, RTLD_LOCAL | RTLD_LAZY);
    CreateDevice create =
        self != nullptr ? reinterpret_cast<CreateDevice>(dlsym(self, "MTLCreateSystemDefaultDevice")) : nullptr;
    // The handle is the running program's own, so closing it unloads nothing and create can still
    // be called.
    if (self != nullptr)
        dlclose(self);
    KeepMetalDevice(create != nullptr ? create() : nullptr);
    if (s_MetalDevice != nullptr)
        return true;
    s_MetalBundle->unload();
    return false;
}

int32_t ZorvaSelectRenderingAPI()
{
    AssertMsg(s_Selected == kRenderingAPINone, "[ZorvaAppController selectRenderingApi] called twice");
    int32_t requested[3] = {};
    const int32_t count = ZorvaGetRequestedRenderingAPIs(3, requested);
    s_Selected = kRenderingAPINone;
    for (int32_t i = 0; i < count; ++i)
    {
        if (requested[i] == kRenderingAPIMetal)
        {
            if (ZorvaTryCreateMetalDevice())
            {
                s_Selected = kRenderingAPIMetal;
                break;
            }
            // Settings of {16, 11} without a Metal device go on to 11 and, if its context is made,
            // end with 3.
            continue;
        }
        if (ZorvaTryCreateEAGLContext(requested[i]))
        {
            s_Selected = requested[i];
            break;
        }
    }
    return s_Selected;
}

int32_t ZorvaSelectedRenderingAPI()
{
    return s_Selected;
}

void ZorvaReleaseRenderingAPI()
{
    delete s_Context;
    s_Context = nullptr;
    KeepMetalDevice(nullptr);
    s_MetalBundle = nullptr;
    s_Selected = kRenderingAPINone;
}

ios::EAGLContext* ZorvaGetEAGLContext()
{
    // A context made by the choice wins over a host's, which is answered only while there is none.
    return s_Context != nullptr ? s_Context : s_HostContext;
}

void ZorvaSetEAGLContext(ios::EAGLContext* context)
{
    s_HostContext = context;
}

void* ZorvaGetMetalBundle()
{
    return s_MetalBundle;
}

void* ZorvaGetMetalDevice()
{
    return s_MetalDevice;
}
