// Fuzzes serialized files: the input is opened as a file from memory, then every object of a creatable
// class is produced unpublished and read with the fast or tolerant pass, as the persistent manager reads
// it. The first input byte chooses the options (built-in resources or not); the rest is the file.
// An empty corpus is seeded with fonts as every stored version wrote them (grid fonts of versions 1 to 3, the
// descent-less version 4, the built-in dynamic font of version 5), sprites of versions 1 and 2 and a
// localization asset.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Modules/Localization/LocalizationAsset.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Tests/StoredFontLayout.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Tests/StoredSpriteLayout.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Support/EngineBringUp.h"
#include "Tests/Support/ObjectFileWriter.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/build-player-data/BuiltinFontSource.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Objects are read the way the loading thread reads them, but never published or awakened: what is
// left of them is taken apart here, links first.
void Discard(Object* object)
{
    if (GameObject* gameObject = object_cast<GameObject>(object))
        gameObject->GetComponentContainerInternal().clear();
    if (Component* component = object_cast<Component>(object))
        component->SetGameObjectInternal(nullptr);
    DeleteObjectAndUnregister(object);
}

void WriteSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& file)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(0);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// One object of an older layout, with its own type tree, as file ID 1.
template <class Stored> std::vector<uint8_t> StoredObjectFile(Stored& stored, const char* className, int32_t classID)
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteStoredLayout(stored, className, tree, bytes);

    SerializedFileWriter file;
    SerializedFileWriter::Type type;
    type.classID = classID;
    type.tree = &tree;
    file.types.push_back(type);
    SerializedFileWriter::Object object;
    object.localIdentifier = 1;
    object.bytes.assign(bytes.begin(), bytes.end());
    file.objects.push_back(object);
    return file.Write();
}

void WriteSeeds(const std::string& folder)
{
    for (int version = 1; version <= 5; ++version)
        for (bool grid : {false, true})
        {
            if (grid && version > 3)
                continue;
            StoredFont stored;
            stored.version = version;
            stored.names = {core::string("Seed")};
            stored.kerning[{65, 86}] = -0.5f;
            stored.rects.resize(2);
            stored.rects[0].index = 65;
            stored.rects[1].index = 86;
            stored.gridFont = grid;
            stored.countX = grid ? 16 : 0;
            stored.countY = grid ? 8 : 0;
            stored.perCharacterKerning = {{33, 0.25f}};
            const std::string name = "font-v" + std::to_string(version) + (grid ? "-grid" : "") + ".assets";
            WriteSeed(folder, name.c_str(),
                      StoredObjectFile(stored, "Font", TypeOf<TextRendering::Font>()->GetPersistentTypeID()));
        }

    // Sprites whose render data older builds wrote: version 1 (vertices and indices) and 2 (a separate skin).
    for (int version : {1, 2})
    {
        storedsprite::StoredSprite stored;
        stored.rd.version = version;
        stored.rd.MakeTriangle();
        const std::string name = "sprite-v" + std::to_string(version) + ".assets";
        WriteSeed(folder, name.c_str(), StoredObjectFile(stored, "Sprite", TypeOf<Sprite>()->GetPersistentTypeID()));
    }

    std::string error;
    std::vector<std::pair<int64_t, Object*>> objects = MakeBuiltinFont(kBuiltinFontDataPath, error);
    LocalizationAsset* localization = CreateObjectFromCode<LocalizationAsset>();
    localization->AddString(core::string("greeting"), core::string("Hello"));
    localization->AddString(core::string("farewell"), core::string("\xc3\x80 bient\xc3\xb4t"));
    objects.emplace_back(20, localization);
    WriteSeed(folder, "font-builtin-and-localization.assets", ObjectFileWriter(objects).Write());
    for (const auto& entry : objects)
        DestroyObjectHighLevel(entry.second);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    const std::string corpus = fuzzcorpus::Folder(*argc, *argv);
    if (!corpus.empty() && fuzzcorpus::IsEmptyFolder(corpus))
        WriteSeeds(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t options = (data[0] & 1) != 0 ? static_cast<uint32_t>(TransferBuiltinResources) : 0u;
    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->OpenFromMemory(data + 1, size - 1, "fuzz.assets", options) == SerializedFile::kOpenSucceeded)
    {
        dynamic_array<int64_t> objects(kMemTempAlloc);
        file->CollectCreatableObjects(objects);
        InstanceID nextID = 2;
        for (size_t i = 0; i < objects.size() && i < 64; ++i)
        {
            const RuntimeType* type = file->GetObjectType(objects[i]);
            Object* object = Object::Produce(type, type, nextID, kMemBaseObject, kCreateObjectFromNonMainThread);
            nextID += 2;
            if (object == nullptr)
                continue;
            TypeTree* tree = nullptr;
            bool tolerant = false;
            file->ReadObjectData(objects[i], 1, true, tree, tolerant, *object);
            Discard(object);
        }
    }
    file->Release();
    return 0;
}
