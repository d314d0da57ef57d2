// Fuzzes compute shader assets the way the player takes them: the stored bytes of one shader are read by the
// fast or the tolerant reader, the shader is awoken on Mesa's OpenGL ES 3.2 context (its kernels compiled and
// reflected, its constant buffers made), every resource of its first kernel is given a buffer or a texture,
// the kernel is dispatched once and its output read back, the shader is written, read and written again (the
// second form must equal the first), and everything is destroyed.
//
// Input: byte 0 picks the reader (bit 0: tolerant), the group count (bits 1 and 2, plus 1) and whether outputs
// get buffers rather than the image (bit 3); the rest is the shader's bytes. With an empty corpus folder the target
// seeds it with shaders of two kernels.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
namespace computefuzz
{
GfxDeviceGLES* s_Device = nullptr;
TypeTree* s_Tree = nullptr;
TextureID s_Image = 0;

const char* const kBufferKernel = "#version 310 es\n"
                                  "layout(local_size_x = 4) in;\n"
                                  "layout(std140, binding = 0) uniform Params { highp float _Scale; };\n"
                                  "layout(std430, binding = 1) buffer Result { highp float values[]; };\n"
                                  "void main() { values[gl_GlobalInvocationID.x] = _Scale; }\n";
const char* const kImageKernel = "#version 310 es\n"
                                 "layout(local_size_x = 4, local_size_y = 4) in;\n"
                                 "layout(rgba8, binding = 0) writeonly uniform highp image2D Output;\n"
                                 "uniform highp sampler2D _Input;\n"
                                 "void main() { ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
                                 "  imageStore(Output, p, texelFetch(_Input, p, 0)); }\n";

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

ComputeShader* Produce()
{
    return static_cast<ComputeShader*>(Object::Produce(TypeOf<ComputeShader>(), TypeOf<ComputeShader>(),
                                                       kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void AddKernel(ComputeShaderVariant& variant, const char* name, const char* code)
{
    ComputeShaderKernel& kernel = variant.kernels.emplace_back();
    kernel.name = GetPropertyID(name);
    kernel.code.assign(reinterpret_cast<const uint8_t*>(code),
                       reinterpret_cast<const uint8_t*>(code) + std::strlen(code));
    kernel.threadGroupSize[0] = 4;
    kernel.threadGroupSize[1] = 1;
    kernel.threadGroupSize[2] = 1;
}

void WriteSeeds(const std::string& folder)
{
    int number = 0;
    for (int order = 0; order < 2; ++order)
    {
        ComputeShader* shader = Produce();
        shader->SetName("Seed");
        ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
        variant.targetRenderer = int32_t(s_Device->GetRenderer());
        variant.targetLevel = 5;
        AddKernel(variant, order == 0 ? "Fill" : "Copy", order == 0 ? kBufferKernel : kImageKernel);
        AddKernel(variant, order == 0 ? "Copy" : "Fill", order == 0 ? kImageKernel : kBufferKernel);
        ComputeShaderCB& cb = variant.constantBuffers.emplace_back();
        cb.name = GetPropertyID("Params");
        cb.byteSize = 16;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToArray(*shader, bytes);
        DeleteObjectAndUnregister(shader);
        for (uint8_t options : {uint8_t(0), uint8_t(1), uint8_t(6)})
        {
            std::ofstream out(folder + "/seed-" + std::to_string(number++), std::ios::binary);
            out.put(char(options));
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
}

dynamic_array<uint8_t> Written(ComputeShader& shader)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(shader, bytes);
    return bytes;
}

// Every resource of kernel 0 gets something to bind; the kernel runs once and its buffers are read back.
void DispatchFirstKernel(ComputeShader& shader, int32_t groups, bool outputsAsBuffers)
{
    const ComputeKernelRecord* record = shader.GetKernelRecord(0);
    if (record == nullptr)
        return;
    const ComputeShaderKernel& kernel = shader.GetActiveVariant().kernels[0];
    ComputeBuffer buffer(64, 4, 16, 0);
    shader.SetFloat(GetPropertyID("_Scale"), 1.5f);
    for (const ComputeShaderResource& r : kernel.inBuffers)
        shader.SetBuffer(0, r.name, buffer.GetID());
    for (const ComputeShaderResource& r : kernel.outBuffers)
        if (outputsAsBuffers)
            shader.SetBuffer(0, r.name, buffer.GetID());
        else
            shader.SetTexture(0, r.name, s_Image, 2, 0);
    for (const ComputeShaderResource& r : kernel.textures)
        shader.SetTexture(0, r.name, s_Image, 2, 0);
    if (shader.Dispatch(0, groups, 1, 1))
    {
        float values[64];
        s_Device->GetComputeBufferData(buffer.GetBuffer(), values, sizeof(values), 0);
    }
}
} // namespace computefuzz
} // namespace

using namespace computefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    s_Device = fuzzdevice::StartGLESDevice(&fuzzdevice::SelectHighestGLES);
    if (s_Device == nullptr)
        std::abort();
    CreateGlobalPassContext();
    s_Device->BeginFrame();
    s_Image = s_Device->CreateTextureID();
    uint8_t pixels[16 * 16 * 4] = {};
    TextureUploadDesc desc;
    desc.data = pixels;
    desc.width = 16;
    desc.height = 16;
    desc.format = kFormatRGBA8_UNorm;
    desc.mipCount = 1;
    s_Device->UploadTexture2D(s_Image, desc);
    ComputeShader* layout = Produce();
    s_Tree = new TypeTree(kMemTempAlloc);
    GenerateTypeTree(*layout, *s_Tree, 0);
    DeleteObjectAndUnregister(layout);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ComputeShader* shader = Produce();
    MemoryCacheReader cache(bytes);
    if ((options & 1) != 0)
        ReadObjectWithTypeTree(*shader, cache, 0, bytes.size(), s_Tree->Root(), kNoTransferInstructionFlags);
    else
        ReadObjectFast(*shader, cache, 0, bytes.size());
    shader->AwakeFromLoad(kDidLoadFromDisk);
    DispatchFirstKernel(*shader, 1 + ((options >> 1) & 3), (options & 8) != 0);

    const dynamic_array<uint8_t> first = Written(*shader);
    ComputeShader* again = Produce();
    MemoryCacheReader againCache(const_cast<dynamic_array<uint8_t>&>(first));
    if (ReadObjectFast(*again, againCache, 0, first.size()) != first.size())
        __builtin_trap();
    const dynamic_array<uint8_t> second = Written(*again);
    if (second.size() != first.size() || std::memcmp(second.data(), first.data(), first.size()) != 0)
        __builtin_trap();
    DeleteObjectAndUnregister(again);
    DeleteObjectAndUnregister(shader);
    return 0;
}
