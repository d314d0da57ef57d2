// Fuzzes texture assets on the Metal device (our Metal layer) the way the player takes them: the stored form of
// a 2D texture or cube map is read as the loading thread reads it (its streamed pixels' request queued there),
// awoken and uploaded, bound to the fragment stage of one draw that samples it, the frame submitted and run on
// the layer, then the texture is unloaded and destroyed. The first input byte chooses the route: the rest of
// the input as the stored form as it stands, or (bit 0) a valid texture of a size and format from the input,
// patched with the rest of it. Bit 1 makes a cube map. With bit 7 the pixels are streamed from a file of the
// input's bytes through the asynchronous upload, which creates 2D textures through the device's asynchronous
// creation. An empty corpus is seeded with the stored forms of textures of several formats.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzTextureStoredForm.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "iOS/Bundle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace metaltexturefuzz
{
constexpr const char* kVertexSource = R"(
#include <metal_stdlib>
using namespace metal;
struct VertexIn
{
    float3 position [[attribute(0)]];
};
vertex float4 fuzzVertex(VertexIn in [[stage_in]])
{
    return float4(in.position, 1.0);
}
)";

constexpr const char* kFragmentSource = R"(
#include <metal_stdlib>
using namespace metal;
fragment half4 fuzzFragment(texture2d<float> source [[texture(0)]], sampler linear [[sampler(0)]])
{
    return half4(source.sample(linear, float2(0.5)));
}
)";

MTLDevice* s_Layer = nullptr;
GfxDeviceMetal* s_Device = nullptr;
RenderSurfaceMetal* s_Target = nullptr;
GfxBuffer* s_Vertices = nullptr;
VertexDeclaration* s_Declaration = nullptr;
GpuProgram* s_Vertex = nullptr;
GpuProgram* s_Fragment = nullptr;
GpuProgramParameters* s_VertexLayout = nullptr;
GpuProgramParameters* s_FragmentLayout = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

std::vector<uint8_t> Blob(const std::string& entry, const std::string& source)
{
    std::vector<uint8_t> blob(36);
    const uint32_t words[9] = {kMetalProgramMagic, 36, 2, 36 + uint32_t(entry.size()) + 1, 0, 0, 0, 0, 0};
    std::memcpy(blob.data(), words, sizeof(words));
    blob.insert(blob.end(), entry.begin(), entry.end());
    blob.push_back(0);
    blob.insert(blob.end(), source.begin(), source.end());
    return blob;
}

GpuProgram* MakeProgram(int32_t type, const std::vector<uint8_t>& blob)
{
    GpuProgramCreationParameters creation;
    creation.sourceMap = type == kGpuProgramMetalVS ? 1 : 0;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
        creation.channelBindings[i] = i == 0 && type == kGpuProgramMetalVS ? 0 : -1;
    return s_Device->CreateGpuProgram(type, blob.data(), blob.size(), creation);
}

bool Ready()
{
    static const bool ready = []
    {
        BringUpObjectModel();
        SetConsoleLogCallback(&Quiet);
        CreateAsyncReadManager();
        s_Layer = MTLCreateSystemDefaultDevice();
        if (s_Layer == nullptr)
            return false;
        LoadMetalClassTable(ios::BundleWithPath(kMTLFrameworkPath));
        InitMetalGraphicsCaps(GetGraphicsCaps(), s_Layer);
        s_Device = new GfxDeviceMetal(s_Layer);
        SetRealGfxDevice(s_Device);
        SetGfxDevice(s_Device);
        MTLTextureDescriptor* descriptor =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false);
        descriptor->setUsage(MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget));
        descriptor->setStorageMode(MTLStorageModeShared);
        s_Target = static_cast<RenderSurfaceMetal*>(s_Device->AllocRenderSurface(true));
        s_Target->width = s_Target->scaledWidth = 4;
        s_Target->height = s_Target->scaledHeight = 4;
        s_Target->depth = 1;
        s_Target->samples = 1;
        s_Target->mipCount = 1;
        s_Target->dim = 2;
        s_Target->mainTexture = s_Layer->newTextureWithDescriptor(descriptor);
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        GfxBufferDesc desc;
        desc.size = sizeof(positions);
        desc.target = kGfxBufferTargetVertex;
        desc.stride = 12;
        s_Vertices = s_Device->CreateBuffer(desc);
        s_Device->InitializeBuffer(s_Vertices, positions, 0);
        VertexChannelsInfo channels;
        std::memset(static_cast<void*>(&channels), 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
        s_Declaration = s_Device->CreateVertexDeclaration(channels);
        s_Vertex = MakeProgram(kGpuProgramMetalVS, Blob("fuzzVertex", kVertexSource));
        s_Fragment = MakeProgram(kGpuProgramMetalFS, Blob("fuzzFragment", kFragmentSource));
        s_VertexLayout = new GpuProgramParameters();
        s_VertexLayout->MakeReady();
        s_FragmentLayout = new GpuProgramParameters();
        s_FragmentLayout->MakeReady();
        return s_Vertex != nullptr && s_Fragment != nullptr;
    }();
    return ready;
}

// Formats the Metal device samples, decompresses (ETC, EAC, ASTC, PVRTC on a device without them) or reads
// as zeros (DXT).
Texture* MakeValidTexture(bool cube, const uint8_t* data, size_t size)
{
    static const int32_t kFormats[] = {4, 5, 3, 1, 13, 7, 34, 45, 47, 48, 30, 32, 10, 12, 17, 63};
    auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t(0); };
    const int32_t width = 1 + byte(0) % 40, height = 1 + byte(1) % 40;
    const bool mips = (byte(3) & 1) != 0;
    const int32_t format = kFormats[byte(2) % 16];
    if (cube)
    {
        Cubemap* map = CreateObjectFromCode<Cubemap>();
        map->SetIsReadable((byte(3) & 2) != 0);
        map->InitCubemap(width, width, TextureFormatToGraphicsFormat(format, false),
                         mips ? Texture2D::kMipmapFlag : 0, -1, nullptr);
        return map;
    }
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(width, height, format, mips ? Texture2D::kMipmapFlag : 0);
    texture->SetIsReadable((byte(3) & 2) != 0);
    return texture;
}

dynamic_array<uint8_t> WriteValidTexture(bool cube, const uint8_t* data, size_t size)
{
    Texture* texture = MakeValidTexture(cube, data, size);
    if (texture == nullptr)
        return dynamic_array<uint8_t>();
    dynamic_array<uint8_t> bytes = fuzztexture::WriteStoredForm(*texture);
    DestroyObjectHighLevel(texture);
    return bytes;
}

// Textures of several formats and sizes, stored as they stand.
void WriteSeeds(const std::string& folder)
{
    const uint8_t kSeeds[][5] = {
        {8, 8, 0, 3, 0}, {16, 16, 6, 1, 0}, {33, 17, 9, 2, 0}, {31, 31, 10, 3, 0}, {7, 3, 12, 0, 0}, {3, 3, 15, 2, 0},
    };
    int number = 0;
    for (const auto& seed : kSeeds)
        for (const bool cube : {false, true})
        {
            const dynamic_array<uint8_t> stored = WriteValidTexture(cube, seed, sizeof(seed));
            fuzzcorpus::WriteSeed(folder, "texture-" + std::to_string(number++),
                                  std::string(1, char(cube ? 2 : 0)) + std::string(stored.begin(), stored.end()));
        }
}

// One draw that samples the texture, the frame submitted and run on the layer.
void DrawWith(TextureID texture)
{
    RenderTargetSetup setup;
    std::memset(static_cast<void*>(&setup), 0, sizeof(setup));
    setup.color[0] = s_Target;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    s_Device->SetRenderTargets(setup);
    GpuProgram* programs[6] = {nullptr, s_Vertex, s_Fragment};
    const GpuProgramParameters* layouts[6] = {nullptr, s_VertexLayout, s_FragmentLayout};
    const uint8_t* blocks[6] = {};
    s_Device->SetShadersThreadable(programs, layouts, blocks);
    const GfxTextureBinding binding = {0, 0, 2, texture};
    s_Device->SetTextures(2, 1, &binding);
    const uint32_t stride = 12;
    const DrawRange range = {0, 0, 0, 0, 0, 3, 1};
    s_Device->DrawBuffers(nullptr, 2, &s_Vertices, &stride, 1, &range, 1, s_Declaration);
    s_Device->SubmitPresentFrame(0);
    MTLExecution::WaitUntilIdle();
    MTLExecution::ClearDigests();
}
} // namespace metaltexturefuzz
} // namespace

using namespace metaltexturefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (Ready())
        fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string streamPath = "/tmp/zorva-fuzz-metal-texture-" + std::to_string(getpid()) + ".resS";
    if (!Ready() || size == 0)
        return 0;
    const uint8_t options = data[0];
    const bool cube = (options & 2) != 0;
    ++data;
    --size;
    dynamic_array<uint8_t> stored;
    if ((options & 1) != 0)
    {
        stored = WriteValidTexture(cube, data, size);
        // Patches: pairs of (offset, value) over the valid form.
        for (size_t i = 4; i + 1 < size && !stored.empty(); i += 2)
            stored[data[i] % stored.size()] ^= data[i + 1];
    }
    else
        stored.assign(data, data + size);
    if (!fuzztexture::LayoutFitsTheFuzzer(stored))
        return 0;
    const RuntimeType* type = cube ? TypeOf<Cubemap>() : TypeOf<Texture2D>();
    Texture* texture =
        static_cast<Texture*>(Object::Produce(type, type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return 0;
    {
        MemoryCacheReader cache(stored);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, stored.size());
        texture->TransferFastBinaryRead(read);
    }
    if ((options & 0x80) != 0)
    {
        WriteBytesToFile(data, size, streamPath.c_str());
        texture->GetStreamData().path = streamPath.c_str();
    }
    else
        texture->GetStreamData().path.clear();
    texture->PostRead();
    texture->AwakeFromLoad(kDidLoadFromDisk);
    texture->AsyncUploadFromStreamData();
    DrawWith(texture->GetTextureID());
    texture->UploadToGfxDevice();
    DrawWith(texture->GetTextureID());
    // Whatever the data holds, the device's use of the layer stays valid.
    if (MTLValidation::Count() != 0)
    {
        std::fprintf(stderr, "%s\n", MTLValidation::Describe().c_str());
        __builtin_trap();
    }
    texture->UnloadFromGfxDevice(true);
    DestroyObjectHighLevel(texture);
    if ((options & 0x80) != 0)
        GetAsyncUploadManager().CloseFile(streamPath.c_str());
    return 0;
}
