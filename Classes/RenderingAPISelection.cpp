#include "Classes/RenderingAPISelection.h"

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/EAGLContext.h"

namespace
{
int32_t s_Selected = kRenderingAPINone;
ios::EAGLContext* s_Context = nullptr;     // made by the choice, owned
ios::EAGLContext* s_HostContext = nullptr; // a host's own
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
    delete s_Context;
    s_Context = context;
    return true;
}

int32_t ZorvaSelectRenderingAPI()
{
    AssertMsg(s_Selected == kRenderingAPINone, "[ZorvaAppController selectRenderingApi] called twice");
    int32_t requested[3] = {};
    const int32_t count = ZorvaGetRequestedRenderingAPIs(3, requested);
    s_Selected = kRenderingAPINone;
    for (int32_t i = 0; i < count; ++i)
    {
        // This machine has no Metal framework: the next interface is tried.
        if (requested[i] == kRenderingAPIMetal)
            continue;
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
    s_Selected = kRenderingAPINone;
}

ios::EAGLContext* ZorvaGetEAGLContext()
{
    return s_Context != nullptr ? s_Context : s_HostContext;
}

void ZorvaSetEAGLContext(ios::EAGLContext* context)
{
    s_HostContext = context;
}

void* ZorvaGetMetalBundle()
{
    return nullptr;
}

void* ZorvaGetMetalDevice()
{
    return nullptr;
}
