/*
 * Stands in for the VR library behind the engine's function table. Installing the integration
 * class lets the engine send its load message, which fills the table with the functions below.
 * Each of them logs its entry number, answers from the shared Script and notes what it was given
 * in the shared Record, so a test sets the script first, runs the engine and then reads the
 * record. One swap chain lives at a time, backed by real GL framebuffers or by made-up names as
 * the script says. Reset before a test clears script, record and chain.
 */
#include "Tests/Support/TestCardboardLibrary.h"

#include "PlatformDependent/iPhonePlayer/VRPluginHooks.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "iOS/PluginClasses.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace testcardboard
{
namespace
{
// What the engine sets on one viewport handle; -1 means that no buffer or layer has been set yet.
struct Viewport
{
    DaydreamFov fov = {};
    float rect[4] = {0, 0, 0, 0};
    int32_t buffer = -1;
    int32_t layer = -1;
};

struct ViewportList
{
    Viewport items[2];
};

// Gathers the settings in the same record type the log keeps, so the logged swap chain shows what
// had been set by the time it was created.
struct BufferSpec
{
    SwapChainMade made = {0, 0, 0, 0, 0, 1, 1};
};

struct Frame
{
    bool held = false;
};

// The names are what the engine is told to draw into. Textures and framebuffers stay 0 when the
// names are made up, and that is how the other functions tell the two cases apart. The frame lives
// inside the chain, so a frame pointer is good only as long as its chain.
struct SwapChain
{
    int32_t width = 0, height = 0;
    int32_t count = 0;
    GLuint textures[2] = {0, 0};
    GLuint framebuffers[2] = {0, 0};
    int32_t names[2] = {0, 0};
    Frame frame;
};

// Only its address is used, as a context handle that is not null.
int s_Context = 0;
SwapChain* s_Chain = nullptr;
int s_AcquireFailuresLeft = 0;
// Runs on through Reset, so made-up names do not repeat between chains: the first chain of two
// gets 200 and 201, the next one starts at 202.
int32_t s_NextFakeFramebuffer = 200;

Script& ScriptRef()
{
    static Script script;
    return script;
}

Record& RecordRef()
{
    static Record record;
    return record;
}

// Called first in every entry, before any argument check, so calls that are refused are logged
// too.
void Called(int32_t entry)
{
    RecordRef().calls.push_back(entry);
}

// Looks the function up by name at each use; callers need the GL context current.
template <class F> F GL(const char* name)
{
    return reinterpret_cast<F>(GetGLProcAddress(name));
}

void MakeBuffers(SwapChain& chain)
{
    if (!ScriptRef().realFramebuffers)
    {
        for (int i = 0; i < chain.count; ++i)
            chain.names[i] = s_NextFakeFramebuffer++;
        return;
    }
    auto getInteger = GL<PFNGLGETINTEGERVPROC>("glGetIntegerv");
    auto genTextures = GL<PFNGLGENTEXTURESPROC>("glGenTextures");
    auto bindTexture = GL<PFNGLBINDTEXTUREPROC>("glBindTexture");
    auto storage = GL<PFNGLTEXSTORAGE2DPROC>("glTexStorage2D");
    auto genFramebuffers = GL<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    auto bindFramebuffer = GL<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    auto attach = GL<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    // Asked of GL before anything is bound, so that the bindings can be put back at the end.
    GLint previousTexture = 0, previousFramebuffer = 0;
    getInteger(GL_TEXTURE_BINDING_2D, &previousTexture);
    getInteger(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    genTextures(chain.count, chain.textures);
    genFramebuffers(chain.count, chain.framebuffers);
    for (int i = 0; i < chain.count; ++i)
    {
        bindTexture(GL_TEXTURE_2D, chain.textures[i]);
        // Immutable storage with a single level, which is enough for a colour attachment.
        storage(GL_TEXTURE_2D, 1, GL_RGBA8, chain.width, chain.height);
        bindFramebuffer(GL_DRAW_FRAMEBUFFER, chain.framebuffers[i]);
        attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, chain.textures[i], 0);
        // In this mode the engine gets the real framebuffer name and can bind it like any other.
        chain.names[i] = int32_t(chain.framebuffers[i]);
    }
    // The engine keeps its own record of what is bound: put its bindings back.
    bindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    bindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousFramebuffer));
}

void DeleteChain(SwapChain* chain)
{
    if (chain == nullptr)
        return;
    // Made-up names have no GL objects behind them, so such a chain can be deleted without a GL
    // context.
    if (chain->framebuffers[0] != 0)
    {
        GL<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers")(chain->count, chain->framebuffers);
        GL<PFNGLDELETETEXTURESPROC>("glDeleteTextures")(chain->count, chain->textures);
    }
    delete chain;
}

// Returns width * height * 4 bytes, bottom row first as GL reads them: 2 by 3 pixels give 24
// bytes. RGBA rows are multiples of four bytes, so the default pack alignment adds no padding.
// Only the read binding is touched, and it is restored.
std::vector<uint8_t> ReadFramebuffer(GLuint framebuffer, int32_t width, int32_t height)
{
    auto getInteger = GL<PFNGLGETINTEGERVPROC>("glGetIntegerv");
    auto bindFramebuffer = GL<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    auto readPixels = GL<PFNGLREADPIXELSPROC>("glReadPixels");
    GLint previous = 0;
    getInteger(GL_READ_FRAMEBUFFER_BINDING, &previous);
    bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    return pixels;
}

// The entries.
void* CreateContext(void*)
{
    Called(kDaydreamCreateContext);
    // Null plays a library that cannot make its context.
    return ScriptRef().makesContext ? &s_Context : nullptr;
}
void DestroyContext(void** context)
{
    Called(kDaydreamDestroyContext);
    // The context is a static, so there is nothing to free; the call is counted and the caller's
    // handle cleared.
    ++RecordRef().destroyedContexts;
    if (context != nullptr)
        *context = nullptr;
}
void InitializeGraphics(void*)
{
    Called(kDaydreamInitializeGraphics);
}
void GetRecommendedViewports(void*, void* list)
{
    Called(kDaydreamGetRecommendedViewports);
    auto* viewports = static_cast<ViewportList*>(list);
    // Only the field of view is filled in; rectangle, buffer and layer of each item keep what they
    // held.
    for (int eye = 0; eye < 2; ++eye)
        viewports->items[eye].fov = ScriptRef().fov[eye];
}
uint64_t GetRecommendedSize(void*)
{
    Called(kDaydreamGetRecommendedSize);
    // Width in the low 32 bits, height in the high 32: 4 by 3 gives 0x0000000300000004. The step
    // through uint32_t keeps a negative width from spreading its sign bits over the height.
    return uint64_t(uint32_t(ScriptRef().recommendedWidth)) | (uint64_t(uint32_t(ScriptRef().recommendedHeight)) << 32);
}
int32_t IsFeatureSupported(void*, int32_t feature)
{
    Called(kDaydreamIsFeatureSupported);
    // Feature 1 is the only one that can be supported, and only when the script turns multiview
    // on; any other number gets 0.
    return feature == 1 && ScriptRef().multiview ? 1 : 0;
}
void* CreateViewport(void*)
{
    Called(kDaydreamCreateViewport);
    return new Viewport();
}
void DestroyViewport(void** viewport)
{
    Called(kDaydreamDestroyViewport);
    // The handle is passed by address so that it can be nulled after the delete; destroying it
    // again through the same variable then does nothing more than log the call. The other destroy
    // entries for lists and buffer specs work alike.
    delete static_cast<Viewport*>(*viewport);
    *viewport = nullptr;
}
void SetViewportSourceRect(void* viewport, float left, float right, float bottom, float top)
{
    Called(kDaydreamSetViewportSourceRect);
    float* rect = static_cast<Viewport*>(viewport)->rect;
    rect[0] = left, rect[1] = right, rect[2] = bottom, rect[3] = top;
}
DaydreamFov GetViewportSourceFov(void* viewport)
{
    Called(kDaydreamGetViewportSourceFov);
    return static_cast<Viewport*>(viewport)->fov;
}
void SetViewportSourceBuffer(void* viewport, int32_t buffer)
{
    Called(kDaydreamSetViewportSourceBuffer);
    static_cast<Viewport*>(viewport)->buffer = buffer;
}
void SetViewportSourceLayer(void* viewport, int32_t layer)
{
    Called(kDaydreamSetViewportSourceLayer);
    static_cast<Viewport*>(viewport)->layer = layer;
}
void* CreateViewportList(void*)
{
    Called(kDaydreamCreateViewportList);
    return new ViewportList();
}
void DestroyViewportList(void** list)
{
    Called(kDaydreamDestroyViewportList);
    delete static_cast<ViewportList*>(*list);
    *list = nullptr;
}
void GetViewportListItem(void* list, int32_t index, void* viewport)
{
    // Copies the whole item into the caller's viewport, so later changes to that viewport reach
    // the list only through SetViewportListItem. The index must be 0 or 1.
    Called(kDaydreamGetViewportListItem);
    *static_cast<Viewport*>(viewport) = static_cast<ViewportList*>(list)->items[index];
}
void SetViewportListItem(void* list, int32_t index, void* viewport)
{
    Called(kDaydreamSetViewportListItem);
    const Viewport& item = *static_cast<Viewport*>(viewport);
    static_cast<ViewportList*>(list)->items[index] = item;
    // Rectangle and buffer are also kept in the record, where a test can read them after the list
    // is gone; a later call for the same index replaces them.
    std::copy(item.rect, item.rect + 4, RecordRef().itemRects[size_t(index)].begin());
    RecordRef().itemBuffers[size_t(index)] = item.buffer;
}
void* CreateBufferSpec(void*)
{
    Called(kDaydreamCreateBufferSpec);
    return new BufferSpec();
}
void DestroyBufferSpec(void** bufferDesc)
{
    Called(kDaydreamDestroyBufferSpec);
    delete static_cast<BufferSpec*>(*bufferDesc);
    *bufferDesc = nullptr;
}
void SetBufferSpecSize(void* bufferDesc, DaydreamSize size)
{
    Called(kDaydreamSetBufferSpecSize);
    static_cast<BufferSpec*>(bufferDesc)->made.width = size.width;
    static_cast<BufferSpec*>(bufferDesc)->made.height = size.height;
}
void SetBufferSpecSamples(void* bufferDesc, int32_t samples)
{
    Called(kDaydreamSetBufferSpecSamples);
    static_cast<BufferSpec*>(bufferDesc)->made.samples = samples;
}
void SetBufferSpecColorFormat(void* bufferDesc, int32_t format)
{
    Called(kDaydreamSetBufferSpecColorFormat);
    static_cast<BufferSpec*>(bufferDesc)->made.colorFormat = format;
}
void SetBufferSpecDepthStencilFormat(void* bufferDesc, int32_t format)
{
    Called(kDaydreamSetBufferSpecDepthStencilFormat);
    static_cast<BufferSpec*>(bufferDesc)->made.depthFormat = format;
}
void SetBufferSpecLayers(void* bufferDesc, int32_t layers)
{
    Called(kDaydreamSetBufferSpecLayers);
    static_cast<BufferSpec*>(bufferDesc)->made.layers = layers;
}
void* CreateSwapChain(void*, void** specs, int32_t count)
{
    Called(kDaydreamCreateSwapChain);
    // The chain has room for two buffers. A refused call returns before the current chain is
    // touched.
    if (specs == nullptr || count < 1 || count > 2)
        return nullptr;
    // A new chain replaces the current one, even if the engine has not destroyed it; handles to
    // the old chain and its frame end here.
    DeleteChain(s_Chain);
    s_Chain = new SwapChain();
    // A copy of the first spec stands for the entire chain: the second buffer gets the same size,
    // and the specs may be destroyed afterwards.
    SwapChainMade made = static_cast<BufferSpec*>(specs[0])->made;
    made.buffers = count;
    RecordRef().swapChains.push_back(made);
    // GL refuses texture storage with a zero side, so the chain gets at least 1 by 1, while the
    // record keeps the size that was asked for.
    s_Chain->width = std::max(1, made.width);
    s_Chain->height = std::max(1, made.height);
    s_Chain->count = count;
    MakeBuffers(*s_Chain);
    // Reloaded for each chain, so a change to the script's failure count takes effect with the
    // next chain.
    s_AcquireFailuresLeft = ScriptRef().acquireFailures;
    return s_Chain;
}
void DestroySwapChain(void** chain)
{
    Called(kDaydreamDestroySwapChain);
    ++RecordRef().destroyedSwapChains;
    // Forget the chain before deleting it, so that later framebuffer queries answer 0 instead of
    // reading freed memory.
    if (*chain == s_Chain)
        s_Chain = nullptr;
    DeleteChain(static_cast<SwapChain*>(*chain));
    *chain = nullptr;
}
void* AcquireFrame(void* chain)
{
    Called(kDaydreamAcquireFrame);
    // Failed attempts count as well. With two scripted failures the first two calls return null,
    // the third returns the frame, and the count is 3.
    ++RecordRef().acquires;
    auto* swapChain = static_cast<SwapChain*>(chain);
    // One frame at a time: until SubmitFrame lets it go, further calls get null and use up none of
    // the scripted failures.
    if (swapChain == nullptr || swapChain->frame.held)
        return nullptr;
    if (s_AcquireFailuresLeft > 0)
    {
        --s_AcquireFailuresLeft;
        return nullptr;
    }
    swapChain->frame.held = true;
    return &swapChain->frame;
}
void ReleaseFrameBinding(void*)
{
    Called(kDaydreamReleaseFrameBinding);
}
int32_t GetFrameFramebuffer(void*, int32_t buffer)
{
    Called(kDaydreamGetFrameFramebuffer);
    // Answered from the current chain, not from the frame passed in; no chain or a buffer out of
    // range gives 0.
    return s_Chain != nullptr && buffer >= 0 && buffer < s_Chain->count ? s_Chain->names[buffer] : 0;
}
void SubmitFrame(void** frame, void*, DaydreamMatrix pose)
{
    Called(kDaydreamSubmitFrame);
    Record& record = RecordRef();
    ++record.submits;
    record.submittedPoses.push_back(pose);
    // With made-up framebuffers both images stay empty, and with one buffer the second does. An
    // entry is pushed in any case, so pixels and poses of the same submit share an index.
    std::array<std::vector<uint8_t>, 2> pixels;
    if (s_Chain != nullptr && s_Chain->framebuffers[0] != 0)
    {
        for (int i = 0; i < s_Chain->count; ++i)
            pixels[size_t(i)] = ReadFramebuffer(s_Chain->framebuffers[i], s_Chain->width, s_Chain->height);
        record.submittedWidth = s_Chain->width;
        record.submittedHeight = s_Chain->height;
    }
    record.submittedPixels.push_back(pixels);
    // The pixels have been read by now; releasing the frame lets the next AcquireFrame succeed.
    if (frame != nullptr && *frame != nullptr)
        static_cast<Frame*>(*frame)->held = false;
    if (frame != nullptr)
        *frame = nullptr;
}
uint64_t GetTimeNanoseconds()
{
    Called(kDaydreamGetTimeNanoseconds);
    // The clock stands still until the test changes it in the script.
    return ScriptRef().now;
}
DaydreamMatrix GetHeadPoseAtTime(void*, uint64_t time)
{
    Called(kDaydreamGetHeadPoseAtTime);
    // The time asked for is only recorded; the pose is the scripted one whatever the time.
    RecordRef().poseTimes.push_back(time);
    return ScriptRef().headPose;
}
DaydreamMatrix AdjustHeadPose(void*, DaydreamMatrix pose, float factor)
{
    Called(kDaydreamAdjustHeadPose);
    RecordRef().adjustFactors.push_back(factor);
    // The pose comes back unadjusted, so a test sees the factor in the record and its own head
    // pose in the result.
    return pose;
}
void PauseTracking(void*)
{
    Called(kDaydreamPauseTracking);
}
void RefreshAfterResume(void*)
{
    Called(kDaydreamRefreshAfterResume);
}
void RecenterTracking(void*)
{
    Called(kDaydreamRecenterTracking);
}
void ResumeTracking(void*)
{
    Called(kDaydreamResumeTracking);
}
const char* GetViewerVendor(void*)
{
    Called(kDaydreamGetViewerVendor);
    return ScriptRef().vendor;
}
const char* GetViewerModel(void*)
{
    Called(kDaydreamGetViewerModel);
    return ScriptRef().model;
}
DaydreamMatrix GetEyeFromHeadMatrix(void*, int32_t eye)
{
    Called(kDaydreamGetEyeFromHeadMatrix);
    DaydreamMatrix m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // Identity with a shift along x in the last column, indexed row first. Any eye other than 1
    // takes the offset at index 0.
    m.m[0][3] = ScriptRef().eyeOffset[eye == 1 ? 1 : 0];
    return m;
}
void ComputeDistortedPoint(void*, int32_t, float u, float v, float* out)
{
    Called(kDaydreamComputeDistortedPoint);
    const float dx = u - 0.5f, dy = v - 0.5f;
    // Scales the point away from the middle by the square of its distance. With distortion 0.5,
    // the point (1, 0.5) has dx 0.5 and scale 1.125, and lands at (1.0625, 0.5). A collapsing
    // script sends every point to (0.5, 0.5). The output must hold six floats.
    const float scale = ScriptRef().collapses ? 0.0f : 1.0f + ScriptRef().distortion * (dx * dx + dy * dy);
    // Only the middle pair is the distorted point; the others are the library's and of no use to the engine.
    out[0] = out[1] = out[4] = out[5] = -100.0f;
    out[2] = 0.5f + dx * scale;
    out[3] = 0.5f + dy * scale;
}

// The cast drops the signature, so the compiler cannot check it: each function must match the type
// through which the engine calls its entry.
template <class F> void Put(DaydreamLibraryTable& table, DaydreamEntry entry, F function)
{
    table.entries[entry] = reinterpret_cast<void*>(function);
}

// Entries not listed here keep whatever the table held. A new entry needs its function above and a
// line here.
void Fill(DaydreamLibraryTable& table)
{
    Put(table, kDaydreamCreateContext, &CreateContext);
    Put(table, kDaydreamDestroyContext, &DestroyContext);
    Put(table, kDaydreamInitializeGraphics, &InitializeGraphics);
    Put(table, kDaydreamGetRecommendedViewports, &GetRecommendedViewports);
    Put(table, kDaydreamGetRecommendedSize, &GetRecommendedSize);
    Put(table, kDaydreamIsFeatureSupported, &IsFeatureSupported);
    Put(table, kDaydreamCreateViewport, &CreateViewport);
    Put(table, kDaydreamDestroyViewport, &DestroyViewport);
    Put(table, kDaydreamSetViewportSourceRect, &SetViewportSourceRect);
    Put(table, kDaydreamGetViewportSourceFov, &GetViewportSourceFov);
    Put(table, kDaydreamSetViewportSourceBuffer, &SetViewportSourceBuffer);
    Put(table, kDaydreamSetViewportSourceLayer, &SetViewportSourceLayer);
    Put(table, kDaydreamCreateViewportList, &CreateViewportList);
    Put(table, kDaydreamDestroyViewportList, &DestroyViewportList);
    Put(table, kDaydreamGetViewportListItem, &GetViewportListItem);
    Put(table, kDaydreamSetViewportListItem, &SetViewportListItem);
    Put(table, kDaydreamCreateBufferSpec, &CreateBufferSpec);
    Put(table, kDaydreamDestroyBufferSpec, &DestroyBufferSpec);
    Put(table, kDaydreamSetBufferSpecSize, &SetBufferSpecSize);
    Put(table, kDaydreamSetBufferSpecSamples, &SetBufferSpecSamples);
    Put(table, kDaydreamSetBufferSpecColorFormat, &SetBufferSpecColorFormat);
    Put(table, kDaydreamSetBufferSpecDepthStencilFormat, &SetBufferSpecDepthStencilFormat);
    Put(table, kDaydreamSetBufferSpecLayers, &SetBufferSpecLayers);
    Put(table, kDaydreamCreateSwapChain, &CreateSwapChain);
    Put(table, kDaydreamDestroySwapChain, &DestroySwapChain);
    Put(table, kDaydreamAcquireFrame, &AcquireFrame);
    Put(table, kDaydreamReleaseFrameBinding, &ReleaseFrameBinding);
    Put(table, kDaydreamGetFrameFramebuffer, &GetFrameFramebuffer);
    Put(table, kDaydreamSubmitFrame, &SubmitFrame);
    Put(table, kDaydreamGetTimeNanoseconds, &GetTimeNanoseconds);
    Put(table, kDaydreamGetHeadPoseAtTime, &GetHeadPoseAtTime);
    Put(table, kDaydreamAdjustHeadPose, &AdjustHeadPose);
    Put(table, kDaydreamPauseTracking, &PauseTracking);
    Put(table, kDaydreamRefreshAfterResume, &RefreshAfterResume);
    Put(table, kDaydreamRecenterTracking, &RecenterTracking);
    Put(table, kDaydreamResumeTracking, &ResumeTracking);
    Put(table, kDaydreamGetViewerVendor, &GetViewerVendor);
    Put(table, kDaydreamGetViewerModel, &GetViewerModel);
    Put(table, kDaydreamGetEyeFromHeadMatrix, &GetEyeFromHeadMatrix);
    Put(table, kDaydreamComputeDistortedPoint, &ComputeDistortedPoint);
}

// Writes a message as its selector followed by its readable arguments: numbers as YES or NO,
// strings as they are. Others are left out, so a load message with a pointer and "gvr" reads
// "loadPlugin:withName: gvr".
std::string Describe(const std::string& selector, const std::vector<ios::ObjectRef>& arguments)
{
    std::string line = selector;
    for (const ios::ObjectRef& argument : arguments)
        if (const auto* number = dynamic_cast<const ios::Number*>(argument.get()))
            line += number->boolValue() ? " YES" : " NO";
        else if (const auto* text = dynamic_cast<const ios::String*>(argument.get()))
            line += " " + text->text();
    return line;
}
} // namespace

int Record::Count(int32_t entry) const
{
    return int(std::count(calls.begin(), calls.end(), entry));
}

// A live reference: most entries read the script at the moment they are called, so a test can
// change answers midway.
Script& GetScript()
{
    return ScriptRef();
}

const Record& GetRecord()
{
    return RecordRef();
}

// Deletes the chain while its GL objects can still be reached: with real framebuffers the context
// must be current. References from GetScript and GetRecord stay valid, since the objects are
// assigned over, not replaced.
void Reset()
{
    DeleteChain(s_Chain);
    s_Chain = nullptr;
    ScriptRef() = Script();
    RecordRef() = Record();
    s_AcquireFailuresLeft = 0;
}

// The second name is 0 when the chain has a single buffer, and both are 0 without a chain.
std::array<int32_t, 2> GetFramebuffers()
{
    return s_Chain != nullptr ? std::array<int32_t, 2>{s_Chain->names[0], s_Chain->names[1]}
                              : std::array<int32_t, 2>{0, 0};
}

void IntegrationClassScope::Install()
{
    auto pluginClass = std::make_shared<ios::PluginClass>(kCardboardVRIntegrationClass);
    pluginClass->addMethod(
        "loadPlugin:withName:",
        [](const std::vector<ios::ObjectRef>& arguments) -> ios::ObjectRef
        {
            // Recorded before the checks, so a refused load shows up among the messages too.
            RecordRef().messages.push_back(Describe("loadPlugin:withName:", arguments));
            const auto* slot = arguments.empty() ? nullptr : dynamic_cast<const ios::Value*>(arguments[0].get());
            const auto* name = arguments.size() < 2 ? nullptr : dynamic_cast<const ios::String*>(arguments[1].get());
            // Any failed condition answers false and leaves the table untouched. The null checks
            // stand before the uses, so missing or mistyped arguments end here.
            if (!ScriptRef().loads || slot == nullptr || slot->pointerValue() == nullptr || name == nullptr ||
                name->text() != "gvr")
                return std::make_shared<ios::Number>(false);
            auto* table = static_cast<DaydreamLibraryTable*>(slot->pointerValue());
            Fill(*table);
            // Marked as loaded only once the entries are in place.
            table->loaded = 1;
            return std::make_shared<ios::Number>(true);
        });
    // These two are only recorded. The lambda copies the selector pointer, which points to a
    // string literal and so outlives the loop.
    for (const char* selector : {"setEnableTransitionView:", "onVRChangedEnableStatus:"})
        pluginClass->addMethod(selector,
                               [selector](const std::vector<ios::ObjectRef>& arguments) -> ios::ObjectRef
                               {
                                   RecordRef().messages.push_back(Describe(selector, arguments));
                                   return nullptr;
                               });
    ios::RegisterPluginClass(pluginClass);
}

void IntegrationClassScope::Remove()
{
    // Takes away the class only; script, record and chain stay until Reset.
    ios::UnregisterPluginClass(kCardboardVRIntegrationClass);
}
} // namespace testcardboard
