/*
 * Creates and describes render textures from script by forwarding to engine functions bound by
 * their signatures. A descriptor, given directly or taken from another texture, goes through
 * Initialize, which validates it, creates the engine side and then applies it. The constructors
 * that take a size and format check only the format here and set the properties one at a time.
 * Descriptors cross the boundary as raw memory, so the script struct must match the engine's
 * layout.
 */
#include "ScriptAPI/Core/RenderTexture.h"

#include "Runtime/Export/Graphics/RenderTextureBindings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cstdio>

// NativeDesc and get_descriptor reinterpret one struct as the other without converting fields.
// This checks the total size only; the order and types of the fields must be kept in step by hand.
static_assert(sizeof(ZorvaEngine::RenderTextureDescriptor) == sizeof(RenderTextureDesc),
              "the script descriptor is the engine's in place");

namespace ZorvaEngine
{
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;
using Experimental::Rendering::GraphicsFormatUtility;

namespace
{
using Tarvik::InternalCall;
// Each binding states the function twice, as a C++ type and as a script signature string. The two
// must describe the same parameters, so a change to one needs the same change to the other.
InternalCall<RenderTexture_get_width_Function> s_GetWidth("ZorvaEngine.RenderTexture::get_width()");
InternalCall<RenderTexture_set_width_Function> s_SetWidth("ZorvaEngine.RenderTexture::set_width(System.Int32)");
InternalCall<RenderTexture_get_height_Function> s_GetHeight("ZorvaEngine.RenderTexture::get_height()");
InternalCall<RenderTexture_set_height_Function> s_SetHeight("ZorvaEngine.RenderTexture::set_height(System.Int32)");
InternalCall<RenderTexture_set_graphicsFormat_Function> s_SetGraphicsFormat(
    "ZorvaEngine.RenderTexture::set_graphicsFormat(ZorvaEngine.Experimental.Rendering.GraphicsFormat)");
InternalCall<RenderTexture_SetSRGBReadWrite_Function>
    s_SetSRGBReadWrite("ZorvaEngine.RenderTexture::SetSRGBReadWrite(System.Boolean)");
InternalCall<RenderTexture_Internal_Create_Function>
    s_InternalCreate("ZorvaEngine.RenderTexture::Internal_Create(ZorvaEngine.RenderTexture)");
// The trailing & marks a descriptor passed by address, which is why this call and the next take a
// pointer to the struct.
InternalCall<RenderTexture_SetRenderTextureDescriptor_Injected_Function> s_SetDescriptor(
    "ZorvaEngine.RenderTexture::SetRenderTextureDescriptor_Injected(ZorvaEngine.RenderTextureDescriptor&)");
InternalCall<RenderTexture_GetDescriptor_Injected_Function>
    s_GetDescriptor("ZorvaEngine.RenderTexture::GetDescriptor_Injected(ZorvaEngine.RenderTextureDescriptor&)");
InternalCall<RenderTexture_set_depth_Function> s_SetDepth("ZorvaEngine.RenderTexture::set_depth(System.Int32)");

// Returns a view of the caller's descriptor, not a copy, so the pointer is good only while that
// descriptor lives.
const RenderTextureDesc* NativeDesc(const RenderTextureDescriptor& desc)
{
    return reinterpret_cast<const RenderTextureDesc*>(&desc);
}
} // namespace

// Null until InitializeClass has run, so readers must initialize the class first, as
// get_depthBufferBits does.
Tarvik::Array<int32_t>* RenderTextureDescriptor::depthFormatBits = nullptr;

// Builds the table from stored depth index to bit count: 0 gives 0, 1 gives 16 and 2 gives 24.
void RenderTextureDescriptor::InitializeClass()
{
    depthFormatBits = Tarvik::Array<int32_t>::New(3);
    (*depthFormatBits)[0] = 0;
    (*depthFormatBits)[1] = 16;
    (*depthFormatBits)[2] = 24;
}

int32_t RenderTextureDescriptor::get_depthBufferBits() const
{
    // The field holds an index into the table despite its name, so a stored 2 is reported as 24
    // bits. The index has to be within 0 to 2.
    Tarvik::EnsureClassInitialized<RenderTextureDescriptor>();
    return (*depthFormatBits)[m_DepthBufferBits];
}

// The checks run in a fixed order and the first failure throws, so a descriptor with both a bad
// format and a zero width reports the format.
void RenderTexture::ValidateRenderTextureDesc(const RenderTextureDescriptor& desc)
{
    if (!SystemInfo::IsFormatSupported(desc.get_graphicsFormat(), FormatUsage::Render))
    {
        // The text needs at most 98 characters even with the longest 32-bit number, so it fits the
        // buffer; snprintf would cut it rather than overrun if it grew.
        char text[128];
        std::snprintf(text, sizeof(text),
                      "RenderTextureDesc graphicsFormat must be a supported GraphicsFormat. %d is not supported.",
                      int(desc.m_GraphicsFormat));
        Tarvik::Throw<Tarvik::ArgumentException>(text, "desc.graphicsFormat");
    }
    if (desc.m_Width <= 0)
        Tarvik::Throw<Tarvik::ArgumentException>("RenderTextureDesc width must be greater than zero.", "desc.width");
    if (desc.m_Height <= 0)
        Tarvik::Throw<Tarvik::ArgumentException>("RenderTextureDesc height must be greater than zero.", "desc.height");
    if (desc.m_VolumeDepth <= 0)
        Tarvik::Throw<Tarvik::ArgumentException>("RenderTextureDesc volumeDepth must be greater than zero.",
                                                 "desc.volumeDepth");
    const int32_t samples = desc.m_MsaaSamples;
    // The sample count is a real count, not an exponent or index, so 0 and 3 are both rejected and
    // 1 means a single sample.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
        Tarvik::Throw<Tarvik::ArgumentException>("RenderTextureDesc msaaSamples must be 1, 2, 4, or 8.",
                                                 "desc.msaaSamples");
    // The getter translates the stored index first, so the comparison is made with bit counts: a
    // stored 1 is tested as 16.
    const int32_t bits = desc.get_depthBufferBits();
    if (bits != 0 && bits != 16 && bits != 24)
        Tarvik::Throw<Tarvik::ArgumentException>("RenderTextureDesc depthBufferBits must be 0, 16, or 24.",
                                                 "desc.depthBufferBits");
}

void RenderTexture::Initialize(const RenderTextureDescriptor& desc)
{
    // Validation comes first so that a rejected descriptor throws before anything is created in
    // the engine. The descriptor can be applied only after s_InternalCreate, since it is set on
    // the texture that call creates.
    ValidateRenderTextureDesc(desc);
    s_InternalCreate(ToScriptingObject(this));
    s_SetDescriptor(ToScriptingObject(this), NativeDesc(desc));
}

RenderTexture::RenderTexture(RenderTextureDescriptor desc)
{
    Initialize(desc);
}

RenderTexture::RenderTexture(RenderTexture* textureToCopy)
{
    // Checked before the argument below is evaluated, because get_descriptor already needs the
    // source texture. Only the descriptor is taken over; the image contents are not copied.
    if (textureToCopy == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("textureToCopy");
    Initialize(textureToCopy->get_descriptor());
}

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth, GraphicsFormat format)
{
    // A format that fails the check ends construction without an exception from this line, and
    // s_InternalCreate is not called for the object. The descriptor constructors instead throw for
    // an unsupported format.
    if (!ValidateFormat(format, FormatUsage::Render))
        return;
    // Creation must precede the setters, which act on the engine's texture.
    s_InternalCreate(ToScriptingObject(this));
    set_width(width);
    set_height(height);
    set_depth(depth);
    set_graphicsFormat(format);
    // The sRGB setting is derived from the format, so callers of this constructor do not pass it
    // separately.
    s_SetSRGBReadWrite(ToScriptingObject(this), GraphicsFormatUtility::IsSRGBFormat(format));
}

// Turns the default format into a concrete one, then leaves the format check and the setup to the
// constructor above.
RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth,
                             Experimental::Rendering::DefaultFormat format)
    : RenderTexture(width, height, depth, SystemInfo::GetGraphicsFormat(format))
{
}

// The format and read-write mode are combined into one GraphicsFormat before delegating, so this
// form passes the same check as the others.
RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format,
                             RenderTextureReadWrite readWrite)
    : RenderTexture(width, height, depth, GraphicsFormatUtility::GetGraphicsFormat(format, readWrite))
{
}

int32_t RenderTexture::get_width()
{
    return s_GetWidth(ToScriptingObject(this));
}
void RenderTexture::set_width(int32_t value)
{
    s_SetWidth(ToScriptingObject(this), value);
}
int32_t RenderTexture::get_height()
{
    return s_GetHeight(ToScriptingObject(this));
}
void RenderTexture::set_height(int32_t value)
{
    s_SetHeight(ToScriptingObject(this), value);
}
// Takes a bit count and passes it on unchanged, unlike the descriptor's field, which stores a
// table index.
void RenderTexture::set_depth(int32_t bits)
{
    s_SetDepth(ToScriptingObject(this), bits);
}
void RenderTexture::set_graphicsFormat(GraphicsFormat format)
{
    s_SetGraphicsFormat(ToScriptingObject(this), int32_t(format));
}
RenderTextureDescriptor RenderTexture::get_descriptor()
{
    // The engine writes straight into this zeroed struct. The caller receives a copy, so changing
    // it affects the texture only once it is passed to set_descriptor.
    RenderTextureDescriptor desc{};
    s_GetDescriptor(ToScriptingObject(this), reinterpret_cast<RenderTextureDesc*>(&desc));
    return desc;
}
void RenderTexture::set_descriptor(RenderTextureDescriptor desc)
{
    s_SetDescriptor(ToScriptingObject(this), NativeDesc(desc));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::RenderTextureDescriptor, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                "RenderTextureDescriptor")
{
    using ZorvaEngine::RenderTextureDescriptor;
    // The strings are the script-side field names and differ from the C++ members; renaming a
    // member must leave its string alone.
    r.Field("<width>k__BackingField", &RenderTextureDescriptor::m_Width);
    r.Field("<height>k__BackingField", &RenderTextureDescriptor::m_Height);
    r.Field("<msaaSamples>k__BackingField", &RenderTextureDescriptor::m_MsaaSamples);
    r.Field("<volumeDepth>k__BackingField", &RenderTextureDescriptor::m_VolumeDepth);
    r.Field("_graphicsFormat", &RenderTextureDescriptor::m_GraphicsFormat);
    r.Field("_depthBufferBits", &RenderTextureDescriptor::m_DepthBufferBits);
    r.Field("<dimension>k__BackingField", &RenderTextureDescriptor::m_Dimension);
    r.Field("<shadowSamplingMode>k__BackingField", &RenderTextureDescriptor::m_ShadowSamplingMode);
    r.Field("<vrUsage>k__BackingField", &RenderTextureDescriptor::m_VRUsage);
    r.Field("_flags", &RenderTextureDescriptor::m_Flags);
    r.Field("<memoryless>k__BackingField", &RenderTextureDescriptor::m_Memoryless);
    r.StaticField("depthFormatBits", &RenderTextureDescriptor::depthFormatBits)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    // Ties the depth table's setup to the EnsureClassInitialized call in get_depthBufferBits.
    r.StaticConstructor(&RenderTextureDescriptor::InitializeClass);
    r.Method("get_width", &RenderTextureDescriptor::get_width);
    r.Method("get_height", &RenderTextureDescriptor::get_height);
    r.Method("get_msaaSamples", &RenderTextureDescriptor::get_msaaSamples);
    r.Method("get_volumeDepth", &RenderTextureDescriptor::get_volumeDepth);
    r.Method("get_graphicsFormat", &RenderTextureDescriptor::get_graphicsFormat);
    r.Method("get_depthBufferBits", &RenderTextureDescriptor::get_depthBufferBits);
}

TARVIK_REGISTER(ZorvaEngine::RenderTexture, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "RenderTexture")
{
    using ZorvaEngine::RenderTexture;
    // The template arguments select constructors by parameter types: three integers, or a
    // descriptor.
    r.Constructor<int32_t, int32_t, int32_t>();
    r.Constructor<ZorvaEngine::RenderTextureDescriptor>();
    r.Method("get_width", &RenderTexture::get_width);
    r.Method("set_width", &RenderTexture::set_width);
    r.Method("get_height", &RenderTexture::get_height);
    r.Method("set_height", &RenderTexture::set_height);
    r.Method("set_depth", &RenderTexture::set_depth);
    r.Method("set_graphicsFormat", &RenderTexture::set_graphicsFormat);
    r.Method("get_descriptor", &RenderTexture::get_descriptor);
    r.Method("set_descriptor", &RenderTexture::set_descriptor);
}
