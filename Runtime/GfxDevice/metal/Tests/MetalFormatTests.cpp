/*
 * Checks the lookups through which the Metal device finds framework classes and turns engine
 * formats into Metal ones. The class test works on a table shared through GetMetalClassTable, so
 * it changes the framework first and then reloads the table before looking at it. The format tests
 * create no device: they run rows of input and expected answers through the conversion functions.
 * Many rows hold unsupported input, because callers are told of it by an invalid format rather
 * than by an error. Where a function also answers through a reference argument, the test starts
 * that argument at a value no row expects, so an answer left unwritten is caught.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Tests/Support/MetalTestDevice.h"
#include "iOS/Bundle.h"

namespace
{
struct ClassSlot
{
    // A pointer to member names a place in the table, not a class, so the same entries serve
    // whatever table is loaded at the time.
    const ObjCClass* MetalClassTable::*slot;
    const char* name;
};

// Twenty entries, of which the test skips one and expects 19 objects. A class added here needs
// that count raised as well.
const ClassSlot kClassSlots[] = {
    {&MetalClassTable::depthStencilDescriptor, "MTLDepthStencilDescriptor"},
    {&MetalClassTable::stencilDescriptor, "MTLStencilDescriptor"},
    {&MetalClassTable::renderPipelineDescriptor, "MTLRenderPipelineDescriptor"},
    {&MetalClassTable::computePipelineDescriptor, "MTLComputePipelineDescriptor"},
    {&MetalClassTable::renderPipelineColorAttachmentDescriptor, "MTLRenderPipelineColorAttachmentDescriptor"},
    {&MetalClassTable::renderPassDescriptor, "MTLRenderPassDescriptor"},
    {&MetalClassTable::renderPassAttachmentDescriptor, "MTLRenderPassAttachmentDescriptor"},
    {&MetalClassTable::renderPassColorAttachmentDescriptor, "MTLRenderPassColorAttachmentDescriptor"},
    {&MetalClassTable::renderPassDepthAttachmentDescriptor, "MTLRenderPassDepthAttachmentDescriptor"},
    {&MetalClassTable::renderPassStencilAttachmentDescriptor, "MTLRenderPassStencilAttachmentDescriptor"},
    {&MetalClassTable::samplerDescriptor, "MTLSamplerDescriptor"},
    {&MetalClassTable::vertexDescriptor, "MTLVertexDescriptor"},
    {&MetalClassTable::vertexAttributeDescriptor, "MTLVertexAttributeDescriptor"},
    {&MetalClassTable::vertexBufferLayoutDescriptor, "MTLVertexBufferLayoutDescriptor"},
    {&MetalClassTable::textureDescriptor, "MTLTextureDescriptor"},
    {&MetalClassTable::compileOptions, "MTLCompileOptions"},
    {&MetalClassTable::stageInputOutputDescriptor, "MTLStageInputOutputDescriptor"},
    {&MetalClassTable::heapDescriptor, "MTLHeapDescriptor"},
    {&MetalClassTable::bufferLayoutDescriptor, "MTLBufferLayoutDescriptor"},
    {&MetalClassTable::attributeDescriptor, "MTLAttributeDescriptor"},
};

TEST(MetalClassTable, AWithdrawnClassGivesNilAndTheOtherNineteenStillMakeObjects)
{
    MetalTestDevice env;
    // Has to come before the load, because the table takes its classes from the bundle at that
    // moment.
    ios::WithdrawFrameworkClass(kMTLFrameworkPath, "MTLHeapDescriptor");
    LoadMetalClassTable(ios::LoadFrameworkBundle(kMTLFrameworkPath));
    const MetalClassTable& table = GetMetalClassTable();
    EXPECT_EQ(nullptr, table.heapDescriptor);
    // A null class gives a null object, so code that depends on an optional class can test the
    // result of MetalNew.
    EXPECT_EQ(nullptr, MetalNew<MTLHeapDescriptor>(table.heapDescriptor));
    int made = 0;
    for (const ClassSlot& entry : kClassSlots)
    {
        // Reads the field this entry points at from the loaded table.
        const ObjCClass* cls = table.*entry.slot;
        if (std::string(entry.name) == "MTLHeapDescriptor")
            continue;
        ASSERT_NE(nullptr, cls) << entry.name;
        EXPECT_EQ(entry.name, cls->className());
        NSObject* object = MetalNew<NSObject>(cls);
        ASSERT_NE(nullptr, object) << entry.name;
        EXPECT_EQ(entry.name, object->className());
        // MetalNew hands over an object the caller owns, so each one is released here.
        object->release();
        ++made;
    }
    // Guards against the loop passing because it skipped more than the withdrawn class.
    EXPECT_EQ(19, made);
    // Made objects are of the class's own type; another type answers nil.
    EXPECT_EQ(nullptr, MetalNew<MTLSamplerDescriptor>(table.textureDescriptor));
    // Restoring the framework does not by itself refill the table; the heap class is back only
    // after the reload that follows.
    ios::RestoreFrameworks();
    LoadMetalClassTable(ios::LoadFrameworkBundle(kMTLFrameworkPath));
    EXPECT_NE(nullptr, GetMetalClassTable().heapDescriptor);
    // Loading from no bundle empties the table instead of leaving the classes of the previous load
    // in place.
    LoadMetalClassTable(nullptr);
    EXPECT_EQ(nullptr, GetMetalClassTable().textureDescriptor);
}

TEST(MetalFormats, TextureFormatsMapToPixelFormatsAndUploadFormats)
{
    struct Case
    {
        TextureFormat format;
        bool sRGB;
        MTLPixelFormat pixelFormat;
        // The format the pixel data must have when uploaded. It differs from the source format
        // where Metal gets another layout: format 3 goes up as 4, and 2 as 13.
        TextureFormat upload;
    };
    // The sRGB request is dropped where the pixel format has no sRGB form, as for 7 and 20.
    // Formats without a Metal counterpart, such as 10, give the invalid pixel format and keep
    // their own number for upload.
    const Case cases[] = {
        {3, true, MTLPixelFormatRGBA8Unorm_sRGB, 4},   {3, false, MTLPixelFormatRGBA8Unorm, 4},
        {7, true, MTLPixelFormatB5G6R5Unorm, 7},       {2, false, MTLPixelFormatABGR4Unorm, 13},
        {4, true, MTLPixelFormatRGBA8Unorm_sRGB, 4},   {14, true, MTLPixelFormatBGRA8Unorm_sRGB, 14},
        {20, true, MTLPixelFormatRGBA32Float, 20},     {45, true, MTLPixelFormatETC2_RGB8_sRGB, 45},
        {53, false, MTLPixelFormatASTC_12x12_LDR, 53}, {63, true, MTLPixelFormatR8Unorm_sRGB, 63},
        {0, false, MTLPixelFormatInvalid, 0},          {10, true, MTLPixelFormatInvalid, 10},
        {64, false, MTLPixelFormatInvalid, 64},
    };
    for (const Case& c : cases)
    {
        // No row expects 999, so the function must write the upload format even when it answers
        // with an invalid pixel format.
        TextureFormat upload = 999;
        EXPECT_EQ(c.pixelFormat, GetMetalPixelFormatForTextureFormat(c.format, c.sRGB, upload))
            << c.format << (c.sRGB ? " sRGB" : "");
        EXPECT_EQ(c.upload, upload) << c.format;
    }
}

TEST(MetalFormats, RenderTextureAndDepthFormats)
{
    struct Case
    {
        uint32_t format;
        MTLPixelFormat linear, sRGB;
    };
    // Asking for sRGB changes the answer for 0, 7 and 26 only. The other supported rows give the
    // same format both ways, and unsupported ones stay invalid both ways.
    const Case cases[] = {
        {0, MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB},
        {1, MTLPixelFormatInvalid, MTLPixelFormatInvalid},
        {3, MTLPixelFormatInvalid, MTLPixelFormatInvalid},
        {21, MTLPixelFormatInvalid, MTLPixelFormatInvalid},
        {2, MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA16Float},
        {7, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB},
        {22, MTLPixelFormatRG11B10Float, MTLPixelFormatRG11B10Float},
        {26, MTLPixelFormatBGRA10_XR, MTLPixelFormatBGRA10_XR_sRGB},
        {28, MTLPixelFormatR16Unorm, MTLPixelFormatR16Unorm},
        {29, MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.linear, GetMetalPixelFormatForRenderTextureFormat(c.format, false)) << c.format;
        EXPECT_EQ(c.sRGB, GetMetalPixelFormatForRenderTextureFormat(c.format, true)) << c.format;
    }
    EXPECT_EQ(MTLPixelFormatInvalid, GetMetalDepthFormat(0));
    // Depth formats 1 and 3 share the same 32-bit float format; of these four, only 2 brings a
    // stencil part.
    EXPECT_EQ(MTLPixelFormatDepth32Float, GetMetalDepthFormat(1));
    EXPECT_EQ(MTLPixelFormatDepth32Float_Stencil8, GetMetalDepthFormat(2));
    EXPECT_EQ(MTLPixelFormatDepth32Float, GetMetalDepthFormat(3));
}

TEST(MetalFormats, PixelFormatQuestions)
{
    struct Case
    {
        MTLPixelFormat format;
        // In these rows 14 is also the answer for formats with no closer match, including
        // compressed, integer and depth ones, so it does not show that the format can be read
        // back.
        TextureFormat readback;
        // Block-compressed formats have no whole number of bytes per pixel and report 0, so a
        // caller must not divide by it. For PVRTC the minimum edge is two blocks: 2 x 8 = 16
        // pixels at 2 bits per pixel and 2 x 4 = 8 at 4 bits.
        uint32_t bytesPerPixel, minimumEdge;
        // Renderable and blendable are separate questions: RG32Uint can be a colour target, but
        // integer formats cannot be blended. Depth formats are not renderable here because the
        // question is about colour attachments.
        bool renderable, blendable, pvrtc, stencil;
    };
    const Case cases[] = {
        {MTLPixelFormatRG16Unorm, 62, 4, 1, true, true, false, false},
        {MTLPixelFormatRG8Unorm, 62, 2, 1, true, true, false, false},
        {MTLPixelFormatR8Unorm, 63, 1, 1, true, true, false, false},
        {MTLPixelFormatRGBA8Unorm_sRGB, 4, 4, 1, true, true, false, false},
        {MTLPixelFormatRGBA32Float, 20, 16, 1, true, true, false, false},
        {MTLPixelFormatBGRA8Unorm, 14, 4, 1, true, true, false, false},
        {MTLPixelFormatRG32Uint, 14, 8, 1, true, false, false, false},
        {MTLPixelFormatBGR10_XR_sRGB, 14, 4, 1, true, true, false, false},
        {MTLPixelFormatASTC_5x4_LDR, 14, 0, 1, false, false, false, false},
        {MTLPixelFormatASTC_6x6_sRGB, 14, 0, 6, false, false, false, false},
        {MTLPixelFormatPVRTC_RGB_2BPP, 14, 0, 16, false, false, true, false},
        {MTLPixelFormatPVRTC_RGBA_2BPP_sRGB, 14, 0, 16, false, false, true, false},
        {MTLPixelFormatPVRTC_RGBA_4BPP, 14, 0, 8, false, false, true, false},
        {MTLPixelFormatEAC_RG11Unorm, 14, 0, 4, false, false, false, false},
        {MTLPixelFormatDepth32Float, 14, 4, 1, false, false, false, false},
        {MTLPixelFormatDepth32Float_Stencil8, 14, 8, 1, false, false, false, true},
        {MTLPixelFormatX32_Stencil8, 14, 0, 1, false, false, false, true},
        {MTLPixelFormatStencil8, 14, 1, 1, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.format));
        EXPECT_EQ(c.readback, GetReadbackTextureFormat(c.format));
        EXPECT_EQ(c.bytesPerPixel, GetMetalPixelFormatBytesPerPixel(c.format));
        EXPECT_EQ(c.minimumEdge, GetMetalFormatMinimumEdge(c.format));
        EXPECT_EQ(c.renderable, IsRenderableColorFormat(c.format));
        EXPECT_EQ(c.blendable, IsBlendableColorFormat(c.format));
        EXPECT_EQ(c.pvrtc, IsPVRTCFormat(c.format));
        EXPECT_EQ(c.stencil, HasStencil(c.format));
    }
}

TEST(MetalFormats, VertexFormatsOfChannelsAndOfDataTypes)
{
    struct ChannelCase
    {
        uint8_t format, dimension;
        MTLVertexFormat expected;
    };
    // Dimensions 0 and 5 lie just outside the one to four components a vertex format can have, and
    // must give the invalid format rather than a neighbouring one.
    const ChannelCase channels[] = {
        {kVertexFormatUNorm8, 1, MTLVertexFormatInvalid},  {kVertexFormatFloat16, 3, MTLVertexFormatHalf3},
        {kVertexFormatFloat32, 1, MTLVertexFormatFloat},   {kVertexFormatUNorm8, 4, MTLVertexFormatUChar4Normalized},
        {kVertexFormatSInt16, 2, MTLVertexFormatShort2},   {kVertexFormatUInt32, 1, MTLVertexFormatUInt},
        {kVertexFormatSInt32, 4, MTLVertexFormatInt4},     {kVertexFormatFloat32, 5, MTLVertexFormatInvalid},
        {kVertexFormatFloat32, 0, MTLVertexFormatInvalid}, {12, 2, MTLVertexFormatInvalid},
    };
    for (const ChannelCase& c : channels)
    {
        ChannelInfo channel = {0, 0, c.format, 0};
        // Set before the extra bit is added, so the Float16 row with dimension 3 must still answer
        // Half3 with that bit present.
        channel.SetDimension(c.dimension);
        // The fallback dimension in the high bits is not the channel's.
        channel.dimension |= 0x40;
        EXPECT_EQ(c.expected, GetMetalVertexFormat(channel)) << int(c.format) << " x" << int(c.dimension);
    }

    struct TypeCase
    {
        MTLDataType type;
        MTLVertexFormat expected;
    };
    // A lone 16-bit value is refused while a lone 32-bit Int is accepted. Short2 and Char4 are
    // refused although UShort2 and UChar4 are accepted, so signed types cannot be assumed to
    // follow the unsigned ones.
    const TypeCase types[] = {
        {MTLDataTypeFloat3, MTLVertexFormatFloat3},   {MTLDataTypeHalf, MTLVertexFormatInvalid},
        {MTLDataTypeHalf4, MTLVertexFormatHalf4},     {MTLDataTypeInt, MTLVertexFormatInt},
        {MTLDataTypeUInt3, MTLVertexFormatUInt3},     {MTLDataTypeUShort, MTLVertexFormatInvalid},
        {MTLDataTypeUShort2, MTLVertexFormatUShort2}, {MTLDataTypeUChar4, MTLVertexFormatUChar4},
        {MTLDataTypeShort2, MTLVertexFormatInvalid},  {MTLDataTypeChar4, MTLVertexFormatInvalid},
        {MTLDataTypeBool, MTLVertexFormatInvalid},    {MTLDataTypeFloat4x4, MTLVertexFormatInvalid},
    };
    for (const TypeCase& c : types)
        EXPECT_EQ(c.expected, GetMetalVertexFormatForDataType(c.type)) << int(c.type);
}

TEST(MetalFormats, PatchDataLayoutSizesArePowersOfTwo)
{
    struct Case
    {
        MTLDataType type;
        uint32_t size;
        MTLAttributeFormat format;
    };
    // Sizes are rounded up to a power of two: Float3 holds 12 bytes and takes 16, Half3 goes from
    // 6 to 8 and Char3 from 3 to 4. Float4x2 already fills 32 and stays there. Matrices, Bool3 and
    // the texture type have a size but no attribute format.
    const Case cases[] = {
        {MTLDataTypeFloat3, 16, MTLVertexFormatFloat3},    {MTLDataTypeHalf3, 8, MTLVertexFormatHalf3},
        {MTLDataTypeChar3, 4, MTLVertexFormatChar3},       {MTLDataTypeBool3, 4, MTLVertexFormatInvalid},
        {MTLDataTypeFloat3x3, 64, MTLVertexFormatInvalid}, {MTLDataTypeHalf2x2, 8, MTLVertexFormatInvalid},
        {MTLDataTypeFloat4x2, 32, MTLVertexFormatInvalid}, {MTLDataTypeHalf, 2, MTLVertexFormatHalf},
        {MTLDataTypeUChar, 1, MTLVertexFormatUChar},       {MTLDataTypeShort4, 8, MTLVertexFormatShort4},
        {MTLDataTypeTexture, 256, MTLVertexFormatInvalid},
    };
    for (const Case& c : cases)
    {
        // Starts as a valid format that no row expects, so the rows without an attribute format
        // pass only if the function writes the invalid one.
        MTLAttributeFormat format = MTLVertexFormatFloat;
        EXPECT_EQ(c.size, GetPatchDataLayout(c.type, format)) << int(c.type);
        EXPECT_EQ(c.format, format) << int(c.type);
    }
}
} // namespace
