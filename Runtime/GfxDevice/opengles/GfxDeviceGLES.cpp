/*
 * Brings the GL device up, hands it from context to context and thread to thread, runs the frame,
 * and takes it down. GfxDeviceCreateGLES turns a renderer into a context level and lets Init build
 * the device; if Init fails, the destructor cleans up what was built. The context manager supplies
 * a record per native context, and ActivateContext and InvalidateState use it to bring the state
 * cache and the framebuffer code back in step with GL. Frame, plug-in and present calls then work
 * on the framebuffer object of the current context. The context level and the finished flag are
 * file-wide, not per device.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/EAGLContext.h"

#include <cstdio>

namespace
{
// The level the device was created for; GLES code without a device at hand reads it.
int32_t s_ContextLevel = 0;
// Set by the first texture upload of a frame that finished GL work first.
bool s_FinishedThisFrame = false;

// Zero is the answer for a renderer this device does not serve, and GfxDeviceCreateGLES then
// returns null without allocating anything.
int32_t RequestedLevel(int32_t renderer)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES20:
        return kContextLevelES20;
    case kGfxRendererOpenGLCore:
        return kContextLevelDesktopLast;
    case kGfxRendererOpenGLES3x:
    {
        const int32_t api = GetShellRenderingInterface();
        // Shell answers 2 to 5 map to levels 1 to 4: an answer of 3 gives level 2, which the name
        // table below calls ES 3.0. Any other answer falls back to ES 3.2.
        return api >= 2 && api <= 5 ? api - 1 : kContextLevelES32;
    }
    default:
        return 0;
    }
}
} // namespace

bool GetFinishedThisFrameGLES()
{
    return s_FinishedThisFrame;
}

void SetFinishedThisFrameGLES(bool finished)
{
    s_FinishedThisFrame = finished;
}

const char* GetContextLevelDescription(int32_t level)
{
    static const char* const kPlain[13] = {
        " <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>", " <OpenGL ES 3.2>",
        " <OpenGL 3.2>",    " <OpenGL 3.3>",    " <OpenGL 4.0>",    " <OpenGL 4.1>",        " <OpenGL 4.2>",
        " <OpenGL 4.3>",    " <OpenGL 4.4>",    " <OpenGL 4.5>"};
    static const char* const kClamped[13] = {
        " <OpenGL ES 2.0 (no extensions)>",     " <OpenGL ES 3.0 (no extensions)>", " <OpenGL ES 3.1 (no extensions)>",
        " <OpenGL ES 3.1 AEP (no extensions)>", " <OpenGL ES 3.2 (no extensions)>", " <OpenGL 3.2 (no extensions)>",
        " <OpenGL 3.3 (no extensions)>",        " <OpenGL 4.0 (no extensions)>",    " <OpenGL 4.1 (no extensions)>",
        " <OpenGL 4.2 (no extensions)>",        " <OpenGL 4.3 (no extensions)>",    " <OpenGL 4.4 (no extensions)>",
        " <OpenGL 4.5 (no extensions)>"};
    if (level < 1 || level > 13)
        return " <OpenGL>";
    // Levels count from 1 and the tables from 0, so level 1 reads entry 0 and level 13 reads entry
    // 12. The range check above keeps level 0 from indexing entry -1.
    return (HasCommandLineFlag("force-clamped") ? kClamped : kPlain)[level - 1];
}

GfxDeviceGLES* GfxDeviceCreateGLES(int32_t renderer)
{
    const int32_t level = RequestedLevel(renderer);
    if (level == 0)
        return nullptr;
    // The object is built by placement new in a 64-byte aligned block, so the failure path has to
    // run the destructor and free the block as two steps; a plain delete would not match this
    // allocation.
    void* memory = ZORVA_MALLOC_ALIGNED(kMemGfxDevice, sizeof(GfxDeviceGLES), 64);
    GfxDeviceGLES* device = new (memory) GfxDeviceGLES(kMemGfxDevice);
    if (!device->Init(ContextLevelGLES(level)))
    {
        device->~GfxDeviceGLES();
        ZORVA_FREE(kMemGfxDevice, memory);
        return nullptr;
    }
    return device;
}

GfxDeviceGLES::GfxDeviceGLES(MemLabelId label) : GfxThreadableDevice(label), m_State(m_Api), m_Stereo(*this)
{
    m_FrameTimingManager = ZORVA_NEW(FrameTimingManager, kMemGfxDevice)();
}

// The order matters: a context is made current first, then the GL objects go, then the context
// manager, then the globals that point into this device, and the native contexts last, since the
// deletions before them need one.
GfxDeviceGLES::~GfxDeviceGLES()
{
    // Init sets this flag as its final step, so plug-ins are told of a shutdown only if they were
    // told of the start.
    if (m_SentInitializeEvent)
        SendGfxDeviceEvent(m_Renderer, kGfxDeviceEventShutdown);
    // Init creates the context manager before its first failure return, so this is also true for a
    // device whose Init failed. That is why the GL clean-up below additionally asks for a current
    // context.
    const bool initialised = m_ContextManager != nullptr;
    if (initialised)
        ShellMakeMasterContextCurrent();
    ReleaseBaseResources();
    if (initialised && GetCurrentNativeContext() != kNoNativeContext)
        BlitProgramGLES::Destroy(m_BlitProgram);
    m_ConstantBuffers.Clear();
    if (initialised)
    {
        // Pooled buffers the device still holds go back before the pool is destroyed.
        for (auto& entry : m_ComputeConstantBuffers)
            GetBufferManagerGLES().ReleaseBuffer(entry.second);
        if (m_SharedCounters != nullptr)
            GetBufferManagerGLES().ReleaseBuffer(m_SharedCounters);
    }
    m_ComputeConstantBuffers.clear();
    m_SharedCounters = nullptr;
    if (initialised && GetCurrentNativeContext() != kNoNativeContext)
        DestroyBufferManagerGLES();
    ZORVA_DELETE(m_FrameTimingManager, kMemGfxDevice);
    m_FrameTimingManager = nullptr;
    if (initialised && GetGraphicsCaps().gles.hasSamplerObjects && GetCurrentNativeContext() != kNoNativeContext)
        m_State.ReleaseSamplers();
    delete m_ContextManager;
    m_ContextManager = nullptr;
    // The globals are cleared only while they still point at this device, so one that another
    // device has installed since is left alone.
    if (GetDeviceContextGLES() == &m_DeviceContext)
        SetDeviceContextGLES(nullptr);
    if (CurrentApiGLES == &m_Api)
        CurrentApiGLES = nullptr;
    ShellReleaseGraphicsContexts();
}

// Returning false leaves a partly built device behind; the caller must destroy it, not use it or
// call Init again.
bool GfxDeviceGLES::Init(ContextLevelGLES level)
{
    // 1.-3.
    s_ContextLevel = level;
    ShellCreateMasterGraphicsContext();
    m_DeviceContext = DeviceContextGLES{&m_Api, &m_State, &m_ConstantBuffers, this};
    SetDeviceContextGLES(&m_DeviceContext);
    // 4.
    if (level == kContextLevelES20)
        m_Renderer = kGfxRendererOpenGLES20;
    else if (level >= kContextLevelES30 && level <= kContextLevelES32)
        m_Renderer = kGfxRendererOpenGLES3x;
    else if (level >= kContextLevelDesktopFirst && level <= kContextLevelDesktopLast)
        m_Renderer = kGfxRendererOpenGLCore;
    // 5.
    m_ContextManager = new ContextManagerGLES(*this);
    // Without a current context the driver answers no strings and there is nothing to draw with.
    if (GetCurrentNativeContext() == kNoNativeContext)
        return false;
    // The query entry points are loaded ahead of the full Init because the string test on the next
    // line already calls through them.
    m_Api.LoadQueryEntryPoints();
    if (m_Api.GetDriverString(2) == nullptr)
        return false;
    // 6.-7.
    m_Api.Init(level);
    // From here on the level in the caps counts, not the requested one; the log line below prints
    // it.
    level = GetGraphicsCaps().gles.level;
    CurrentApiGLES = &m_Api;
    // 11. (before the switch, which applies them)
    GfxDepthState depth = {0, 0};
    m_DefaultDepth = m_State.CreateDepthState(depth);
    m_DefaultBlend = m_State.CreateBlendState(DefaultBlendDescription());
    m_State.SetDefaultStates(m_DefaultDepth, m_DefaultBlend);
    // 8.
    ActivateContext(kCurrentNativeContext);
    // 9.-10.
    if (GetGraphicsCaps().gles.hasKHRDebug)
        m_Api.InsertDebugMessage("OPENGL LOG: GfxDeviceGLES::Init - ShellCreateMasterGraphicsContext\n");
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    ios::EAGLContext* native = reinterpret_cast<ios::EAGLContext*>(m_Api.GetCurrentContext());
    // The first insert carries its own spaces: an ES level prints "OpenGL ES 3.0", a desktop level
    // "OpenGL 4.5". Without a native context the handle prints as 0.
    PrintConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                 level <= kContextLevelES32 ? " ES " : " ", gles.majorVersion, gles.minorVersion,
                 GetContextLevelDescription(level), native != nullptr ? native->handle() : 0);
    // 12.-13.
    InvalidateState();
    m_IsThreadable = true;
    m_DepthBias = m_DepthSlope = 0.0f;
    m_UserBackfaceMode = false;
    m_BuiltinParamValues.stateDirty = true;
    // 15.
    m_StereoSupport.Attach(&m_Stereo, this);
    // 16. The default-value streams; the dynamic buffers restart at zero for every chunk (no append feature).
    CreateDefaultVertexBuffers();
    // Plug-ins hear that the device runs, with its renderer.
    SendGfxDeviceEvent(m_Renderer, kGfxDeviceEventInitialize);
    m_SentInitializeEvent = true;
    return true;
}

// Makes the context current, resets the cached state to match it, then rebuilds its back-buffer
// surfaces. When no record comes back, it returns before any of the device's own state is touched.
void GfxDeviceGLES::ActivateContext(NativeContextGLES context)
{
    ContextRecordGLES* record = m_ContextManager->MakeCurrent(m_Api, context);
    if (record == nullptr)
        return;
    ResetStateRecord(*record);
    m_SRGBApplied = false;
    ApplySRGBRule();
    DrainMipmapQueue();
    // The main display's surface is the back buffer of its context; other contexts draw into their own.
    uint32_t framebuffer = 0;
    int32_t width = 0, height = 0;
    const bool mainDisplay = ShellGetMainDisplayBackBuffer(record->context, framebuffer, width, height);
    // If the shell reports framebuffer 5 for the main display, the handle is name 5 in this
    // context. For other contexts it is name 0, their default object.
    const FramebufferHandle backBuffer = FramebufferHandle{mainDisplay ? framebuffer : 0, record->context};
    // The two surface pointers are passed by reference, so this call also redirects the device's
    // back buffer to the surfaces of the new context.
    record->frameBuffer->Reinitialize(backBuffer, width, height, m_BackBufferColor, m_BackBufferDepth);
}

void GfxDeviceGLES::RestoreDeviceState(void* nativeContext)
{
    ActivateContext(reinterpret_cast<NativeContextGLES>(nativeContext));
}

int32_t GfxDeviceGLES::GetApiLevel()
{
    return GetGraphicsCaps().gles.level;
}

void GfxDeviceGLES::ResetStateRecord(const ContextRecordGLES& record)
{
    m_State.Reset(record);
    // The reset leaves GL without a program; the current one binds again at the next draw.
    if (m_Program != nullptr)
        m_Program->RequestRebind();
}

// Used when GL may no longer match the cache, as after a plug-in has drawn. Unlike ActivateContext
// it keeps the context and its back buffer. With no current record, only the base state and the
// world flag are marked.
void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_WorldDirty = true;
    ContextRecordGLES* record = m_ContextManager != nullptr ? m_ContextManager->GetCurrentRecord() : nullptr;
    if (record == nullptr)
        return;
    ResetStateRecord(*record);
    ApplyFrontFace();
    m_SRGBApplied = false;
    ApplySRGBRule();
    record->frameBuffer->InvalidateState();
}

void GfxDeviceGLES::BeforePluginRender()
{
    // Render targets are applied lazily, so a pending setup has to reach GL now, or the plug-in
    // would draw into the previous targets.
    if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer())
        frameBuffer->ApplyPendingRenderTargets();
    m_Api.CheckError("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", __LINE__);
}

void GfxDeviceGLES::AfterPluginRender()
{
    // Errors are checked before the state reset, so that GL calls made by the reset are not blamed
    // on the plug-in.
    m_Api.CheckError("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", __LINE__);
    InvalidateState();
}

void GfxDeviceGLES::BeginFrame()
{
    m_Stats.BeginFrameStats();
    m_BuiltinParamValues.stateDirty = true;
    if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer())
        frameBuffer->BeginFrame();
}

void GfxDeviceGLES::EndFrame()
{
    if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer())
        frameBuffer->EndFrame(GetGraphicsCaps().gles.separateStencilInvalidation);
    GetBufferManagerGLES().AdvanceFrame();
    // Clearing the flag lets the first texture upload of the next frame finish GL work again.
    if (GetGraphicsCaps().gles.finishBeforeFirstUpload)
        s_FinishedThisFrame = false;
    m_Stats.EndFrameStats();
    m_BuiltinParamValues.stateDirty = true;
}

void GfxDeviceGLES::PresentFrame()
{
    // The display presents its own renderbuffer: no GL call here unless the driver needs opaque alpha.
    if (GetGraphicsCaps().gles.forceAlphaOneBeforePresent)
    {
        if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer())
        {
            // A GL clear affects the framebuffer that is bound, so the back buffer has to be bound
            // first.
            frameBuffer->BindBackBuffer();
            const float opaque[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            m_Api.Clear(GL_COLOR_BUFFER_BIT, opaque, true, 0, 1.0f);
        }
    }
    ShellReportFrameStats(m_Stats.GetDrawStats(), m_FrameTimingManager);
}

// False means the shell has no valid context. A lost context is recovered here and still answers
// true, so after true a caller may find its earlier bindings gone.
bool GfxDeviceGLES::IsValidState()
{
    bool lost = false;
    if (!ShellCheckGraphicsContextValid(lost))
        return false;
    // Only a lost context puts the state record out of step with GL. The render thread asks before each
    // dynamic chunk, between a pass's set-up and its draw: a reset there would drop the pass's program,
    // textures and states.
    if (lost)
    {
        GetBufferManagerGLES().ForgetAll();
        ReloadResources(kGfxReloadTextures | kGfxReloadShaders | kGfxReloadRenderTextures);
        m_ContextManager->ReleaseAll(m_Api);
        InvalidateState();
    }
    return true;
}

void GfxDeviceGLES::FlushCommands()
{
    m_Api.Submit(0);
}

void GfxDeviceGLES::FinishCommands()
{
    m_Api.Submit(1);
}

// A GL context can be current on only one thread at a time, so the previous owner must have called
// ReleaseThreadOwnership first.
void GfxDeviceGLES::AcquireThreadOwnership()
{
    ShellMakeMasterContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // The submit needs the context, so it comes before the context is taken off this thread.
    m_Api.Submit(0);
    ShellClearCurrentGraphicsContext();
}
