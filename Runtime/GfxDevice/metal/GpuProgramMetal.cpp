/*
 * Turns Metal shading-language text into stage functions, and pairs of functions into render
 * pipeline states. A shader blob is checked and split into header fields, entry name and text; the
 * program keeps the text and compiles its no-remap function at once, other remap variants on
 * request. A pipeline request goes to the vertex program, whose cache has the state built when it
 * holds none for the key. The build reads attachment formats from the current device and functions
 * from both programs. Compiling a vertex function also completes the program's tessellation
 * settings, so that has to come before a pipeline descriptor reads them.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationCacheMetal.h"
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Null when there is no current device, so a caller can stop before it compiles anything.
MTLDevice* CurrentMTLDevice()
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    return device != nullptr ? device->GetMTLDevice() : nullptr;
}

// Copies the bytes instead of casting the pointer, because a header word may lie at an unaligned
// address. The word is taken in the host's byte order, and the caller must have checked that at +
// 4 does not pass the end.
uint32_t ReadWord(const uint8_t* blob, size_t at)
{
    uint32_t word;
    std::memcpy(&word, blob + at, 4);
    return word;
}

// The callback with which the destructor empties the pipeline cache; the values it gets are
// pipeline states, not functions.
void ReleaseFunctionValue(MTLRenderPipelineState* const& state)
{
    Release(state);
}

// The engine's blend factor and operation codes in Metal's terms; operations past max add.
MTLBlendFactor MetalBlendFactor(uint8_t code)
{
    // The position in the table is the engine's code, so the order must not change. Codes 5 and
    // 10, for example, give source alpha and one minus source alpha, the usual transparency pair.
    // A code of 11 or more becomes Zero instead of reading past the table.
    static const MTLBlendFactor kFactors[11] = {
        MTLBlendFactorZero,
        MTLBlendFactorOne,
        MTLBlendFactorDestinationColor,
        MTLBlendFactorSourceColor,
        MTLBlendFactorOneMinusDestinationColor,
        MTLBlendFactorSourceAlpha,
        MTLBlendFactorOneMinusSourceColor,
        MTLBlendFactorDestinationAlpha,
        MTLBlendFactorOneMinusDestinationAlpha,
        MTLBlendFactorSourceAlphaSaturated,
        MTLBlendFactorOneMinusSourceAlpha,
    };
    return code < 11 ? kFactors[code] : MTLBlendFactorZero;
}

MTLBlendOperation MetalBlendOperation(uint8_t code)
{
    static const MTLBlendOperation kOperations[5] = {MTLBlendOperationAdd, MTLBlendOperationSubtract,
                                                     MTLBlendOperationReverseSubtract, MTLBlendOperationMin,
                                                     MTLBlendOperationMax};
    return code < 5 ? kOperations[code] : MTLBlendOperationAdd;
}

// True when the entry amounts to source * 1 + destination * 0 with add, and all four channels are
// written. A partial write mask makes it false even with those factors, because the mask is set
// only on the path taken for blending entries.
bool IsNoBlending(const RenderTargetBlendDesc& entry)
{
    return entry.writeMask == 0x0F && entry.srcColorBlend == 1 && entry.dstColorBlend == 0 &&
           entry.srcAlphaBlend == 1 && entry.dstAlphaBlend == 0 && entry.colorBlendOp == 0 && entry.alphaBlendOp == 0;
}

// Bytes of a patch attribute laid out at the next multiple of its size.
uint32_t AlignTo(uint32_t value, uint32_t size)
{
    // The mask works only for a size that is a power of two: value 20 with size 16 gives (20 + 15)
    // & ~15 = 32. Size 0 returns the value as it is, which also covers a layout that found no
    // attributes.
    return size == 0 ? value : (value + size - 1) & ~(size - 1);
}

// One pass over the tessellated stage inputs of one kind; the stride of the layout (0 without any).
uint32_t LayOutPatchAttributes(const std::vector<MTLAttribute>& attributes, bool controlPoints, NSUInteger buffer,
                               MTLVertexDescriptor* descriptor)
{
    uint32_t offset = 0, largest = 0;
    for (const MTLAttribute& attribute : attributes)
    {
        // Control-point and per-patch inputs arrive in one list, and each call keeps only its own
        // kind, so the two kinds get separate offsets and strides.
        if ((controlPoints ? attribute.isPatchControlPointData() : attribute.isPatchData()) == false)
            continue;
        MTLAttributeFormat format;
        const uint32_t size = GetPatchDataLayout(attribute.attributeType(), format);
        const uint32_t at = AlignTo(offset, size);
        MTLVertexAttributeDescriptor* made =
            MetalNew<MTLVertexAttributeDescriptor>(GetMetalClassTable().vertexAttributeDescriptor);
        if (made != nullptr)
        {
            made->setFormat(format);
            made->setOffset(at);
            made->setBufferIndex(buffer);
            descriptor->attributes()->setObject(made, attribute.attributeIndex());
            // Gives up the reference made by MetalNew; from here on the descriptor's array keeps
            // the attribute.
            made->release();
        }
        // Moves on even if the descriptor object could not be made, so that later attributes keep
        // their offsets.
        offset = at + size;
        largest = std::max(largest, size);
    }
    // Pads the end so that the next element starts aligned for the largest attribute. Sizes 4 and
    // then 16 land at offsets 0 and 16, end at 32 and give stride 32; sizes 16 and then 4 end at
    // 20, which is also padded to 32.
    const uint32_t stride = AlignTo(offset, largest);
    if (stride != 0)
    {
        MTLVertexBufferLayoutDescriptor* layout = descriptor->layouts()->objectAtIndexedSubscript(buffer);
        layout->setStride(stride);
        layout->setStepFunction(controlPoints ? MTLVertexStepFunctionPerPatchControlPoint
                                              : MTLVertexStepFunctionPerPatch);
        layout->setStepRate(1);
    }
    return stride;
}
} // namespace

// ---- Libraries

MTLLibrary* CreateMetalLibrary(const char* source, size_t length, uint64_t remapKey)
{
    MTLDevice* device = CurrentMTLDevice();
    if (device == nullptr || source == nullptr)
        return nullptr;
    // Built with an explicit length, so the source needs no terminating zero.
    const std::string text(source, length);
    StrongRef<MTLCompileOptions> options =
        StrongRef<MTLCompileOptions>::Adopt(MetalNew<MTLCompileOptions>(GetMetalClassTable().compileOptions));
    // The marker is looked for anywhere in the text, comments included. If the options object
    // could not be made, the compile goes on with null options.
    if (options)
        options->setFastMathEnabled(text.find("ZORVA_DISABLE_FASTMATH") == std::string::npos);
    std::string compiled;
    if (remapKey != kMetalNoRemapKey)
    {
        int groups[16];
        // Each 4-bit group of the key is one table entry, lowest bits first: groups 0 to 7 fill
        // XLT_REMAP_I and 8 to 15 fill XLT_REMAP_O. A key ending in hex 52 starts the first table
        // with 2, 5. A group is at most 15, two digits, so both lines fit in the buffer.
        for (int i = 0; i < 16; ++i)
            groups[i] = int((remapKey >> (4 * i)) & 0xF);
        char defines[160];
        std::snprintf(defines, sizeof(defines),
                      "#define XLT_REMAP_I {%d,%d,%d,%d,%d,%d,%d,%d}\n#define XLT_REMAP_O {%d,%d,%d,%d,%d,%d,%d,%d}",
                      groups[0], groups[1], groups[2], groups[3], groups[4], groups[5], groups[6], groups[7], groups[8],
                      groups[9], groups[10], groups[11], groups[12], groups[13], groups[14], groups[15]);
        compiled = std::string(defines) + "\n" + text;
    }
    else
        compiled = text;
    NSError* error = nullptr;
    MTLLibrary* library = device->newLibraryWithSource(compiled, options.get(), &error);
    if (error != nullptr)
    {
        const std::string& description = error->localizedDescription();
        PrintConsole("%s\n%s\n\n", description.empty() ? "<unknown>" : description.c_str(),
                     error->localizedFailureReason().c_str());
        // Prints the compiled text, not the original source, so that line numbers in the error
        // match the listing.
        PrintConsoleLines(compiled.c_str(), -1);
    }
    return library;
}

MTLFunction* GetMetalFunction(MTLLibrary* library, const char* name)
{
    if (library == nullptr)
        return nullptr;
    MTLFunction* function = library->newFunctionWithName(name != nullptr ? name : "");
    if (function == nullptr)
        PrintConsole("Metal: Failed to get shader entry point '%s'\n", name != nullptr ? name : "");
    return function;
}

// ---- Programs

namespace
{
// Starts at 1, so no program gets serial 0 and a key that is still zero-filled names none.
std::atomic<uint64_t> s_NextProgramSerial{1};
}

uint64_t NewMetalProgramSerial()
{
    return s_NextProgramSerial.fetch_add(1);
}

GpuProgramMetal::GpuProgramMetal() : m_Functions(kMemHashMap), m_Serial(NewMetalProgramSerial())
{
    // Differs from the 1 that the dummy program sets.
    m_Kind = 2;
}

// The function map holds plain pointers, so their references are released by hand before it is
// cleared. Pipeline states are cached in the vertex program of a pair, hence the reset for stage 1
// only.
GpuProgramMetal::~GpuProgramMetal()
{
    for (auto& entry : m_Functions)
        Release(entry.second);
    m_Functions.clear();
    m_PatchKernel = StrongRef<MTLFunction>();
    if (m_Stage == 1)
        m_PipelineCache.Reset(&ReleaseFunctionValue);
}

// Meant to run once per program. Functions already in the map are not dropped, so a second call
// with other text would still find the no-remap function of the first. The text is kept after the
// compile because later remap keys are compiled from it.
void GpuProgramMetal::CreateFromSource(int32_t programType, const char* entryName, const char* source, size_t length)
{
    m_Stage = programType == kGpuProgramMetalVS ? 1 : 2;
    m_BackendType = m_Stage;
    m_Source.assign(source, length);
    m_EntryName.assign(entryName != nullptr ? entryName : "");
    if (GetFunction(kMetalNoRemapKey) == nullptr)
        m_NotSupported = true;
}

// Turns the stage into a program type that CreateFromSource maps back to the same stage. Its
// argument order differs from that of CreateFromSource: the entry name comes last here.
bool GpuProgramMetal::CreateFromBuiltinSource(int32_t stage, const char* source, size_t length, const char* entryName)
{
    CreateFromSource(stage == 1 ? kGpuProgramMetalVS : kGpuProgramMetalFS, entryName, source, length);
    return !m_NotSupported;
}

// The map keeps the reference, so callers must not release the result. A failure is not stored:
// asking again for a failing key compiles again, and m_CompileCount counts attempts rather than
// successes.
MTLFunction* GpuProgramMetal::GetFunction(uint64_t remapKey)
{
    const auto found = m_Functions.find(remapKey);
    if (found != m_Functions.end())
        return found->second;
    if (m_Source.empty())
        return nullptr;
    ++m_CompileCount;
    StrongRef<MTLLibrary> library =
        StrongRef<MTLLibrary>::Adopt(CreateMetalLibrary(m_Source.c_str(), m_Source.size(), remapKey));
    if (!library)
        return nullptr;
    MTLFunction* function = GetMetalFunction(library.get(), m_EntryName.c_str());
    if (function == nullptr)
        return nullptr;
    m_Functions.insert(remapKey, function);
    // patchType is asked for only where the device has tessellation. The defaults below replace
    // only zero values from the blob header.
    if (m_Stage == 1 && GetGraphicsCaps().metal.hasTessellation && function->patchType() != MTLPatchTypeNone)
    {
        patchType = function->patchType();
        patchControlPointCount = function->patchControlPointCount();
        // Aims at 32 control points per threadgroup: 3 per patch give 10 patches, 4 give 8. More
        // than 32 per patch, or none, leaves 0.
        if (patchesPerThreadgroup == 0)
            patchesPerThreadgroup = patchControlPointCount > 0 ? uint32_t(32 / patchControlPointCount) : 0;
        // Zero becomes 64 and an odd factor is raised to the next even one, 15 to 16. The pipeline
        // descriptor later caps the value at 16.
        if (maxTessellationFactor == 0)
            maxTessellationFactor = 64;
        else if (maxTessellationFactor & 1)
            ++maxTessellationFactor;
        // Taken here while the library is still held, since the library is released on return. The
        // kernel is optional, so it is looked up directly and its absence prints nothing. With a
        // kernel the step function becomes 1, per patch in Metal's enumeration; without one it
        // stays as it was.
        m_PatchKernel = StrongRef<MTLFunction>::Adopt(library->newFunctionWithName("patchKernel"));
        if (m_PatchKernel)
            tessellationFactorStepFunction = 1;
    }
    return function;
}

MTLRenderPipelineState* GpuProgramMetal::GetPipelineState(const metal::PipeKey& key, GpuProgramMetal* fragment)
{
    // Both serials must match, so that a state is never stored under a key that names other
    // programs than the two it is built from.
    if (key.vertexProgram != m_Serial || fragment == nullptr || key.fragmentProgram != fragment->GetSerial())
        return nullptr;
    return m_PipelineCache.Get(key, [this, fragment](const metal::PipeKey& made)
                               { return CreateRenderPipelineState(made, this, fragment); });
}

GpuProgramMetal* CreateGpuProgramMetal(int32_t programType, const uint8_t* blob, size_t size)
{
    GpuProgramMetal* program = new GpuProgramMetal();
    // This and the later early returns hand back a program that never reached CreateFromSource: it
    // has no text, and GetFunction answers null for it.
    if (blob == nullptr || size < 4)
        return program;
    // The header words and the entry name come from shader data: each is read only where it lies in the blob.
    uint32_t magic = ReadWord(blob, 0);
    // These defaults describe the legacy layout, whose first word is the source offset and whose
    // name starts at byte 4. With the name "main" in bytes 4 to 8, the first word could be 9.
    uint32_t nameOffset = 4, version = 0, sourceOffset = 0;
    uint32_t partition = 0, winding = 0, maxFactor = 0, perGroup = 0, kernelBase = 0;
    if (magic == kMetalProgramMagic)
    {
        if (size < 32)
            return program;
        nameOffset = ReadWord(blob, 4);
        version = ReadWord(blob, 8);
        sourceOffset = ReadWord(blob, 12);
        partition = ReadWord(blob, 16);
        winding = ReadWord(blob, 20);
        maxFactor = ReadWord(blob, 24);
        perGroup = ReadWord(blob, 28);
        // Version 2 adds a ninth word, so the header grows from 32 to 36 bytes and the size is
        // checked again.
        if (version >= 2)
        {
            if (size < 36)
                return program;
            kernelBase = ReadWord(blob, 32);
        }
    }
    else
        sourceOffset = magic;
    if (sourceOffset >= size || nameOffset >= size)
        return program;
    // The name is passed on as a C string, so its terminating zero must lie inside the blob.
    const void* nameEnd = std::memchr(blob + nameOffset, 0, size - nameOffset);
    if (nameEnd == nullptr)
        return program;
    program->headerMagic = kMetalProgramMagic;
    program->entryNameOffset = nameOffset;
    program->formatVersion = version;
    program->sourceOffset = sourceOffset;
    // The tessellation fields must be set before CreateFromSource: its compile replaces zeros with
    // defaults, and assigning afterwards would undo that.
    program->tessellationPartitionMode = partition;
    program->tessellationOutputWinding = winding;
    program->maxTessellationFactor = int32_t(maxFactor);
    program->patchesPerThreadgroup = perGroup;
    program->patchKernelBufferBase = kernelBase;
    // The source runs from its offset to the end of the blob, so the length comes from the blob
    // size and no terminator is needed.
    program->CreateFromSource(programType, reinterpret_cast<const char*>(blob + nameOffset),
                              reinterpret_cast<const char*>(blob + sourceOffset), size - sourceOffset);
    return program;
}

// ---- Pipeline states

MTLRenderPipelineState* CreateRenderPipelineState(const metal::PipeKey& key, GpuProgramMetal* vertex,
                                                  GpuProgramMetal* fragment)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (device == nullptr || vertex == nullptr || fragment == nullptr ||
        key.formatSetIndex >= device->GetAttachmentFormatCount())
        return nullptr;
    const MetalAttachmentFormatKey& formats = device->GetAttachmentFormatKey(key.formatSetIndex);
    const MetalClassTable& classes = GetMetalClassTable();
    StrongRef<MTLRenderPipelineDescriptor> descriptor = StrongRef<MTLRenderPipelineDescriptor>::Adopt(
        MetalNew<MTLRenderPipelineDescriptor>(classes.renderPipelineDescriptor));
    if (!descriptor)
        return nullptr;
    const MTLPixelFormat depthFormat = MTLPixelFormat(formats.depthFormat);
    descriptor->setDepthAttachmentPixelFormat(depthFormat);
    // Stencil has no format of its own in the key; it shares the depth format when that one
    // carries stencil.
    descriptor->setStencilAttachmentPixelFormat(HasStencil(depthFormat) ? depthFormat : MTLPixelFormatInvalid);
    descriptor->setSampleCount(formats.sampleCount);
    const BlendStateDesc* blend = key.blend;
    // Coverage from alpha needs several samples, so the blend state's flag is ignored at a sample
    // count below 2.
    descriptor->setAlphaToCoverageEnabled(formats.sampleCount >= 2 && blend != nullptr && blend->alphaToCoverage != 0);
    for (uint32_t i = 0; i < formats.colorCount && i < 8; ++i)
    {
        StrongRef<MTLRenderPipelineColorAttachmentDescriptor> attachment =
            StrongRef<MTLRenderPipelineColorAttachmentDescriptor>::Adopt(
                MetalNew<MTLRenderPipelineColorAttachmentDescriptor>(classes.renderPipelineColorAttachmentDescriptor));
        if (!attachment)
            continue;
        const MTLPixelFormat format = MTLPixelFormat(formats.colorFormats[i]);
        attachment->setPixelFormat(format);
        if (format != MTLPixelFormatInvalid && blend != nullptr)
        {
            // Without separate blending, entry 0 applies to every colour target.
            const RenderTargetBlendDesc& entry = blend->targets[blend->separateMRTBlend ? i : 0];
            // Nothing is set for an entry that does not blend: a new attachment descriptor already
            // has blending off and writes all channels.
            if (!IsNoBlending(entry))
            {
                if (IsBlendableColorFormat(format))
                {
                    attachment->setBlendingEnabled(true);
                    attachment->setRgbBlendOperation(MetalBlendOperation(entry.colorBlendOp));
                    attachment->setAlphaBlendOperation(MetalBlendOperation(entry.alphaBlendOp));
                    attachment->setSourceRGBBlendFactor(MetalBlendFactor(entry.srcColorBlend));
                    attachment->setSourceAlphaBlendFactor(MetalBlendFactor(entry.srcAlphaBlend));
                    attachment->setDestinationRGBBlendFactor(MetalBlendFactor(entry.dstColorBlend));
                    attachment->setDestinationAlphaBlendFactor(MetalBlendFactor(entry.dstAlphaBlend));
                    attachment->setWriteMask(MTLColorWriteMask(entry.writeMask));
                }
                else
                    PrintConsole("Metal: Blending not supported for format %d\n", int(format));
            }
        }
        descriptor->colorAttachments()->setObject(attachment.get(), i);
    }
    // A function that does not compile fails the state: draws with the key are dropped.
    MTLFunction* vertexFunction = vertex->GetFunction(kMetalNoRemapKey);
    // Only the fragment side uses the key's remap. The vertex function is the no-remap one, so its
    // program compiles a single variant for all its pipelines.
    MTLFunction* fragmentFunction = fragment->GetFunction(key.remap);
    if (vertexFunction == nullptr || fragmentFunction == nullptr)
        return nullptr;
    descriptor->setVertexFunction(vertexFunction);
    descriptor->setFragmentFunction(fragmentFunction);
    if (fragment->GetName() != nullptr)
        descriptor->setLabel(fragment->GetName());

    // Comes from a convenience constructor, so unlike the objects from MetalNew it is not released
    // here.
    MTLVertexDescriptor* layout = MTLVertexDescriptor::vertexDescriptor();
    const NSUInteger first = key.firstVertexBuffer;
    if ((key.flags & 1) != 0 && vertexFunction != nullptr)
    {
        const std::vector<MTLAttribute> inputs = vertexFunction->stageInputAttributes();
        // Control points come from the first vertex buffer and per-patch data from the one after
        // it. The strides are left on the vertex program; each tessellated pipeline writes the
        // same values, as they depend only on its function.
        vertex->controlPointStride = LayOutPatchAttributes(inputs, true, first, layout);
        vertex->patchDataStride = LayOutPatchAttributes(inputs, false, first + 1, layout);
    }
    else if (key.declaration != nullptr)
    {
        uint8_t strides[kMaxVertexStreams] = {};
        const int32_t* attributes = vertex->GetChannelBindings();
        const uint32_t mask = uint32_t(vertex->GetSourceMap());
        for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
        {
            // A channel needs both its bit in the source map and an attribute index; a negative
            // index means that it is not bound.
            if ((mask & (1u << channel)) == 0 || attributes[channel] < 0)
                continue;
            const ChannelInfo& record = key.declaration->channels.channels[channel];
            if (record.stream >= kMaxVertexStreams)
                continue;
            MTLVertexAttributeDescriptor* attribute =
                MetalNew<MTLVertexAttributeDescriptor>(classes.vertexAttributeDescriptor);
            if (attribute == nullptr)
                continue;
            attribute->setFormat(GetMetalVertexFormat(record.format, record.GetDimension()));
            attribute->setOffset(record.offset);
            attribute->setBufferIndex(first + record.stream);
            layout->attributes()->setObject(attribute, NSUInteger(attributes[channel]));
            attribute->release();
            const uint8_t end = uint8_t(record.offset + record.GetDimension() * GetVertexFormatSize(record.format));
            // The key's stride wins. For a constant stream, whose key stride is 0, the stride
            // becomes the furthest end of its channels: ends at 12 and 28 give 28. The key has
            // four strides, so kMaxVertexStreams must not exceed 4.
            strides[record.stream] =
                key.strides[record.stream] != 0 ? key.strides[record.stream] : std::max(strides[record.stream], end);
        }
        for (uint32_t stream = 0; stream < kMaxVertexStreams; ++stream)
        {
            // Skips streams marked as unused in the key and those from which no channel was taken.
            if (key.strides[stream] == 0xFF || strides[stream] == 0)
                continue;
            MTLVertexBufferLayoutDescriptor* stage = layout->layouts()->objectAtIndexedSubscript(first + stream);
            stage->setStride(strides[stream]);
            const bool perVertex = key.strides[stream] != 0;
            stage->setStepFunction(perVertex ? MTLVertexStepFunctionPerVertex : MTLVertexStepFunctionConstant);
            // Metal requires step rate 0 with the constant step function.
            stage->setStepRate(perVertex ? 1 : 0);
        }
    }
    else if (vertexFunction != nullptr)
    {
        // Without a declaration, all inputs read offset 0 of buffer 0, whatever the key's first
        // vertex buffer is. The constant step gives each vertex the same bytes, while the function
        // still finds a descriptor for every input.
        const std::vector<MTLVertexAttribute> inputs = vertexFunction->vertexAttributes();
        for (const MTLVertexAttribute& input : inputs)
        {
            MTLVertexAttributeDescriptor* attribute =
                MetalNew<MTLVertexAttributeDescriptor>(classes.vertexAttributeDescriptor);
            if (attribute == nullptr)
                continue;
            attribute->setFormat(GetMetalVertexFormatForDataType(input.attributeType()));
            attribute->setBufferIndex(0);
            attribute->setOffset(0);
            layout->attributes()->setObject(attribute, input.attributeIndex());
            attribute->release();
        }
        if (!inputs.empty())
        {
            MTLVertexBufferLayoutDescriptor* stage = layout->layouts()->objectAtIndexedSubscript(0);
            stage->setStride(16);
            stage->setStepRate(0);
            stage->setStepFunction(MTLVertexStepFunctionConstant);
        }
    }
    // Metal copies the vertex descriptor when it is set, so it has to be complete by now.
    descriptor->setVertexDescriptor(layout);
    if ((key.flags & 1) != 0)
    {
        descriptor->setTessellationPartitionMode(MTLTessellationPartitionMode(vertex->tessellationPartitionMode));
        // The stored factor can be up to 64 by default and is limited here, 64 to 16, while 8
        // stays 8.
        descriptor->setMaxTessellationFactor(NSUInteger(std::min(vertex->maxTessellationFactor, 16)));
        descriptor->setTessellationFactorScaleEnabled(false);
        descriptor->setTessellationFactorFormat(MTLTessellationFactorFormatHalf);
        descriptor->setTessellationControlPointIndexType(MTLTessellationControlPointIndexTypeNone);
        descriptor->setTessellationFactorStepFunction(
            MTLTessellationFactorStepFunction(vertex->tessellationFactorStepFunction));
        descriptor->setTessellationOutputWindingOrder(MTLWinding(vertex->tessellationOutputWinding));
    }
    NSError* error = nullptr;
    MTLRenderPipelineState* state =
        device->GetMTLDevice()->newRenderPipelineStateWithDescriptor(descriptor.get(), &error);
    if (error != nullptr)
    {
        char message[2048];
        std::snprintf(message, sizeof(message), "Metal: Error creating pipeline state (%s): %s\n%s",
                      vertex->GetName() != nullptr ? vertex->GetName() : "", error->localizedDescription().c_str(),
                      error->localizedFailureReason().c_str());
        // Printed through "%s", so percent signs in Metal's text are not taken as format codes. A
        // message longer than the buffer is cut off.
        PrintConsole("%s", message);
    }
    return state;
}
