// Fuzzes shader assets the whole way a player takes them: the stored bytes of one shader object are read by
// the fast or the tolerant reader, the shader is awoken (its programs chosen, compiled and linked on Mesa's
// headless OpenGL ES context), the first pass of its active sub-shader is applied with a keyword set taken
// from the input, a quad is drawn, the shader is written again (the refused copy) and destroyed.
//
// Input: byte 0 picks the reader (bit 0: tolerant) and the wanted keywords (bits 1 to 3); the rest is the
// object's bytes. With an empty corpus folder the target seeds it with the built-in shaders of
// content/player/shaders, stored as the data builder stores them.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Platform/iOS/EAGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>

namespace
{
namespace shaderfuzz
{
GfxDeviceGLES* s_Device = nullptr;
GfxBuffer* s_Vertices = nullptr;
GfxBuffer* s_Indices = nullptr;
VertexDeclaration* s_Declaration = nullptr;
TypeTree* s_Tree = nullptr;
const char* const kKeywords[3] = {"FUZZ_A", "FUZZ_B", "SHADOWS_DEPTH"};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

int32_t SelectInterface()
{
    return 3;
}

Shader* NewShader()
{
    return static_cast<Shader*>(
        Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void CreateQuad()
{
    const float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    GfxBufferDesc vertexDesc;
    vertexDesc.size = sizeof(positions);
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = 12;
    s_Vertices = s_Device->CreateBuffer(vertexDesc);
    s_Device->InitializeBuffer(s_Vertices, positions, 0);
    GfxBufferDesc indexDesc;
    indexDesc.size = sizeof(indices);
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    s_Indices = s_Device->CreateBuffer(indexDesc);
    s_Device->InitializeBuffer(s_Indices, indices, 0);
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[0] = ChannelInfo{0, 0, 0, 3};
    s_Declaration = s_Device->CreateVertexDeclaration(channels);
}

// The corpus folder libFuzzer was given: the first argument that is not a flag.
std::string CorpusFolder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            return argv[i];
    return std::string();
}

bool IsEmptyFolder(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool empty = true;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            empty = false;
    closedir(dir);
    return empty;
}

void WriteSeeds(const std::string& folder)
{
    std::vector<BuiltinShaderSource> shaders;
    std::string error;
    if (!MakeBuiltinShaders(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders", shaders, error))
        return;
    int number = 0;
    for (const BuiltinShaderSource& entry : shaders)
    {
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToArray(*entry.built.shader, written);
        const std::vector<uint8_t> bytes = SpliceShaderBlobSection(
            *entry.built.shader, std::vector<uint8_t>(written.begin(), written.end()), entry.built.blobs);
        for (uint8_t options : {uint8_t(0), uint8_t(3)})
        {
            std::ofstream out(folder + "/seed-" + std::to_string(number++), std::ios::binary);
            out.put(char(options));
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    DestroyBuiltinShaders(shaders);
}

void Draw(ShaderPass& pass, const ShaderPropertySheet* material)
{
    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = s_Device->GetBackBufferColorSurface();
    setup.colorCount = 1;
    setup.depth = s_Device->GetBackBufferDepthSurface();
    setup.cubemapFace = -1;
    setup.flags = 0x10;
    s_Device->SetRenderTargets(setup);
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    ShaderPass::ApplyPass(pass, 0, material, GetGlobalPassContext(), nullptr, nullptr);
    GfxBuffer* streams[1] = {s_Vertices};
    const uint32_t strides[1] = {12};
    const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
    s_Device->DrawBuffers(s_Indices, 2, streams, strides, 1, &range, 1, s_Declaration);
}
} // namespace shaderfuzz
} // namespace

using namespace shaderfuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    ios::EAGLContext* context = ios::EAGLContext::Create(3);
    if (context == nullptr || !ios::EAGLContext::setCurrentContext(context))
        std::abort();
    ZorvaSetEAGLContext(context);
    ZorvaSetMainScreenSize(16, 16);
    SetGfxDeviceShellCallbacks({&SelectInterface, nullptr});
    s_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
    if (s_Device == nullptr)
        std::abort();
    SetRealGfxDevice(s_Device);
    SetGfxDevice(s_Device);
    CreateGlobalPassContext();
    CreateQuad();
    s_Device->BeginFrame();
    // The stored layout the tolerant reader walks: the running class's own.
    Shader* layout = NewShader();
    s_Tree = new TypeTree(kMemTempAlloc);
    TypeTreeBuilder builder(*s_Tree, 0);
    builder.BeginTransfer("Base", "Shader", nullptr, kNoTransferFlags);
    layout->TransferTypeTree(builder);
    builder.EndTransfer();
    DeleteObjectAndUnregister(layout);
    const std::string corpus = CorpusFolder(*argc, *argv);
    if (!corpus.empty() && IsEmptyFolder(corpus))
        WriteSeeds(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    Shader* shader = NewShader();
    MemoryCacheReader cache(bytes);
    if ((options & 1) != 0)
        ReadObjectWithTypeTree(*shader, cache, 0, bytes.size(), s_Tree->Root(), kNoTransferInstructionFlags);
    else
        ReadObjectFast(*shader, cache, 0, bytes.size());
    shader->PostRead();
    shader->AwakeFromLoad(kDidLoadFromDisk);

    ShaderKeywordSet& wanted = GetGlobalPassContext().m_Keywords;
    wanted.Reset();
    for (int k = 0; k < 3; ++k)
        if ((options & (2 << k)) != 0)
            wanted.Enable(shader->GetKeywordMaps().LookupIndex(kKeywords[k]));
    if (ShaderImpl* impl = shader->GetShaderImpl())
        if (impl->GetSubShaderCount() > 0 && impl->GetActiveSubShader().GetPassCount() > 0)
        {
            ShaderPropertySheet* material = shader->CreateDefaultPropertiesCopy(kMemTempAlloc);
            Draw(*impl->GetActiveSubShader().GetPass(0), material);
            material->Release();
        }
    Shader::HandleShaderErrors();
    // A copy of a parsed shader is refused: its written form is an empty one, read again as such.
    dynamic_array<uint8_t> copy(kMemTempAlloc);
    WriteObjectToArray(*shader, copy);
    Shader* again = NewShader();
    MemoryCacheReader copyCache(copy);
    if (ReadObjectFast(*again, copyCache, 0, copy.size()) != copy.size())
        __builtin_trap();
    again->PostRead();
    again->AwakeFromLoad(kDidLoadFromDisk);
    if (again->GetShaderImpl() != nullptr && again->IsSupported())
        __builtin_trap();
    DeleteObjectAndUnregister(again);
    DeleteObjectAndUnregister(shader);
    wanted.Reset();
    return 0;
}
