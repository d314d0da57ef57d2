// Fuzzes material assets the way the player takes them: the stored bytes of one material are read by the
// fast or the tolerant reader, the material is awoken (its keywords applied, its sheet built from its shader,
// one of the built-in shaders of content/player/shaders loaded on Mesa's headless OpenGL ES context), every
// pass is applied and a quad drawn, a few of the script-side changes are made (a keyword, a colour, an
// instance for a renderer, a copy of its properties), the material is written, read again and written again
// (the second form must equal the first), and everything is destroyed.
//
// Input: byte 0 picks the reader (bit 0: tolerant), the shader (bits 1 to 3: 0 keeps the stored reference,
// n the n-th built-in shader) and the changes (bits 4 to 7); the rest is the material's bytes, whose object
// references are instance IDs. With an empty corpus folder the target seeds it with materials of each
// built-in shader.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Support/UnitQuadGLES.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace materialfuzz
{
GfxDeviceGLES* s_Device = nullptr;
GfxBuffer* s_Vertices = nullptr;
GfxBuffer* s_Indices = nullptr;
VertexDeclaration* s_Declaration = nullptr;
TypeTree* s_Tree = nullptr;
std::vector<Shader*> s_Shaders;
Texture2D* s_Texture = nullptr;
// Stands for the renderer that asks for its own instance.
CGProgram* s_Renderer = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

Material* ProduceMaterial()
{
    return static_cast<Material*>(
        Object::Produce(TypeOf<Material>(), TypeOf<Material>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void CreateQuad()
{
    GfxBuffer* positions = nullptr;
    VertexDeclaration* positionsOnly = nullptr;
    CreateUnitQuadGLES(*s_Device, positions, s_Indices, positionsOnly);
    s_Device->DeleteBuffer(positions);
    // A white colour after each position, for the shaders that read one.
    CreateWhiteColoredQuadGLES(*s_Device, s_Vertices, s_Declaration);
}

void WriteSeeds(const std::string& folder)
{
    int number = 0;
    for (Shader* shader : s_Shaders)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetName("Seed");
        material->SetColor(GetPropertyID("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        material->SetTexture(GetPropertyID("_MainTex"), s_Texture);
        material->EnableKeyword("FUZZ_A");
        material->SetTag("RenderType", "Opaque");
        material->SetCustomRenderQueue(3000);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToArray(*material, bytes);
        DeleteObjectAndUnregister(material);
        for (uint8_t options : {uint8_t(0), uint8_t(1), uint8_t(0xF0)})
        {
            std::ofstream out(folder + "/seed-" + std::to_string(number++), std::ios::binary);
            out.put(char(options));
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
}

void Draw(Material& material)
{
    Shader* shader = material.GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || impl->GetSubShaderCount() == 0)
        return;
    const int32_t passes = std::min(material.GetPassCount(), 4);
    for (int32_t pass = 0; pass < passes; ++pass)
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
        if (material.SetPass(pass, GetGlobalPassContext(), impl->GetActiveSubShaderIndex()) < 0)
            continue;
        GfxBuffer* streams[1] = {s_Vertices};
        const uint32_t strides[1] = {16};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        s_Device->DrawBuffers(s_Indices, 2, streams, strides, 1, &range, 1, s_Declaration);
    }
}

dynamic_array<uint8_t> Written(Material& material)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(material, bytes);
    return bytes;
}
} // namespace materialfuzz
} // namespace

using namespace materialfuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    s_Device = fuzzdevice::StartGLESDevice();
    if (s_Device == nullptr)
        std::abort();
    CreateGlobalPassContext();
    CreateQuad();
    s_Device->BeginFrame();
    s_Shaders = fuzzshaders::LoadStoredBuiltinShaders();
    s_Texture = CreateObjectFromCode<Texture2D>();
    s_Texture->InitTexture(4, 4, 4, 0);
    s_Renderer = CreateObjectFromCode<CGProgram>();
    // The stored layout the tolerant reader walks: the running class's own.
    Material* layout = Material::NewMaterialObject();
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
    Material* material = ProduceMaterial();
    MemoryCacheReader cache(bytes);
    if ((options & 1) != 0)
        ReadObjectWithTypeTree(*material, cache, 0, bytes.size(), s_Tree->Root(), kNoTransferInstructionFlags);
    else
        ReadObjectFast(*material, cache, 0, bytes.size());
    const size_t shaderChoice = (options >> 1) & 7;
    if (shaderChoice != 0 && shaderChoice <= s_Shaders.size())
        material->SetShader(s_Shaders[shaderChoice - 1]);
    material->PostRead();
    material->AwakeFromLoad(kDidLoadFromDisk);
    Draw(*material);

    if ((options & 0x10) != 0)
    {
        material->EnableKeyword("FUZZ_B");
        material->SetColor(GetPropertyID("_Color"), ColorRGBAf(1, 0, 0, 1));
        material->SetFloat(GetPropertyID("_Cull"), 0.0f);
        Draw(*material);
    }
    if ((options & 0x20) != 0)
    {
        SharedMaterialData* held = material->AcquireSharedMaterialData();
        Material* instance = Material::GetInstantiatedMaterial(material, *s_Renderer, true);
        instance->SetTexture(GetPropertyID("_MainTex"), s_Texture);
        Draw(*instance);
        DeleteObjectAndUnregister(instance);
        held->Release();
    }
    if ((options & 0x40) != 0)
    {
        Material* copy = Material::CreateMaterial(s_Shaders[0], 0);
        copy->CopyPropertiesFromMaterial(*material);
        Draw(*copy);
        DeleteObjectAndUnregister(copy);
    }
    // Written, read and written again: the second form equals the first.
    dynamic_array<uint8_t> first = Written(*material);
    Material* again = ProduceMaterial();
    MemoryCacheReader againCache(first);
    if (ReadObjectFast(*again, againCache, 0, first.size()) != first.size())
        __builtin_trap();
    again->PostRead();
    again->AwakeFromLoad(kDidLoadFromDisk);
    const dynamic_array<uint8_t> second = Written(*again);
    if (second.size() != first.size() || std::memcmp(second.data(), first.data(), first.size()) != 0)
        __builtin_trap();
    if ((options & 0x80) != 0)
        Material::ClearPropertiesOfAllMaterials();
    DeleteObjectAndUnregister(again);
    DeleteObjectAndUnregister(material);
    Shader::HandleShaderErrors();
    return 0;
}
