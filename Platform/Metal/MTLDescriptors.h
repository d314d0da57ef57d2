/*
 * Defines the settings objects that a caller fills in before asking an MTLDevice for a texture,
 * sampler, pipeline, render pass or heap. Each descriptor starts with usable or deliberately empty
 * defaults, and the device reads the finished descriptor when it creates the object. Descriptors
 * that own indexed elements hold them in fixed-size arrays whose slots stay empty until touched.
 * There are two ways to read such a slot: the subscript getter makes the element on demand, while
 * the Made functions only look. Copying a descriptor also copies its arrays element by element, so
 * the copy and the source can then be edited apart.
 */
#pragma once
// The descriptor classes of our layer: the twenty classes the Metal back end looks up by name, and the arrays
// inside them. They are made through their classes (alloc and init, or new); setters are recorded messages;
// Metal copies a descriptor where it keeps one, and so does the layer (copy).

#include "Metal/MTLLibrary.h"
#include "Metal/MTLProperty.h"
#include "Metal/MTLResource.h"
#include "Metal/MTLTypes.h"

#include <cfloat>
#include <vector>

// An array of descriptors inside another descriptor: elements are made with their defaults when first asked
// for; setObject:atIndexedSubscript: keeps a copy.
template <class T> class MTLDescriptorArray final : public NSObject
{
public:
    // Has no general body in this header; the explicit specialisations declared further down give
    // each element type its own array class.
    static const ObjCClass& Class();

    // Although const, this may fill the slot. The pointer is borrowed, as the array keeps the
    // reference, and edits through it change the stored element.
    T* objectAtIndexedSubscript(NSUInteger index) const
    {
        // Slots are fixed at construction, so an array of 8 answers indexes 0 to 7 and gives null
        // for 8 rather than growing.
        if (index >= m_Items.size())
            return nullptr;
        // Allocate returns a new object, and Adopt takes over that first reference instead of
        // adding another.
        if (!m_Items[index])
            m_Items[index] = StrongRef<T>::Adopt(T::Allocate());
        return m_Items[index].get();
    }
    void setObject(T* object, NSUInteger index)
    {
        // Recorded before the range check, so a call with an index past the end still shows up
        // among the messages although it changes nothing.
        Message("setObject:atIndexedSubscript:", {static_cast<const NSObject*>(object), index});
        // A null object empties the slot, and the next subscript read then makes a fresh default
        // element. Later edits to the caller's object don't reach the stored copy.
        if (index < m_Items.size())
            m_Items[index] = StrongRef<T>::Adopt(object != nullptr ? object->copy() : nullptr);
    }
    // Counts slots, whether or not their elements have been made.
    NSUInteger Count() const { return m_Items.size(); }
    // Null for an element never asked for or set (it has its defaults).
    const T* Made(NSUInteger index) const { return index < m_Items.size() ? m_Items[index].get() : nullptr; }

    explicit MTLDescriptorArray(size_t count) : NSObject(Class()), m_Items(count) {}
    // Deep copy: the slots are first created empty and then filled with copies of the other
    // array's elements, so that no element is shared between the two arrays.
    MTLDescriptorArray(const MTLDescriptorArray& other) : NSObject(other), m_Items(other.m_Items.size())
    {
        // Empty slots stay empty in the copy. They mean the same there, since defaults are made on
        // demand.
        for (size_t i = 0; i < m_Items.size(); ++i)
            if (other.m_Items[i])
                m_Items[i] = StrongRef<T>::Adopt(other.m_Items[i]->copy());
    }
    MTLDescriptorArray* copy() const { return new MTLDescriptorArray(*this); }

private:
    // Mutable because the const subscript getter makes missing elements in place.
    mutable std::vector<StrongRef<T>> m_Items;
};

// A member array of a descriptor, deep-copied with it.
template <class T> class MTLDescriptorArrayMember
{
public:
    explicit MTLDescriptorArrayMember(size_t count)
        : m_Array(StrongRef<MTLDescriptorArray<T>>::Adopt(new MTLDescriptorArray<T>(count)))
    {
    }
    // This constructor is what lets the owning descriptors use a defaulted copy constructor:
    // copying the member copies the array and its elements, not just the reference.
    MTLDescriptorArrayMember(const MTLDescriptorArrayMember& other)
        : m_Array(StrongRef<MTLDescriptorArray<T>>::Adopt(other.m_Array->copy()))
    {
    }
    // With assignment deleted here, a descriptor holding such a member can't be assigned either;
    // copy() is the way to duplicate one.
    MTLDescriptorArrayMember& operator=(const MTLDescriptorArrayMember&) = delete;
    MTLDescriptorArray<T>* get() const { return m_Array.get(); }
    // Swaps in a new, empty array instead of clearing the old one, so an array pointer fetched
    // through get() earlier no longer belongs to this descriptor. The count has to be given again,
    // as it isn't remembered.
    void Reset(size_t count) { m_Array = StrongRef<MTLDescriptorArray<T>>::Adopt(new MTLDescriptorArray<T>(count)); }

private:
    StrongRef<MTLDescriptorArray<T>> m_Array;
};

// The back end makes descriptors through the class table (alloc, new); Allocate is that class's allocator.
#define MTL_DESCRIPTOR_CLASS(Name)                                                                                     \
public:                                                                                                                \
    static const ObjCClass& Class();                                                                                   \
    static Name* Allocate()                                                                                            \
    {                                                                                                                  \
        return new Name();                                                                                             \
    }                                                                                                                  \
    Name* copy() const                                                                                                 \
    {                                                                                                                  \
        return new Name(*this);                                                                                        \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Name();                                                                                                            \
    Name(const Name& other) = default;

// Settings for newTextureWithDescriptor:. Left untouched, it describes a 1x1 two-dimensional RGBA8
// texture with one mip level and one sample, readable by shaders.
class MTLTextureDescriptor final : public NSObject
{
    // The macro ends in a private section, which hides the constructors and is why the methods
    // below need their own public label.
    MTL_DESCRIPTOR_CLASS(MTLTextureDescriptor)

public:
    // Class messages; autoreleased.
    static MTLTextureDescriptor* texture2DDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger width,
                                                                    NSUInteger height, bool mipmapped);
    static MTLTextureDescriptor* textureCubeDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger size,
                                                                      bool mipmapped);

    // The resource options hold the storage and CPU cache modes; setting either keeps the other in step.
    NSUInteger resourceOptions() const { return m_resourceOptions; }
    void setResourceOptions(NSUInteger options);
    // The mode has no field of its own; it is decoded from the resource options, so the two can't
    // disagree.
    MTLStorageMode storageMode() const
    {
        // The storage mode sits above the four low bits that hold the CPU cache mode. Options of
        // 0x20, for example, give 0x20 >> 4 = 2, which is private storage in Metal's numbering.
        return MTLStorageMode((m_resourceOptions & kMTLResourceStorageModeMask) >> 4);
    }
    void setStorageMode(MTLStorageMode mode);
    // The cache mode lies in the lowest bits, so masking is enough and no shift is needed.
    MTLCPUCacheMode cpuCacheMode() const { return MTLCPUCacheMode(m_resourceOptions & kMTLResourceCPUCacheModeMask); }
    void setCpuCacheMode(MTLCPUCacheMode mode);

    MTL_PROPERTY(MTLTextureType, textureType, TextureType) = MTLTextureType2D;
    MTL_PROPERTY(MTLPixelFormat, pixelFormat, PixelFormat) = MTLPixelFormatRGBA8Unorm;
    MTL_PROPERTY(NSUInteger, width, Width) = 1;
    MTL_PROPERTY(NSUInteger, height, Height) = 1;
    MTL_PROPERTY(NSUInteger, depth, Depth) = 1;
    MTL_PROPERTY(NSUInteger, mipmapLevelCount, MipmapLevelCount) = 1;
    MTL_PROPERTY(NSUInteger, sampleCount, SampleCount) = 1;
    MTL_PROPERTY(NSUInteger, arrayLength, ArrayLength) = 1;
    MTL_PROPERTY(MTLTextureUsage, usage, Usage) = MTLTextureUsageShaderRead;

private:
    // Zero decodes to mode 0 for both parts: shared storage and the default CPU cache in Metal's
    // numbering.
    NSUInteger m_resourceOptions = 0;
};

// Settings for newSamplerStateWithDescriptor:. The defaults give nearest filtering, clamping at
// the edges and coordinates from 0 to 1.
class MTLSamplerDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLSamplerDescriptor)
    MTL_LABEL_PROPERTY
    MTL_PROPERTY(MTLSamplerMinMagFilter, minFilter, MinFilter) = MTLSamplerMinMagFilterNearest;
    MTL_PROPERTY(MTLSamplerMinMagFilter, magFilter, MagFilter) = MTLSamplerMinMagFilterNearest;
    // Not mipmapped means that only the base level is sampled, so a texture's smaller levels go
    // unused until this is changed.
    MTL_PROPERTY(MTLSamplerMipFilter, mipFilter, MipFilter) = MTLSamplerMipFilterNotMipmapped;
    // One means no anisotropic filtering.
    MTL_PROPERTY(NSUInteger, maxAnisotropy, MaxAnisotropy) = 1;
    MTL_PROPERTY(MTLSamplerAddressMode, sAddressMode, SAddressMode) = MTLSamplerAddressModeClampToEdge;
    MTL_PROPERTY(MTLSamplerAddressMode, tAddressMode, TAddressMode) = MTLSamplerAddressModeClampToEdge;
    MTL_PROPERTY(MTLSamplerAddressMode, rAddressMode, RAddressMode) = MTLSamplerAddressModeClampToEdge;
    MTL_PROPERTY(bool, normalizedCoordinates, NormalizedCoordinates) = true;
    MTL_PROPERTY(float, lodMinClamp, LodMinClamp) = 0.0f;
    // The largest float leaves the upper end of the level range open; the texture's own level
    // count is then the limit.
    MTL_PROPERTY(float, lodMaxClamp, LodMaxClamp) = FLT_MAX;
    MTL_PROPERTY(MTLCompareFunction, compareFunction, CompareFunction) = MTLCompareFunctionNever;
};

// Stencil test for one face. The defaults always pass and keep the stored value, so an untouched
// descriptor neither rejects fragments nor alters the stencil buffer.
class MTLStencilDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLStencilDescriptor)
    MTL_PROPERTY(MTLCompareFunction, stencilCompareFunction, StencilCompareFunction) = MTLCompareFunctionAlways;
    MTL_PROPERTY(MTLStencilOperation, stencilFailureOperation, StencilFailureOperation) = MTLStencilOperationKeep;
    MTL_PROPERTY(MTLStencilOperation, depthFailureOperation, DepthFailureOperation) = MTLStencilOperationKeep;
    MTL_PROPERTY(MTLStencilOperation, depthStencilPassOperation, DepthStencilPassOperation) = MTLStencilOperationKeep;
    // The masks choose which stencil bits take part in the comparison and which may be written;
    // all bits set means no restriction.
    MTL_PROPERTY(uint32_t, readMask, ReadMask) = 0xFFFFFFFFu;
    MTL_PROPERTY(uint32_t, writeMask, WriteMask) = 0xFFFFFFFFu;
};

// Depth and stencil settings for newDepthStencilStateWithDescriptor:. By default each fragment
// passes the depth test and no depth is written, so both the comparison and the write flag must be
// set for ordinary depth testing.
class MTLDepthStencilDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLDepthStencilDescriptor)
    MTL_LABEL_PROPERTY
    MTL_PROPERTY(MTLCompareFunction, depthCompareFunction, DepthCompareFunction) = MTLCompareFunctionAlways;
    MTL_PROPERTY(bool, depthWriteEnabled, DepthWriteEnabled) = false;
    // Front and back faces are set separately, so a stencil set for one face doesn't apply to the
    // other.
    MTL_COPY_PROPERTY(MTLStencilDescriptor, frontFaceStencil, FrontFaceStencil);
    MTL_COPY_PROPERTY(MTLStencilDescriptor, backFaceStencil, BackFaceStencil);
};

// Common part of the colour, depth and stencil attachments: which texture to draw into, which part
// of it, and what happens to its contents at the start and end of the pass. Not final, because the
// three attachment classes below derive from it and add their clear values.
class MTLRenderPassAttachmentDescriptor : public NSObject
{
public:
    static const ObjCClass& Class();
    // Written by hand rather than through MTL_DESCRIPTOR_CLASS, because the constructor takes
    // arguments and has to stay reachable for the derived classes.
    static MTLRenderPassAttachmentDescriptor* Allocate()
    {
        return new MTLRenderPassAttachmentDescriptor(Class(), MTLLoadActionDontCare, MTLStoreActionDontCare);
    }
    MTLRenderPassAttachmentDescriptor* copy() const { return new MTLRenderPassAttachmentDescriptor(*this); }
    MTL_OBJECT_PROPERTY(MTLTexture, texture, Texture);
    // Level, slice and depth plane together pick the one image inside the texture that is drawn
    // into.
    MTL_PROPERTY(NSUInteger, level, Level) = 0;
    MTL_PROPERTY(NSUInteger, slice, Slice) = 0;
    MTL_PROPERTY(NSUInteger, depthPlane, DepthPlane) = 0;
    MTL_PROPERTY(MTLLoadAction, loadAction, LoadAction) = MTLLoadActionDontCare;
    MTL_PROPERTY(MTLStoreAction, storeAction, StoreAction) = MTLStoreActionDontCare;
    // Target for the resolved samples of a multisampled texture; it matters with a store action
    // that resolves.
    MTL_OBJECT_PROPERTY(MTLTexture, resolveTexture, ResolveTexture);
    MTL_PROPERTY(NSUInteger, resolveLevel, ResolveLevel) = 0;
    MTL_PROPERTY(NSUInteger, resolveSlice, ResolveSlice) = 0;
    MTL_PROPERTY(NSUInteger, resolveDepthPlane, ResolveDepthPlane) = 0;

protected:
    // A derived class passes its own class object, along with the load and store actions it begins
    // with.
    MTLRenderPassAttachmentDescriptor(const ObjCClass& cls, MTLLoadAction load, MTLStoreAction store);
    // Protected rather than private, since the defaulted copy constructors of the derived classes
    // call it.
    MTLRenderPassAttachmentDescriptor(const MTLRenderPassAttachmentDescriptor& other) = default;
};

// Adds the clear value, opaque black by default. As with the depth and stencil values below, it
// matters only when the load action is to clear.
class MTLRenderPassColorAttachmentDescriptor final : public MTLRenderPassAttachmentDescriptor
{
    MTL_DESCRIPTOR_CLASS(MTLRenderPassColorAttachmentDescriptor)
    MTL_PROPERTY(MTLClearColor, clearColor, ClearColor) = MTLClearColor{0.0, 0.0, 0.0, 1.0};
};

// The default of 1.0 is the far end of Metal's depth range, which suits a less-than depth
// comparison.
class MTLRenderPassDepthAttachmentDescriptor final : public MTLRenderPassAttachmentDescriptor
{
    MTL_DESCRIPTOR_CLASS(MTLRenderPassDepthAttachmentDescriptor)
    MTL_PROPERTY(double, clearDepth, ClearDepth) = 1.0;
};

class MTLRenderPassStencilAttachmentDescriptor final : public MTLRenderPassAttachmentDescriptor
{
    MTL_DESCRIPTOR_CLASS(MTLRenderPassStencilAttachmentDescriptor)
    MTL_PROPERTY(uint32_t, clearStencil, ClearStencil) = 0;
};

// Must be declared before the array type is used below; otherwise that use could instantiate the
// general template, which C++ does not allow ahead of an explicit specialisation. The later
// declarations of this kind are there for the same reason.
template <> const ObjCClass& MTLDescriptorArray<MTLRenderPassColorAttachmentDescriptor>::Class();

// Describes the targets of one render pass. Colour attachments live in a fixed array, while depth
// and stencil are single objects that exist only once asked for or set.
class MTLRenderPassDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLRenderPassDescriptor)

public:
    // Class message; autoreleased.
    static MTLRenderPassDescriptor* renderPassDescriptor();
    // Returns the descriptor's own array, so elements changed through it change this pass.
    MTLDescriptorArray<MTLRenderPassColorAttachmentDescriptor>* colorAttachments() const
    {
        return m_ColorAttachments.get();
    }
    // Made with their defaults when first asked for; the setters keep a copy.
    MTLRenderPassDepthAttachmentDescriptor* depthAttachment() const;
    void setDepthAttachment(MTLRenderPassDepthAttachmentDescriptor* attachment);
    MTLRenderPassStencilAttachmentDescriptor* stencilAttachment() const;
    void setStencilAttachment(MTLRenderPassStencilAttachmentDescriptor* attachment);
    // Null while never asked for nor set.
    const MTLRenderPassDepthAttachmentDescriptor* MadeDepthAttachment() const { return m_DepthAttachment.get(); }
    // Like MadeDepthAttachment, this looks without creating. Asking through stencilAttachment()
    // instead would make a default attachment, and the pass would then seem to have one.
    const MTLRenderPassStencilAttachmentDescriptor* MadeStencilAttachment() const { return m_StencilAttachment.get(); }
    // Zero in these fields means unspecified: no layered rendering, and a target size that follows
    // from the attachments.
    MTL_PROPERTY(NSUInteger, renderTargetArrayLength, RenderTargetArrayLength) = 0;
    MTL_PROPERTY(NSUInteger, renderTargetWidth, RenderTargetWidth) = 0;
    MTL_PROPERTY(NSUInteger, renderTargetHeight, RenderTargetHeight) = 0;
    MTL_PROPERTY(NSUInteger, defaultRasterSampleCount, DefaultRasterSampleCount) = 0;

private:
    // Eight slots, indexes 0 to 7, matching Metal's usual limit on colour attachments.
    MTLDescriptorArrayMember<MTLRenderPassColorAttachmentDescriptor> m_ColorAttachments{8};
    // Mutable because the const getters create the attachment when it is first asked for.
    mutable MTLCopied<MTLRenderPassDepthAttachmentDescriptor> m_DepthAttachment;
    mutable MTLCopied<MTLRenderPassStencilAttachmentDescriptor> m_StencilAttachment;
};

// Format, blending and write mask of one colour target of a pipeline. The invalid default format
// stands for a target that isn't used.
class MTLRenderPipelineColorAttachmentDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLRenderPipelineColorAttachmentDescriptor)
    MTL_PROPERTY(MTLPixelFormat, pixelFormat, PixelFormat) = MTLPixelFormatInvalid;
    MTL_PROPERTY(bool, blendingEnabled, BlendingEnabled) = false;
    // The default factors make blending a plain overwrite: source * 1 + destination * 0. With a
    // source of 0.25 over 0.8 the result is 0.25, so enabling blending without setting factors
    // changes nothing.
    MTL_PROPERTY(MTLBlendFactor, sourceRGBBlendFactor, SourceRGBBlendFactor) = MTLBlendFactorOne;
    MTL_PROPERTY(MTLBlendFactor, destinationRGBBlendFactor, DestinationRGBBlendFactor) = MTLBlendFactorZero;
    MTL_PROPERTY(MTLBlendOperation, rgbBlendOperation, RgbBlendOperation) = MTLBlendOperationAdd;
    MTL_PROPERTY(MTLBlendFactor, sourceAlphaBlendFactor, SourceAlphaBlendFactor) = MTLBlendFactorOne;
    MTL_PROPERTY(MTLBlendFactor, destinationAlphaBlendFactor, DestinationAlphaBlendFactor) = MTLBlendFactorZero;
    MTL_PROPERTY(MTLBlendOperation, alphaBlendOperation, AlphaBlendOperation) = MTLBlendOperationAdd;
    MTL_PROPERTY(MTLColorWriteMask, writeMask, WriteMask) = MTLColorWriteMaskAll;
};

// Says where one vertex attribute comes from. The invalid default format marks it as not set:
// CheckRenderPipeline treats such an element as missing even though it has been made.
class MTLVertexAttributeDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLVertexAttributeDescriptor)
    MTL_PROPERTY(MTLVertexFormat, format, Format) = MTLVertexFormatInvalid;
    // Bytes from the start of a vertex's data in its buffer.
    MTL_PROPERTY(NSUInteger, offset, Offset) = 0;
    // Also the index into the layouts array of the vertex descriptor, which supplies the stride
    // for this attribute.
    MTL_PROPERTY(NSUInteger, bufferIndex, BufferIndex) = 0;
};

// How far and how often fetching moves on through one vertex buffer. The default moves on once per
// vertex, but the stride of 0 still has to be set.
class MTLVertexBufferLayoutDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLVertexBufferLayoutDescriptor)
    MTL_PROPERTY(NSUInteger, stride, Stride) = 0;
    MTL_PROPERTY(MTLVertexStepFunction, stepFunction, StepFunction) = MTLVertexStepFunctionPerVertex;
    // Counts instances when stepping per instance: with a rate of 2 and a base instance of 0,
    // instances 4 and 5 both read element 2.
    MTL_PROPERTY(NSUInteger, stepRate, StepRate) = 1;
};

template <> const ObjCClass& MTLDescriptorArray<MTLVertexAttributeDescriptor>::Class();
template <> const ObjCClass& MTLDescriptorArray<MTLVertexBufferLayoutDescriptor>::Class();

// Valid attribute indexes are 0 to 30. Index 31 gives null from both the subscript getter and
// Made, so a vertex function that needs it fails the pipeline check.
constexpr NSUInteger kMTLMaxVertexAttributes = 31;
// Layouts are indexed by buffer index, so their array has one slot for each possible buffer
// argument.
constexpr NSUInteger kMTLMaxBufferArguments = 31;

// Ties attributes to buffers. An attribute with offset 12 and bufferIndex 1, for example, reads 12
// bytes into each element of buffer 1, and layout 1 says how far apart the elements are.
class MTLVertexDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLVertexDescriptor)

public:
    // Class message; autoreleased.
    static MTLVertexDescriptor* vertexDescriptor();
    MTLDescriptorArray<MTLVertexAttributeDescriptor>* attributes() const { return m_Attributes.get(); }
    MTLDescriptorArray<MTLVertexBufferLayoutDescriptor>* layouts() const { return m_Layouts.get(); }
    void reset();

private:
    MTLDescriptorArrayMember<MTLVertexAttributeDescriptor> m_Attributes{kMTLMaxVertexAttributes};
    MTLDescriptorArrayMember<MTLVertexBufferLayoutDescriptor> m_Layouts{kMTLMaxBufferArguments};
};

// Compute counterpart of MTLVertexAttributeDescriptor, used by the stage input descriptor. Its
// default is a vertex format enumerator, so the two format types have to stay compatible.
class MTLAttributeDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLAttributeDescriptor)
    MTL_PROPERTY(MTLAttributeFormat, format, Format) = MTLVertexFormatInvalid;
    MTL_PROPERTY(NSUInteger, offset, Offset) = 0;
    MTL_PROPERTY(NSUInteger, bufferIndex, BufferIndex) = 0;
};

// Compute counterpart of MTLVertexBufferLayoutDescriptor, with step functions of its own type.
class MTLBufferLayoutDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLBufferLayoutDescriptor)
    MTL_PROPERTY(NSUInteger, stride, Stride) = 0;
    MTL_PROPERTY(MTLStepFunction, stepFunction, StepFunction) = MTLStepFunctionPerVertex;
    MTL_PROPERTY(NSUInteger, stepRate, StepRate) = 1;
};

template <> const ObjCClass& MTLDescriptorArray<MTLAttributeDescriptor>::Class();
template <> const ObjCClass& MTLDescriptorArray<MTLBufferLayoutDescriptor>::Class();

// Describes how a compute kernel's stage inputs are fetched, with the same split into attributes
// and layouts as a vertex descriptor, plus an optional index buffer.
class MTLStageInputOutputDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLStageInputOutputDescriptor)

public:
    // Class message; autoreleased.
    static MTLStageInputOutputDescriptor* stageInputOutputDescriptor();
    MTLDescriptorArray<MTLAttributeDescriptor>* attributes() const { return m_Attributes.get(); }
    MTLDescriptorArray<MTLBufferLayoutDescriptor>* layouts() const { return m_Layouts.get(); }
    void reset();
    // The index settings matter only when a layout uses a step function that goes through an index
    // buffer.
    MTL_PROPERTY(MTLIndexType, indexType, IndexType) = MTLIndexTypeUInt16;
    MTL_PROPERTY(NSUInteger, indexBufferIndex, IndexBufferIndex) = 0;

private:
    MTLDescriptorArrayMember<MTLAttributeDescriptor> m_Attributes{kMTLMaxVertexAttributes};
    MTLDescriptorArrayMember<MTLBufferLayoutDescriptor> m_Layouts{kMTLMaxBufferArguments};
};

template <> const ObjCClass& MTLDescriptorArray<MTLRenderPipelineColorAttachmentDescriptor>::Class();

// Everything newRenderPipelineStateWithDescriptor:error: needs. Only a vertex function is always
// required; a vertex descriptor is needed as well when that function declares stage inputs.
class MTLRenderPipelineDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLRenderPipelineDescriptor)
    MTL_LABEL_PROPERTY

public:
    MTLDescriptorArray<MTLRenderPipelineColorAttachmentDescriptor>* colorAttachments() const
    {
        return m_ColorAttachments.get();
    }
    void reset();
    MTL_OBJECT_PROPERTY(MTLFunction, vertexFunction, VertexFunction);
    // May stay null, for instance for a depth-only pipeline; if set, it must be a fragment
    // function.
    MTL_OBJECT_PROPERTY(MTLFunction, fragmentFunction, FragmentFunction);
    MTL_COPY_PROPERTY(MTLVertexDescriptor, vertexDescriptor, VertexDescriptor);
    // An invalid format means that the pipeline is used without a depth attachment; the stencil
    // format works the same way.
    MTL_PROPERTY(MTLPixelFormat, depthAttachmentPixelFormat, DepthAttachmentPixelFormat) = MTLPixelFormatInvalid;
    MTL_PROPERTY(MTLPixelFormat, stencilAttachmentPixelFormat, StencilAttachmentPixelFormat) = MTLPixelFormatInvalid;
    MTL_PROPERTY(NSUInteger, sampleCount, SampleCount) = 1;
    MTL_PROPERTY(bool, alphaToCoverageEnabled, AlphaToCoverageEnabled) = false;
    MTL_PROPERTY(bool, alphaToOneEnabled, AlphaToOneEnabled) = false;
    // When false, primitives are dropped before rasterisation, so no fragments are produced.
    MTL_PROPERTY(bool, rasterizationEnabled, RasterizationEnabled) = true;
    // The remaining settings matter only when drawing tessellated patches. With power-of-two
    // partitioning, the default below, this limit has to be a power of two, as 16 is.
    MTL_PROPERTY(NSUInteger, maxTessellationFactor, MaxTessellationFactor) = 16;
    MTL_PROPERTY(bool, tessellationFactorScaleEnabled, TessellationFactorScaleEnabled) = false;
    MTL_PROPERTY(MTLTessellationFactorFormat, tessellationFactorFormat,
                 TessellationFactorFormat) = MTLTessellationFactorFormatHalf;
    // None means that control points are read in order, without an index buffer.
    MTL_PROPERTY(MTLTessellationControlPointIndexType, tessellationControlPointIndexType,
                 TessellationControlPointIndexType) = MTLTessellationControlPointIndexTypeNone;
    MTL_PROPERTY(MTLTessellationFactorStepFunction, tessellationFactorStepFunction,
                 TessellationFactorStepFunction) = MTLTessellationFactorStepFunctionConstant;
    MTL_PROPERTY(MTLWinding, tessellationOutputWindingOrder, TessellationOutputWindingOrder) = MTLWindingClockwise;
    // Power-of-two partitioning rounds a factor up, so a factor of 5 becomes 8.
    MTL_PROPERTY(MTLTessellationPartitionMode, tessellationPartitionMode,
                 TessellationPartitionMode) = MTLTessellationPartitionModePow2;

private:
    MTLDescriptorArrayMember<MTLRenderPipelineColorAttachmentDescriptor> m_ColorAttachments{8};
};

// Used where a kernel needs more than its function. newComputePipelineStateWithFunction:error:
// covers the plain case and passes no stage input descriptor.
class MTLComputePipelineDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLComputePipelineDescriptor)
    MTL_LABEL_PROPERTY

public:
    void reset();
    MTL_OBJECT_PROPERTY(MTLFunction, computeFunction, ComputeFunction);
    // A promise by the caller that lets the compiler optimise; dispatches must then use thread
    // group sizes that keep it.
    MTL_PROPERTY(bool, threadGroupSizeIsMultipleOfThreadExecutionWidth,
                 ThreadGroupSizeIsMultipleOfThreadExecutionWidth) = false;
    MTL_COPY_PROPERTY(MTLStageInputOutputDescriptor, stageInputDescriptor, StageInputDescriptor);
};

// Options passed to newLibraryWithSource:options:error:.
class MTLCompileOptions final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLCompileOptions)
    MTL_PROPERTY(bool, fastMathEnabled, FastMathEnabled) = true;
    // A shader source that needs newer language features must have this raised by the caller.
    MTL_PROPERTY(MTLLanguageVersion, languageVersion, LanguageVersion) = MTLLanguageVersion1_0;
};

// Settings for newHeapWithDescriptor:. The default size of 0 is refused there, so a size must be
// set.
class MTLHeapDescriptor final : public NSObject
{
    MTL_DESCRIPTOR_CLASS(MTLHeapDescriptor)
    MTL_PROPERTY(NSUInteger, size, Size) = 0;
    // Memoryless storage is refused by the device, since a heap has to be backed by memory.
    MTL_PROPERTY(MTLStorageMode, storageMode, StorageMode) = MTLStorageModePrivate;
    MTL_PROPERTY(MTLCPUCacheMode, cpuCacheMode, CpuCacheMode) = MTLCPUCacheModeDefaultCache;
};

#undef MTL_DESCRIPTOR_CLASS
