/*
 * Defines the runtime class records of the descriptor types, their constructors, and the few
 * methods that do more than store one value. Each Class() builds its record once, on first use,
 * from a name, an optional parent, the selectors its objects answer and usually an allocator.
 * Constructors hand that record to NSObject, so an object carries its class from the start. The
 * factories and setters here send their own selector through Message before they change a field,
 * and factories return autoreleased objects. Attachments given to a pass descriptor are copied in,
 * and those never given are created when first asked for.
 */
#include "Metal/MTLDescriptors.h"

#include <algorithm>

namespace
{
// Gives every class record an allocator of one common function type. A pointer to T::Allocate
// can't be used directly, because its return type differs for each T and function pointers don't
// convert along with it. The caller owns the returned object, as the Autorelease and Adopt calls
// around Allocate below rely on.
template <class T> NSObject* AllocateObject()
{
    return T::Allocate();
}
} // namespace

// The classes and what their instances answer.

const ObjCClass& MTLTextureDescriptor::Class()
{
    // A function-local static is built on the first call, under the language's one-time
    // initialization guarantee, and keeps one address for the rest of the run. The two factory
    // selectors stand among the instance selectors because the factories send them to the object
    // they have just made.
    static const ObjCClass s_Class(
        "MTLTextureDescriptor", nullptr,
        {"setTextureType:", "setPixelFormat:", "setWidth:", "setHeight:", "setDepth:", "setMipmapLevelCount:",
         "setSampleCount:", "setArrayLength:", "setResourceOptions:", "setCpuCacheMode:", "setStorageMode:",
         "setUsage:", "texture2DDescriptorWithPixelFormat:width:height:mipmapped:",
         "textureCubeDescriptorWithPixelFormat:size:mipmapped:"},
        &AllocateObject<MTLTextureDescriptor>);
    return s_Class;
}

// The null second argument means the class names no parent among the descriptors, so the list has
// to hold every selector by itself.
const ObjCClass& MTLSamplerDescriptor::Class()
{
    static const ObjCClass s_Class(
        "MTLSamplerDescriptor", nullptr,
        {"setLabel:", "setMinFilter:", "setMagFilter:", "setMipFilter:", "setMaxAnisotropy:", "setSAddressMode:",
         "setTAddressMode:", "setRAddressMode:", "setNormalizedCoordinates:", "setLodMinClamp:", "setLodMaxClamp:",
         "setCompareFunction:"},
        &AllocateObject<MTLSamplerDescriptor>);
    return s_Class;
}

// One class describes either face: the depth-stencil descriptor takes a front and a back stencil
// through separate setters.
const ObjCClass& MTLStencilDescriptor::Class()
{
    static const ObjCClass s_Class(
        "MTLStencilDescriptor", nullptr,
        {"setStencilCompareFunction:", "setStencilFailureOperation:", "setDepthFailureOperation:",
         "setDepthStencilPassOperation:", "setReadMask:", "setWriteMask:"},
        &AllocateObject<MTLStencilDescriptor>);
    return s_Class;
}

const ObjCClass& MTLDepthStencilDescriptor::Class()
{
    static const ObjCClass s_Class("MTLDepthStencilDescriptor", nullptr,
                                   {"setLabel:", "setDepthCompareFunction:", "setDepthWriteEnabled:",
                                    "setFrontFaceStencil:", "setBackFaceStencil:"},
                                   &AllocateObject<MTLDepthStencilDescriptor>);
    return s_Class;
}

// Holds the ten selectors that color, depth and stencil attachments have in common. The three
// classes after it name it as parent and list just their own clear value, so a selector shared by
// all kinds belongs here.
const ObjCClass& MTLRenderPassAttachmentDescriptor::Class()
{
    static const ObjCClass s_Class(
        "MTLRenderPassAttachmentDescriptor", nullptr,
        {"setTexture:", "setLevel:", "setSlice:", "setDepthPlane:", "setLoadAction:", "setStoreAction:",
         "setResolveTexture:", "setResolveLevel:", "setResolveSlice:", "setResolveDepthPlane:"},
        &AllocateObject<MTLRenderPassAttachmentDescriptor>);
    return s_Class;
}

const ObjCClass& MTLRenderPassColorAttachmentDescriptor::Class()
{
    // Taking the parent's address calls the parent's Class(), so the parent record is complete
    // before this one is built, whatever order the classes are first used in.
    static const ObjCClass s_Class("MTLRenderPassColorAttachmentDescriptor",
                                   &MTLRenderPassAttachmentDescriptor::Class(), {"setClearColor:"},
                                   &AllocateObject<MTLRenderPassColorAttachmentDescriptor>);
    return s_Class;
}

const ObjCClass& MTLRenderPassDepthAttachmentDescriptor::Class()
{
    static const ObjCClass s_Class("MTLRenderPassDepthAttachmentDescriptor",
                                   &MTLRenderPassAttachmentDescriptor::Class(), {"setClearDepth:"},
                                   &AllocateObject<MTLRenderPassDepthAttachmentDescriptor>);
    return s_Class;
}

const ObjCClass& MTLRenderPassStencilAttachmentDescriptor::Class()
{
    static const ObjCClass s_Class("MTLRenderPassStencilAttachmentDescriptor",
                                   &MTLRenderPassAttachmentDescriptor::Class(), {"setClearStencil:"},
                                   &AllocateObject<MTLRenderPassStencilAttachmentDescriptor>);
    return s_Class;
}

// Depth and stencil attachments have whole-object setters in this list. Color attachments have
// none, as their array class answers setObject:atIndexedSubscript: instead.
const ObjCClass& MTLRenderPassDescriptor::Class()
{
    static const ObjCClass s_Class("MTLRenderPassDescriptor", nullptr,
                                   {"renderPassDescriptor",
                                    "setDepthAttachment:", "setStencilAttachment:", "setRenderTargetArrayLength:",
                                    "setRenderTargetWidth:", "setRenderTargetHeight:", "setDefaultRasterSampleCount:"},
                                   &AllocateObject<MTLRenderPassDescriptor>);
    return s_Class;
}

const ObjCClass& MTLRenderPipelineColorAttachmentDescriptor::Class()
{
    static const ObjCClass s_Class(
        "MTLRenderPipelineColorAttachmentDescriptor", nullptr,
        {"setPixelFormat:", "setBlendingEnabled:", "setSourceRGBBlendFactor:", "setDestinationRGBBlendFactor:",
         "setRgbBlendOperation:", "setSourceAlphaBlendFactor:", "setDestinationAlphaBlendFactor:",
         "setAlphaBlendOperation:", "setWriteMask:"},
        &AllocateObject<MTLRenderPipelineColorAttachmentDescriptor>);
    return s_Class;
}

const ObjCClass& MTLVertexAttributeDescriptor::Class()
{
    // The strings are Objective-C selector names with one colon for each argument. They have to
    // match the text given to Message letter for letter, so renaming a setter means changing both
    // places.
    static const ObjCClass s_Class("MTLVertexAttributeDescriptor", nullptr,
                                   {"setFormat:", "setOffset:", "setBufferIndex:"},
                                   &AllocateObject<MTLVertexAttributeDescriptor>);
    return s_Class;
}

const ObjCClass& MTLVertexBufferLayoutDescriptor::Class()
{
    static const ObjCClass s_Class("MTLVertexBufferLayoutDescriptor", nullptr,
                                   {"setStride:", "setStepFunction:", "setStepRate:"},
                                   &AllocateObject<MTLVertexBufferLayoutDescriptor>);
    return s_Class;
}

const ObjCClass& MTLVertexDescriptor::Class()
{
    // No setter is listed for attributes or layouts: these are changed through their arrays, and
    // reset puts both arrays back together.
    static const ObjCClass s_Class("MTLVertexDescriptor", nullptr, {"vertexDescriptor", "reset"},
                                   &AllocateObject<MTLVertexDescriptor>);
    return s_Class;
}

// Answers the same three selectors as MTLVertexAttributeDescriptor but stays a class of its own,
// with its own name, allocator and array class.
const ObjCClass& MTLAttributeDescriptor::Class()
{
    static const ObjCClass s_Class("MTLAttributeDescriptor", nullptr, {"setFormat:", "setOffset:", "setBufferIndex:"},
                                   &AllocateObject<MTLAttributeDescriptor>);
    return s_Class;
}

const ObjCClass& MTLBufferLayoutDescriptor::Class()
{
    static const ObjCClass s_Class("MTLBufferLayoutDescriptor", nullptr,
                                   {"setStride:", "setStepFunction:", "setStepRate:"},
                                   &AllocateObject<MTLBufferLayoutDescriptor>);
    return s_Class;
}

const ObjCClass& MTLStageInputOutputDescriptor::Class()
{
    // The index type and index buffer index are plain values of this class beside its two arrays,
    // which is why its reset has more to restore than that of MTLVertexDescriptor.
    static const ObjCClass s_Class("MTLStageInputOutputDescriptor", nullptr,
                                   {"stageInputOutputDescriptor", "reset", "setIndexType:", "setIndexBufferIndex:"},
                                   &AllocateObject<MTLStageInputOutputDescriptor>);
    return s_Class;
}

const ObjCClass& MTLRenderPipelineDescriptor::Class()
{
    // Every scalar setter named here has a field that reset has to restore by hand, so a new
    // property needs an entry in this list and a line in reset.
    static const ObjCClass s_Class(
        "MTLRenderPipelineDescriptor", nullptr,
        {"setLabel:", "reset", "setVertexFunction:", "setFragmentFunction:", "setVertexDescriptor:",
         "setDepthAttachmentPixelFormat:", "setStencilAttachmentPixelFormat:", "setSampleCount:",
         "setAlphaToCoverageEnabled:", "setAlphaToOneEnabled:", "setRasterizationEnabled:", "setMaxTessellationFactor:",
         "setTessellationFactorScaleEnabled:", "setTessellationFactorFormat:", "setTessellationControlPointIndexType:",
         "setTessellationFactorStepFunction:", "setTessellationOutputWindingOrder:", "setTessellationPartitionMode:"},
        &AllocateObject<MTLRenderPipelineDescriptor>);
    return s_Class;
}

const ObjCClass& MTLComputePipelineDescriptor::Class()
{
    static const ObjCClass s_Class("MTLComputePipelineDescriptor", nullptr,
                                   {"setLabel:", "reset", "setComputeFunction:",
                                    "setThreadGroupSizeIsMultipleOfThreadExecutionWidth:", "setStageInputDescriptor:"},
                                   &AllocateObject<MTLComputePipelineDescriptor>);
    return s_Class;
}

const ObjCClass& MTLCompileOptions::Class()
{
    static const ObjCClass s_Class("MTLCompileOptions", nullptr, {"setFastMathEnabled:", "setLanguageVersion:"},
                                   &AllocateObject<MTLCompileOptions>);
    return s_Class;
}

const ObjCClass& MTLHeapDescriptor::Class()
{
    // Differs from the other records in passing a fifth argument: the names of its three
    // properties without the "set" prefix, next to the matching setters.
    static const ObjCClass s_Class("MTLHeapDescriptor", nullptr, {"setSize:", "setStorageMode:", "setCpuCacheMode:"},
                                   &AllocateObject<MTLHeapDescriptor>, {"size", "storageMode", "cpuCacheMode"});
    return s_Class;
}

// Defines Class() as an explicit specialization of the array template, since the class name is
// text that the template can't derive from its element type. No allocator is passed, so these
// records offer no way to create an array through its class.
#define MTL_ARRAY_CLASS(Element, Name)                                                                                 \
    template <> const ObjCClass& MTLDescriptorArray<Element>::Class()                                                  \
    {                                                                                                                  \
        static const ObjCClass s_Class(Name, nullptr, {"setObject:atIndexedSubscript:"});                              \
        return s_Class;                                                                                                \
    }
// One line for each element type. The quoted name is the Objective-C class name, which differs
// from the C++ template's name.
MTL_ARRAY_CLASS(MTLRenderPassColorAttachmentDescriptor, "MTLRenderPassColorAttachmentDescriptorArray")
MTL_ARRAY_CLASS(MTLRenderPipelineColorAttachmentDescriptor, "MTLRenderPipelineColorAttachmentDescriptorArray")
MTL_ARRAY_CLASS(MTLVertexAttributeDescriptor, "MTLVertexAttributeDescriptorArray")
MTL_ARRAY_CLASS(MTLVertexBufferLayoutDescriptor, "MTLVertexBufferLayoutDescriptorArray")
MTL_ARRAY_CLASS(MTLAttributeDescriptor, "MTLAttributeDescriptorArray")
MTL_ARRAY_CLASS(MTLBufferLayoutDescriptor, "MTLBufferLayoutDescriptorArray")
#undef MTL_ARRAY_CLASS

// Construction.

MTLTextureDescriptor::MTLTextureDescriptor() : NSObject(Class()) {}
// Class() is static, so it can be called before the base is constructed. Creating the first object
// of a type therefore also builds its class record.
MTLSamplerDescriptor::MTLSamplerDescriptor() : NSObject(Class()) {}
MTLStencilDescriptor::MTLStencilDescriptor() : NSObject(Class()) {}
MTLDepthStencilDescriptor::MTLDepthStencilDescriptor() : NSObject(Class()) {}
// The derived constructor passes its own class record up, so the object reports the most derived
// class and not this one. The load and store actions come the same way because their defaults
// depend on the kind of attachment.
MTLRenderPassAttachmentDescriptor::MTLRenderPassAttachmentDescriptor(const ObjCClass& cls, MTLLoadAction load,
                                                                     MTLStoreAction store)
    : NSObject(cls), m_loadAction(load), m_storeAction(store)
{
}
// A color attachment left at its defaults keeps its result but loads nothing: earlier contents are
// undefined unless the caller asks for a load or a clear.
MTLRenderPassColorAttachmentDescriptor::MTLRenderPassColorAttachmentDescriptor()
    : MTLRenderPassAttachmentDescriptor(Class(), MTLLoadActionDontCare, MTLStoreActionStore)
{
}
// The reverse of color: depth starts cleared and is dropped when the pass ends. A pass that needs
// the depth later has to set a store action.
MTLRenderPassDepthAttachmentDescriptor::MTLRenderPassDepthAttachmentDescriptor()
    : MTLRenderPassAttachmentDescriptor(Class(), MTLLoadActionClear, MTLStoreActionDontCare)
{
}
// Same defaults as depth, so a stencil that has to survive the pass needs a store action too.
MTLRenderPassStencilAttachmentDescriptor::MTLRenderPassStencilAttachmentDescriptor()
    : MTLRenderPassAttachmentDescriptor(Class(), MTLLoadActionClear, MTLStoreActionDontCare)
{
}
MTLRenderPassDescriptor::MTLRenderPassDescriptor() : NSObject(Class()) {}
MTLRenderPipelineColorAttachmentDescriptor::MTLRenderPipelineColorAttachmentDescriptor() : NSObject(Class()) {}
MTLVertexAttributeDescriptor::MTLVertexAttributeDescriptor() : NSObject(Class()) {}
MTLVertexBufferLayoutDescriptor::MTLVertexBufferLayoutDescriptor() : NSObject(Class()) {}
MTLVertexDescriptor::MTLVertexDescriptor() : NSObject(Class()) {}
MTLAttributeDescriptor::MTLAttributeDescriptor() : NSObject(Class()) {}
MTLBufferLayoutDescriptor::MTLBufferLayoutDescriptor() : NSObject(Class()) {}
MTLStageInputOutputDescriptor::MTLStageInputOutputDescriptor() : NSObject(Class()) {}
MTLRenderPipelineDescriptor::MTLRenderPipelineDescriptor() : NSObject(Class()) {}
MTLComputePipelineDescriptor::MTLComputePipelineDescriptor() : NSObject(Class()) {}
MTLCompileOptions::MTLCompileOptions() : NSObject(Class()) {}
MTLHeapDescriptor::MTLHeapDescriptor() : NSObject(Class()) {}

// Class messages and the rest.

MTLTextureDescriptor* MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger width,
                                                                               NSUInteger height, bool mipmapped)
{
    // The object is made first because the class message is sent to it. The fields are then
    // written directly, so the individual setters send no messages of their own. The texture type
    // isn't touched and keeps its default.
    MTLTextureDescriptor* descriptor = Autorelease(Allocate());
    descriptor->Message("texture2DDescriptorWithPixelFormat:width:height:mipmapped:",
                        {format, width, height, mipmapped});
    descriptor->m_pixelFormat = format;
    descriptor->m_width = width;
    descriptor->m_height = height;
    // Counts the levels of a full chain down to one texel by halving the longer edge, rounding
    // down. For 100 by 30 the edge goes 100, 50, 25, 12, 6, 3, 1: six halvings, so seven levels.
    // Without mipmapping, or with an edge of 0 or 1, the loop doesn't run and the count stays 1.
    NSUInteger levels = 1;
    for (NSUInteger edge = std::max(width, height); mipmapped && edge > 1; edge >>= 1)
        ++levels;
    descriptor->m_mipmapLevelCount = levels;
    return descriptor;
}

MTLTextureDescriptor* MTLTextureDescriptor::textureCubeDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger size,
                                                                                 bool mipmapped)
{
    MTLTextureDescriptor* descriptor = Autorelease(Allocate());
    descriptor->Message("textureCubeDescriptorWithPixelFormat:size:mipmapped:", {format, size, mipmapped});
    // The type has to be set here, unlike in the 2D factory, which relies on the default.
    descriptor->m_textureType = MTLTextureTypeCube;
    descriptor->m_pixelFormat = format;
    descriptor->m_width = size;
    descriptor->m_height = size;
    // Faces are square, so the one size decides the chain: 512 halves nine times to reach 1 and
    // gives ten levels.
    NSUInteger levels = 1;
    for (NSUInteger edge = size; mipmapped && edge > 1; edge >>= 1)
        ++levels;
    descriptor->m_mipmapLevelCount = levels;
    return descriptor;
}

// Replaces the whole options word, including the storage and CPU cache mode bits. A call after
// setStorageMode or setCpuCacheMode therefore discards what they set, so call this one first when
// combining them.
void MTLTextureDescriptor::setResourceOptions(NSUInteger options)
{
    Message("setResourceOptions:", {options});
    m_resourceOptions = options;
}

void MTLTextureDescriptor::setStorageMode(MTLStorageMode mode)
{
    Message("setStorageMode:", {mode});
    // Clears the storage mode field and puts the new mode in its place, leaving the cache mode and
    // other bits alone. With Metal's shift of 4, options 0x01 and mode 2 give 0x21. The mode isn't
    // masked, so it has to fit its field.
    m_resourceOptions =
        (m_resourceOptions & ~kMTLResourceStorageModeMask) | (NSUInteger(mode) << kMTLResourceStorageModeShift);
}

void MTLTextureDescriptor::setCpuCacheMode(MTLCPUCacheMode mode)
{
    Message("setCpuCacheMode:", {mode});
    // The cache mode sits in the lowest bits of the same word, so it needs no shift. The storage
    // mode set earlier survives.
    m_resourceOptions = (m_resourceOptions & ~kMTLResourceCPUCacheModeMask) | NSUInteger(mode);
}

MTLRenderPassDescriptor* MTLRenderPassDescriptor::renderPassDescriptor()
{
    // The caller gets a borrowed reference and has to retain the descriptor to keep it past the
    // current autorelease pool.
    MTLRenderPassDescriptor* descriptor = Autorelease(Allocate());
    descriptor->Message("renderPassDescriptor");
    return descriptor;
}

// Creates the attachment on first request, so callers can set its properties without assigning one
// and don't get null from an empty field. The method is const yet may write the field. The
// returned pointer is owned by this descriptor and isn't retained for the caller.
MTLRenderPassDepthAttachmentDescriptor* MTLRenderPassDescriptor::depthAttachment() const
{
    if (m_DepthAttachment.get() == nullptr)
        m_DepthAttachment = StrongRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(
            MTLRenderPassDepthAttachmentDescriptor::Allocate());
    return m_DepthAttachment.get();
}

void MTLRenderPassDescriptor::setDepthAttachment(MTLRenderPassDepthAttachmentDescriptor* attachment)
{
    Message("setDepthAttachment:", {static_cast<const NSObject*>(attachment)});
    // Stores a copy, so later edits to the caller's object don't reach this pass. Adopt takes over
    // the reference that copy() returns without adding another. The copy is made before the old
    // attachment is let go, so passing the current attachment back in works. Null empties the
    // field, and the next depthAttachment() call then creates one with default values.
    m_DepthAttachment =
        StrongRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(attachment != nullptr ? attachment->copy() : nullptr);
}

// Works like depthAttachment(): the first call fills the field, and later calls return the same
// object until setStencilAttachment replaces it.
MTLRenderPassStencilAttachmentDescriptor* MTLRenderPassDescriptor::stencilAttachment() const
{
    if (m_StencilAttachment.get() == nullptr)
        m_StencilAttachment = StrongRef<MTLRenderPassStencilAttachmentDescriptor>::Adopt(
            MTLRenderPassStencilAttachmentDescriptor::Allocate());
    return m_StencilAttachment.get();
}

void MTLRenderPassDescriptor::setStencilAttachment(MTLRenderPassStencilAttachmentDescriptor* attachment)
{
    Message("setStencilAttachment:", {static_cast<const NSObject*>(attachment)});
    // The same copy-and-adopt step as for depth. A pointer obtained earlier from
    // stencilAttachment() no longer refers to this descriptor's attachment afterwards.
    m_StencilAttachment = StrongRef<MTLRenderPassStencilAttachmentDescriptor>::Adopt(
        attachment != nullptr ? attachment->copy() : nullptr);
}

MTLVertexDescriptor* MTLVertexDescriptor::vertexDescriptor()
{
    // Allocate returns an owned reference, and Autorelease hands it to the pool so that the caller
    // has nothing to release.
    MTLVertexDescriptor* descriptor = Autorelease(Allocate());
    descriptor->Message("vertexDescriptor");
    return descriptor;
}

void MTLVertexDescriptor::reset()
{
    Message("reset");
    // Attributes and layouts have separate limits. Layouts are counted by buffer argument index,
    // the same constant that sizes the buffer bindings of an encoder's stage.
    m_Attributes.Reset(kMTLMaxVertexAttributes);
    m_Layouts.Reset(kMTLMaxBufferArguments);
}

MTLStageInputOutputDescriptor* MTLStageInputOutputDescriptor::stageInputOutputDescriptor()
{
    MTLStageInputOutputDescriptor* descriptor = Autorelease(Allocate());
    descriptor->Message("stageInputOutputDescriptor");
    return descriptor;
}

void MTLStageInputOutputDescriptor::reset()
{
    Message("reset");
    m_Attributes.Reset(kMTLMaxVertexAttributes);
    m_Layouts.Reset(kMTLMaxBufferArguments);
    // Besides the arrays, the index settings go back to 16-bit indices read from buffer index 0,
    // so a reused descriptor doesn't carry over an earlier index type.
    m_indexType = MTLIndexTypeUInt16;
    m_indexBufferIndex = 0;
}

void MTLRenderPipelineDescriptor::reset()
{
    Message("reset");
    // A temporary built by the default constructor supplies the scalar defaults, so they're
    // written down in one place and can't drift apart from those of a new descriptor. It lives on
    // the stack and is gone when the method returns.
    MTLRenderPipelineDescriptor fresh;
    // Eight matches the number of color formats a render pass holds.
    m_ColorAttachments.Reset(8);
    // Assigning an empty reference releases this descriptor's hold on the functions and the vertex
    // descriptor.
    m_vertexFunction = StrongRef<MTLFunction>();
    m_fragmentFunction = StrongRef<MTLFunction>();
    m_vertexDescriptor = StrongRef<MTLVertexDescriptor>();
    m_depthAttachmentPixelFormat = fresh.m_depthAttachmentPixelFormat;
    m_stencilAttachmentPixelFormat = fresh.m_stencilAttachmentPixelFormat;
    m_sampleCount = fresh.m_sampleCount;
    m_alphaToCoverageEnabled = fresh.m_alphaToCoverageEnabled;
    m_alphaToOneEnabled = fresh.m_alphaToOneEnabled;
    m_rasterizationEnabled = fresh.m_rasterizationEnabled;
    m_maxTessellationFactor = fresh.m_maxTessellationFactor;
    m_tessellationFactorScaleEnabled = fresh.m_tessellationFactorScaleEnabled;
    m_tessellationFactorFormat = fresh.m_tessellationFactorFormat;
    m_tessellationControlPointIndexType = fresh.m_tessellationControlPointIndexType;
    m_tessellationFactorStepFunction = fresh.m_tessellationFactorStepFunction;
    m_tessellationOutputWindingOrder = fresh.m_tessellationOutputWindingOrder;
    m_tessellationPartitionMode = fresh.m_tessellationPartitionMode;
}

void MTLComputePipelineDescriptor::reset()
{
    Message("reset");
    // With so few fields the defaults are written out here and not read from a fresh object, so a
    // changed default for the thread group flag has to be repeated in this method.
    m_computeFunction = StrongRef<MTLFunction>();
    m_threadGroupSizeIsMultipleOfThreadExecutionWidth = false;
    m_stageInputDescriptor = StrongRef<MTLStageInputOutputDescriptor>();
}
