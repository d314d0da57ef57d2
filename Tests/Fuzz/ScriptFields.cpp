// Fuzzes the stored bytes of a script component's fields: the input is read into a fresh script object
// of a class with every kind of field (built-in values, strings, arrays and lists, nested objects, engine
// object references and fields serialized by reference with their registry), by the fast pass or, through
// the class's own description, by the tolerant pass; the object is then remapped and written back, as a
// loaded component is when the player saves or copies it. The first input byte chooses the pass and the
// transfer flags.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/ValueTypes.h"
#include "Tests/Support/ScriptFieldsBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Array.h"
#include "Tarvik/GC.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace FuzzScripts
{
constexpr const char* kImage = "ScriptFieldFuzz.dll";

struct Pair
{
    TARVIK_STRUCT(Pair)
    int32_t count;
    float scale;
};

class Node : public Tarvik::Object
{
    TARVIK_CLASS(Node, Tarvik::Object)
public:
    int32_t value = 0;
    Tarvik::String* name = nullptr;
    Node* next = nullptr;
    Tarvik::Array<Pair>* pairs = nullptr;
};

class Component : public Tarvik::Object
{
    TARVIK_CLASS(Component, Tarvik::Object)
public:
    float speed = 0;
    uint8_t small = 0;
    int64_t big = 0;
    Tarvik::String* label = nullptr;
    Tarvik::List<int32_t>* steps = nullptr;
    Tarvik::Array<Tarvik::String*>* names = nullptr;
    Tarvik::Array<bool>* flags = nullptr;
    Pair pair{};
    ZorvaEngine::Vector3 position{};
    ZorvaEngine::Matrix4x4 matrix{};
    Tarvik::Array<ZorvaEngine::Bounds>* boxes = nullptr;
    Node* node = nullptr;
    Tarvik::List<Node*>* nodes = nullptr;
    ZorvaEngine::Object* target = nullptr;
    Tarvik::Array<ZorvaEngine::Object*>* targets = nullptr;
    Node* first = nullptr;
    Node* second = nullptr;
    Tarvik::Array<Node*>* shared = nullptr;
};
} // namespace FuzzScripts

using namespace FuzzScripts;
using Tarvik::TypeAttributes::Serializable;
using ZorvaEngine::SerializeReference;

TARVIK_REGISTER(Pair, kImage, "Fuzz", "Pair")
{
    r.Flags(Serializable);
    r.Field("count", &Pair::count);
    r.Field("scale", &Pair::scale);
}
TARVIK_REGISTER(Node, kImage, "Fuzz", "Node")
{
    r.Flags(Serializable);
    r.Field("value", &Node::value);
    r.Field("name", &Node::name);
    r.Field("next", &Node::next).Attribute<SerializeReference>();
    r.Field("pairs", &Node::pairs);
}
TARVIK_REGISTER(Component, kImage, "Fuzz", "Component")
{
    r.Field("speed", &Component::speed);
    r.Field("small", &Component::small);
    r.Field("big", &Component::big);
    r.Field("label", &Component::label);
    r.Field("steps", &Component::steps);
    r.Field("names", &Component::names);
    r.Field("flags", &Component::flags);
    r.Field("pair", &Component::pair);
    r.Field("position", &Component::position);
    r.Field("matrix", &Component::matrix);
    r.Field("boxes", &Component::boxes);
    r.Field("node", &Component::node);
    r.Field("nodes", &Component::nodes);
    r.Field("target", &Component::target);
    r.Field("targets", &Component::targets);
    r.Field("first", &Component::first).Attribute<SerializeReference>();
    r.Field("second", &Component::second).Attribute<SerializeReference>();
    r.Field("shared", &Component::shared).Attribute<SerializeReference>();
}

namespace
{
ScriptingClassPtr s_Class = nullptr;
TypeTree* s_Tree = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

class KeepIDs : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID instanceID, TransferMetaFlags) override { return instanceID; }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpScriptFields("Script Field Fuzz Domain", kImage);
    SetConsoleLogCallback(&Quiet);
    RegisterBasicConversions();

    s_Class = reinterpret_cast<ScriptingClassPtr>(Component::StaticClass());
    s_Tree = new TypeTree();
    TypeTreeBuilder builder(*s_Tree, kNoTransferInstructionFlags);
    builder.BeginTransfer("Base", "Component", nullptr, kNoTransferFlags);
    TransferScriptingObject(builder, reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<Component>()), s_Class);
    builder.EndTransfer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    TransferInstructionFlags flags = kNoTransferInstructionFlags;
    if ((options & 2) != 0)
        flags |= TransferNoSerializationCallbacks;
    if ((options & 4) != 0)
        flags |= TransferThreadedLoad;
    if ((options & 8) != 0)
        flags |= TransferSwapBytes;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    MemoryCacheReader cache(bytes);
    ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<Component>());
    if ((options & 1) == 0)
    {
        FastBinaryRead read(flags & ~static_cast<TransferInstructionFlags>(TransferSwapBytes));
        read.GetCachedReader().InitRead(cache, 0, bytes.size());
        TransferScriptingObject(read, object, s_Class);
        read.GetCachedReader().End();
    }
    else
    {
        SafeBinaryRead read(flags);
        read.InitSafeRead(cache, 0, bytes.size(), s_Tree->Root());
        if (read.BeginTransfer("Base", "Component", nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
        {
            TransferScriptingObject(read, object, s_Class);
            read.EndTransfer();
        }
        read.GetCachedReader().End();
    }

    KeepIDs keep;
    ReferenceRemapTransfer remap(kNoTransferInstructionFlags, keep, true);
    TransferScriptingObject(remap, object, s_Class);

    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter out(written);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(out);
    TransferScriptingObject(write, object, s_Class);
    write.GetCachedWriter().FinishWriting();
    TriggerEndOfFrameCallbacks();
    return 0;
}
