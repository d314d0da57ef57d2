// Fuzzes shader variant collections the way a player takes them: the input is opened as a serialized file from
// memory; every collection in it is produced and read by the file (the tolerant pass when its stored tree
// differs from the running one, else the fast pass), written and read again through the fast pass, then
// awoken (keyword sets built in each shader's keyword space) and warmed up, once without and once with force,
// on Mesa's headless OpenGL ES device; then destroyed. Shader references that name an object resolve to the
// built-in shaders of content/player/shaders (by local identifier, modulo their count), as the built-in
// resources would give them.
//
// Input: byte 0 holds the options (bit 0 the file's built-in resources flag); the rest is the file. With an
// empty corpus folder the target seeds it with collections over the built-in shaders: variants of every pass
// type with and without keywords, unknown keywords, pass types outside the range and a repeated shader.

#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzSerializedInput.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
GfxDeviceGLES* s_Device = nullptr;
std::vector<Shader*> s_Shaders;
const size_t kMaxCollections = 8;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

InstanceID BuiltinShaderID(const LocalSerializedObjectIdentifier& identifier, TransferInstructionFlags)
{
    if (identifier.localIdentifierInFile == 0 || s_Shaders.empty())
        return kInstanceIDNone;
    const uint64_t index = uint64_t(identifier.localIdentifierInFile) % s_Shaders.size();
    return s_Shaders[size_t(index)]->GetInstanceID();
}

void NoLocalIdentifier(InstanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = 0;
}

const PersistentReferenceConversion kLoadConversion = {&NoLocalIdentifier, &BuiltinShaderID, nullptr};

void LoadCollections(SerializedFile& file, std::vector<ShaderVariantCollection*>& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    const PersistentReferenceConversion* previous = GetPersistentReferenceConversion();
    SetPersistentReferenceConversion(&kLoadConversion);
    for (size_t i = 0; i < objects.size() && loaded.size() < kMaxCollections; ++i)
    {
        const RuntimeType* type = file.GetObjectType(objects[i]);
        if (type != TypeOf<ShaderVariantCollection>())
            continue;
        Object* object = fuzzserialized::ReadObject(file, objects[i], kInstanceIDNone, kCreateObjectDefault);
        if (object == nullptr)
            continue;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*object, bytes, kNoTransferInstructionFlags);
        ReadObjectFromVector(*object, bytes, kNoTransferInstructionFlags);
        loaded.push_back(static_cast<ShaderVariantCollection*>(object));
    }
    SetPersistentReferenceConversion(previous);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The shaders stand in the built-in resources; the collection refers to them there by their index.
bool WriteSeed(const std::string& path, ShaderVariantCollection& collection)
{
    std::vector<std::pair<int64_t, ::Object*>> shaders;
    for (size_t i = 0; i < s_Shaders.size(); ++i)
        shaders.emplace_back(int64_t(i == 0 ? s_Shaders.size() : i), s_Shaders[i]);
    const ObjectFileWriter writer({{1, &collection}}, {ObjectFileReference{"zorva default resources", shaders}});
    return WriteFile(path, writer.Write());
}

void WriteSeeds(const std::string& folder)
{
    bool ok = true;
    ShaderVariantCollection* every = CreateObjectFromCode<ShaderVariantCollection>();
    for (Shader* shader : s_Shaders)
        for (int32_t type = -1; type <= kShaderPassTypeCount; ++type)
            every->AddVariant(*shader, type % 2 == 0 ? "" : "INSTANCING_ON FOG_LINEAR FUZZ_UNKNOWN", type);
    ok = ok && WriteSeed(folder + "/every-pass-type", *every);
    DeleteObjectAndUnregister(every);
    ShaderVariantCollection* one = CreateObjectFromCode<ShaderVariantCollection>();
    if (!s_Shaders.empty())
    {
        one->AddVariant(*s_Shaders[0], "", kPassAlways);
        one->AddVariant(*s_Shaders[0], "   ", kPassForwardBase);
    }
    ok = ok && WriteSeed(folder + "/one-shader", *one);
    DeleteObjectAndUnregister(one);
    if (!ok)
    {
        std::fprintf(stderr, "fuzz_ShaderVariantCollection: the seeds could not be written\n");
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    s_Device = fuzzdevice::StartGLESDevice();
    if (s_Device == nullptr)
        std::abort();
    ResolveStaticMeshVertexFormats();
    CreateGlobalPassContext();
    s_Shaders = fuzzshaders::LoadStoredBuiltinShaders();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<ShaderVariantCollection*> loaded;
    fuzzserialized::OpenAndLoad(data, size, [&](SerializedFile& file) { LoadCollections(file, loaded); });
    for (ShaderVariantCollection* collection : loaded)
    {
        collection->AwakeFromLoad(kDidLoadFromDisk);
        collection->WarmUp(false);
        collection->WarmUp(true);
        DeleteObjectAndUnregister(collection);
    }
    return 0;
}
