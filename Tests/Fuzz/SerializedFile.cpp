// Fuzzes serialized files: the input is opened as a file from memory, then every object of a creatable
// class is produced unpublished and read with the fast or tolerant pass, as the persistent manager reads
// it. The first input byte chooses the options (built-in resources or not); the rest is the file.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Tests/Support/EngineBringUp.h"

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
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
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
