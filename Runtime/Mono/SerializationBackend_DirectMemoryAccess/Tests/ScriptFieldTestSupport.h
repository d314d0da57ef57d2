#pragma once
// Script classes ("ScriptFieldTests.dll", namespace "Tests") whose fields exercise the script-field passes,
// a fixture that opens them with the core module under a script assembly manager, and helpers that run
// one pass over a script object in memory.

#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/ValueTypes.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FieldTests
{
constexpr const char* kImage = "ScriptFieldTests.dll";

struct Inner
{
    TARVIK_STRUCT(Inner)
    int32_t a;
    float b;
};

class Leaf : public Tarvik::Object
{
    TARVIK_CLASS(Leaf, Tarvik::Object)
public:
    int32_t value = 0;
};

class Rules : public Tarvik::Object
{
    TARVIK_CLASS(Rules, Tarvik::Object)
public:
    int32_t publicInt = 0;
    int32_t privatePlain = 0;
    int32_t privateSerializeField = 0;
    Leaf* privateReference = nullptr;
    static int32_t s_Static;
    int32_t readOnly = 0;
    int32_t notSerialized = 0;
    Tarvik::MulticastDelegate* callback = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* table = nullptr;
    int32_t dotted = 0;
    Rules* self = nullptr;
    Leaf* leaf = nullptr;
};

class PrivateRules : public Tarvik::Object
{
    TARVIK_CLASS(PrivateRules, Tarvik::Object)
public:
    int32_t hidden = 0;
};

class CycleB;
class CycleA : public Tarvik::Object
{
    TARVIK_CLASS(CycleA, Tarvik::Object)
public:
    CycleB* b = nullptr;
    int32_t n = 0;
    Inner s{};
};
class CycleB : public Tarvik::Object
{
    TARVIK_CLASS(CycleB, Tarvik::Object)
public:
    CycleA* a = nullptr;
};

class ByteThenInt : public Tarvik::Object
{
    TARVIK_CLASS(ByteThenInt, Tarvik::Object)
public:
    uint8_t b = 0;
    int32_t i = 0;
};
class Shorts : public Tarvik::Object
{
    TARVIK_CLASS(Shorts, Tarvik::Object)
public:
    Tarvik::Array<int16_t>* values = nullptr;
};
class Bools : public Tarvik::Object
{
    TARVIK_CLASS(Bools, Tarvik::Object)
public:
    Tarvik::Array<bool>* values = nullptr;
};
class Text : public Tarvik::Object
{
    TARVIK_CLASS(Text, Tarvik::Object)
public:
    Tarvik::String* text = nullptr;
};

// A fixed-size buffer of four ints, as a compiler lays it out: one registered element field, then room.
struct Buffer4
{
    TARVIK_STRUCT(Buffer4)
    int32_t FixedElementField;
    int32_t rest[3];
};
struct BufferHolder
{
    TARVIK_STRUCT(BufferHolder)
    Buffer4 buffer;
};
class WithBuffer : public Tarvik::Object
{
    TARVIK_CLASS(WithBuffer, Tarvik::Object)
public:
    BufferHolder holder{};
};

// The serialization callbacks count their calls.
class Callbacks : public Tarvik::Object, public ZorvaEngine::ISerializationCallbackReceiver
{
    TARVIK_CLASS(Callbacks, Tarvik::Object)
public:
    int32_t value = 0;
    static int s_Before;
    static int s_After;
    void OnBeforeSerialize() override { ++s_Before; }
    void OnAfterDeserialize() override { ++s_After; }
};

// Every kind of field the player's scripts use.
class Everything : public Tarvik::Object
{
    TARVIK_CLASS(Everything, Tarvik::Object)
public:
    float speed = 0;
    Tarvik::String* title = nullptr;
    Tarvik::List<int32_t>* numbers = nullptr;
    Inner inner{};
    ZorvaEngine::Vector3 position{};
    ZorvaEngine::Color32 tint{};
    ZorvaEngine::Matrix4x4 matrix{};
    bool flag = false;
    int64_t big = 0;
    double precise = 0;
    Tarvik::Array<Leaf*>* leaves = nullptr;
    Leaf* single = nullptr;
};

class Vector3Holder : public Tarvik::Object
{
    TARVIK_CLASS(Vector3Holder, Tarvik::Object)
public:
    ZorvaEngine::Vector3 v{};
};
class Vector4Holder : public Tarvik::Object
{
    TARVIK_CLASS(Vector4Holder, Tarvik::Object)
public:
    ZorvaEngine::Vector4 v{};
};
class Vector2Holder : public Tarvik::Object
{
    TARVIK_CLASS(Vector2Holder, Tarvik::Object)
public:
    ZorvaEngine::Vector2 v{};
};
class FlagHolder : public Tarvik::Object
{
    TARVIK_CLASS(FlagHolder, Tarvik::Object)
public:
    bool flag = false;
};
class FlagAsInt : public Tarvik::Object
{
    TARVIK_CLASS(FlagAsInt, Tarvik::Object)
public:
    int32_t flag = 0;
};
class ListHolder : public Tarvik::Object
{
    TARVIK_CLASS(ListHolder, Tarvik::Object)
public:
    Tarvik::List<int32_t>* list = nullptr;
};
class EngineReference : public Tarvik::Object
{
    TARVIK_CLASS(EngineReference, Tarvik::Object)
public:
    ZorvaEngine::Object* target = nullptr;
};
class Empty : public Tarvik::Object
{
    TARVIK_CLASS(Empty, Tarvik::Object)
};

// Serialized by reference; fields of type System.Object are not serialized at all, so owners name a base.
class Thing : public Tarvik::Object
{
    TARVIK_CLASS(Thing, Tarvik::Object)
};
class Shared : public Thing
{
    TARVIK_CLASS(Shared, Thing)
public:
    int32_t value = 0;
    // Typed by the base: a plain class's field of its own class is never serialized.
    Thing* self = nullptr;
    class Inner final : public Tarvik::Object
    {
        TARVIK_CLASS(Inner, Tarvik::Object)
    };
};
class Other : public Thing
{
    TARVIK_CLASS(Other, Thing)
public:
    int32_t value = 0;
};
class Owner : public Tarvik::Object
{
    TARVIK_CLASS(Owner, Tarvik::Object)
public:
    Thing* first = nullptr;
    Thing* second = nullptr;
    Thing* third = nullptr;
};
class SharedOwner : public Tarvik::Object
{
    TARVIK_CLASS(SharedOwner, Tarvik::Object)
public:
    Shared* first = nullptr;
    Shared* second = nullptr;
    Shared* third = nullptr;
};
class ManyOwner : public Tarvik::Object
{
    TARVIK_CLASS(ManyOwner, Tarvik::Object)
public:
    Tarvik::Array<Shared*>* items = nullptr;
};
// Script objects with a native record, as the core module's curve, gradient and rect-offset types keep
// one: the record's address is the first field. The records live until the fixture tears down.
#define FIELD_TESTS_NATIVE_PEER(Name, Native)                                                                       \
    class Name final : public Tarvik::Object                                                                           \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Tarvik::Object)                                                                             \
    public:                                                                                                            \
        Name();                                                                                                        \
        Native* Record() const { return static_cast<Native*>(m_Ptr); }                                                 \
        void* m_Ptr = nullptr;                                                                                         \
    };
FIELD_TESTS_NATIVE_PEER(CurvePeer, AnimationCurve)
FIELD_TESTS_NATIVE_PEER(GradientPeer, Gradient)
FIELD_TESTS_NATIVE_PEER(RectOffsetPeer, RectOffset)
#undef FIELD_TESTS_NATIVE_PEER
class Converted : public Tarvik::Object
{
    TARVIK_CLASS(Converted, Tarvik::Object)
public:
    CurvePeer* curve = nullptr;
    GradientPeer* gradient = nullptr;
    RectOffsetPeer* offset = nullptr;
    Tarvik::Array<RectOffsetPeer*>* offsets = nullptr;
};
// Frees every record made so far.
void FreeNativePeers();
} // namespace FieldTests

class ScriptFieldTest : public EngineTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    MonoManager* m_Manager = nullptr;
    LogCapture* m_Log = nullptr;
};

namespace fieldtest
{
template <class T> ScriptingObjectPtr Script(T* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(static_cast<Tarvik::Object*>(object));
}
template <class T> ScriptingClassPtr K()
{
    return reinterpret_cast<ScriptingClassPtr>(T::StaticClass());
}
template <class T> T* New()
{
    return Tarvik::New<T>();
}

std::vector<uint8_t> Write(ScriptingObjectPtr object, TransferInstructionFlags flags = kNoTransferInstructionFlags);
// False when the reader failed.
bool Read(ScriptingObjectPtr object, const std::vector<uint8_t>& bytes,
          TransferInstructionFlags flags = kNoTransferInstructionFlags);
// The object's description under a root "Base".
void Describe(ScriptingObjectPtr object, TypeTree& tree);
// Reads bytes described by tree into object; false when the reader failed.
bool SafeRead(ScriptingObjectPtr object, const TypeTree& tree, const std::vector<uint8_t>& bytes,
              TransferInstructionFlags flags = kNoTransferInstructionFlags);
// Field names of the commands of a class's fast-write list, in order (callbacks as "<callback>").
std::vector<std::string> CommandNames(ScriptingClassPtr klass);
} // namespace fieldtest
