/*
 * Makes the test script classes known to the scripting runtime, sets up the engine around each
 * test and runs single serialization passes in memory. The registrations give each class its
 * script-side name, flags, attributes and fields; SetUp then opens the assemblies under a fresh
 * manager, and the helpers take an object's class from the object itself and hand both to
 * TransferScriptingObject. Native records behind the peer classes are owned by lists in this file
 * and freed in TearDown, so no peer may be used after that.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Registration.h"

#include <memory>

using namespace FieldTests;
using Tarvik::FieldAttributes::InitOnly;
using Tarvik::FieldAttributes::NotSerialized;
using Tarvik::FieldAttributes::Private;
using Tarvik::FieldAttributes::Public;
using Tarvik::TypeAttributes::Serializable;
using ZorvaEngine::SerializeField;
using ZorvaEngine::SerializeReference;

int32_t Rules::s_Static = 0;
// These counters are static and so outlive a test; SetUp sets them back to 0.
int Callbacks::s_Before = 0;
int Callbacks::s_After = 0;

TARVIK_REGISTER(Inner, kImage, "Tests", "Inner")
{
    r.Flags(Serializable);
    r.Field("a", &Inner::a);
    r.Field("b", &Inner::b);
}
TARVIK_REGISTER(Leaf, kImage, "Tests", "Leaf")
{
    r.Flags(Serializable);
    r.Field("value", &Leaf::value);
}
// Each field stands for one case of the rule that decides what is serialized. Access is set by the
// flags given here, because the C++ members are all public.
TARVIK_REGISTER(Rules, kImage, "Tests", "Rules")
{
    r.Flags(Serializable);
    r.Field("publicInt", &Rules::publicInt);
    r.Field("privatePlain", &Rules::privatePlain).Flags(Private);
    // Differs from privatePlain only by the attribute, so a different outcome for the two can come
    // from nothing else.
    r.Field("privateSerializeField", &Rules::privateSerializeField).Flags(Private).Attribute<SerializeField>();
    r.Field("privateReference", &Rules::privateReference).Flags(Private).Attribute<SerializeReference>();
    r.StaticField("s_Static", &Rules::s_Static);
    r.Field("readOnly", &Rules::readOnly).Flags(Public | InitOnly);
    r.Field("notSerialized", &Rules::notSerialized).Flags(Public | NotSerialized);
    r.Field("callback", &Rules::callback);
    r.Field("table", &Rules::table);
    // The script-side name is the string, not the C++ member name, and may hold characters that no
    // C++ identifier could.
    r.Field("<dotted>.k", &Rules::dotted);
    r.Field("self", &Rules::self);
    r.Field("leaf", &Rules::leaf);
}
TARVIK_REGISTER(PrivateRules, kImage, "Tests", "PrivateRules")
{
    r.Flags(Serializable);
    // The attribute sits on the class, so the private field below needs none of its own.
    r.Attribute<ZorvaEngine::SerializePrivateVariables>();
    r.Field("hidden", &PrivateRules::hidden).Flags(Private);
}
// Known to scripts as A, with a field of B, which in turn has a field of A. Following the declared
// types by value would never end without a limit. The fields n and s come after the cyclic one, so
// they show whether the rest of the class is still handled.
TARVIK_REGISTER(CycleA, kImage, "", "A")
{
    r.Flags(Serializable);
    r.Field("b", &CycleA::b);
    r.Field("n", &CycleA::n);
    r.Field("s", &CycleA::s);
}
TARVIK_REGISTER(CycleB, kImage, "", "B")
{
    r.Flags(Serializable);
    r.Field("a", &CycleB::a);
}
// A one-byte field before a four-byte one: if b starts on a 4-byte boundary, alignment leaves
// three unused bytes before i, so the pair is not one solid run of data in memory.
TARVIK_REGISTER(ByteThenInt, kImage, "Tests", "ByteThenInt")
{
    r.Field("b", &ByteThenInt::b);
    r.Field("i", &ByteThenInt::i);
}
TARVIK_REGISTER(Shorts, kImage, "Tests", "Shorts")
{
    r.Field("values", &Shorts::values);
}
TARVIK_REGISTER(Bools, kImage, "Tests", "Bools")
{
    r.Field("values", &Bools::values);
}
TARVIK_REGISTER(Text, kImage, "Tests", "Text")
{
    r.Field("text", &Text::text);
}
// Only the first element is registered. The count of four shows in the size of the struct alone:
// 16 bytes over 4 per element.
TARVIK_REGISTER(Buffer4, kImage, "Tests", "Buffer4")
{
    r.Field("FixedElementField", &Buffer4::FixedElementField);
}
TARVIK_REGISTER(BufferHolder, kImage, "Tests", "BufferHolder")
{
    r.Flags(Serializable);
    // The attribute is what tells this field apart from an ordinary nested struct with a single
    // int.
    r.Field("buffer", &BufferHolder::buffer).Attribute<Tarvik::FixedBufferAttribute>();
}
TARVIK_REGISTER(WithBuffer, kImage, "Tests", "WithBuffer")
{
    r.Field("holder", &WithBuffer::holder);
}
TARVIK_REGISTER(Callbacks, kImage, "Tests", "Callbacks")
{
    r.Flags(Serializable);
    // The interface and both methods are registered as well as overridden in C++, so that the
    // runtime knows of them by type and by name.
    r.Implements<ZorvaEngine::ISerializationCallbackReceiver>();
    r.Field("value", &Callbacks::value);
    r.Method("OnBeforeSerialize", &Callbacks::OnBeforeSerialize);
    r.Method("OnAfterDeserialize", &Callbacks::OnAfterDeserialize);
}
TARVIK_REGISTER(Everything, kImage, "Tests", "Everything")
{
    r.Field("speed", &Everything::speed);
    // The one private field here; it is serialized only because of its attribute.
    r.Field("title", &Everything::title).Flags(Private).Attribute<SerializeField>();
    r.Field("numbers", &Everything::numbers);
    r.Field("inner", &Everything::inner);
    r.Field("position", &Everything::position);
    r.Field("tint", &Everything::tint);
    r.Field("matrix", &Everything::matrix);
    r.Field("flag", &Everything::flag);
    r.Field("big", &Everything::big);
    r.Field("precise", &Everything::precise);
    r.Field("leaves", &Everything::leaves);
    r.Field("single", &Everything::single);
}
TARVIK_REGISTER(Vector3Holder, kImage, "Tests", "Vector3Holder")
{
    r.Field("v", &Vector3Holder::v);
}
TARVIK_REGISTER(Vector4Holder, kImage, "Tests", "Vector4Holder")
{
    r.Field("v", &Vector4Holder::v);
}
TARVIK_REGISTER(Vector2Holder, kImage, "Tests", "Vector2Holder")
{
    r.Field("v", &Vector2Holder::v);
}
TARVIK_REGISTER(FlagHolder, kImage, "Tests", "FlagHolder")
{
    r.Field("flag", &FlagHolder::flag);
}
TARVIK_REGISTER(FlagAsInt, kImage, "Tests", "FlagAsInt")
{
    r.Field("flag", &FlagAsInt::flag);
}
TARVIK_REGISTER(ListHolder, kImage, "Tests", "ListHolder")
{
    r.Field("list", &ListHolder::list);
}
TARVIK_REGISTER(EngineReference, kImage, "Tests", "EngineReference")
{
    r.Field("target", &EngineReference::target);
}
// Having no fields, it writes data in which any field of another class is absent.
TARVIK_REGISTER(Empty, kImage, "Tests", "Empty") {}
TARVIK_REGISTER(Thing, kImage, "Tests", "Thing")
{
    r.Flags(Serializable);
}
TARVIK_REGISTER(Shared, kImage, "Tests", "Shared")
{
    r.Flags(Serializable);
    r.Field("value", &Shared::value);
    // With this attribute the field is stored as an id into the registry of objects, which is what
    // lets an object point at itself.
    r.Field("self", &Shared::self).Attribute<SerializeReference>();
}
// No namespace is given: a nested class goes by that of its declaring class, here Shared.
TARVIK_REGISTER_NESTED(Shared::Inner, Shared, kImage, "Inner")
{
    r.Flags(Serializable);
}
TARVIK_REGISTER(Other, kImage, "Tests", "Other")
{
    r.Flags(Serializable);
    r.Field("value", &Other::value);
}
TARVIK_REGISTER(Owner, kImage, "Tests", "Owner")
{
    r.Field("first", &Owner::first).Attribute<SerializeReference>();
    r.Field("second", &Owner::second).Attribute<SerializeReference>();
    r.Field("third", &Owner::third).Attribute<SerializeReference>();
}
// Keeps the field names and order of Owner but declares the narrower type Shared, so data written
// from one can be read into the other to test a class mismatch.
TARVIK_REGISTER(SharedOwner, kImage, "Tests", "SharedOwner")
{
    r.Field("first", &SharedOwner::first).Attribute<SerializeReference>();
    r.Field("second", &SharedOwner::second).Attribute<SerializeReference>();
    r.Field("third", &SharedOwner::third).Attribute<SerializeReference>();
}
TARVIK_REGISTER(ManyOwner, kImage, "Tests", "ManyOwner")
{
    r.Field("items", &ManyOwner::items).Attribute<SerializeReference>();
}

namespace
{
// These lists own the native records, while the peers keep bare addresses in m_Ptr. Holding each
// record through a unique_ptr keeps its address fixed when the vector grows; records stored by
// value would move and leave earlier peers pointing at freed memory.
std::vector<std::unique_ptr<AnimationCurve>> s_Curves;
std::vector<std::unique_ptr<Gradient>> s_Gradients;
std::vector<std::unique_ptr<RectOffset>> s_Offsets;

// Makes a record, leaves it owned by the list and returns a borrowed address. It is void* because
// m_Ptr is declared that way for all peers; Record() casts it back.
template <class Native> void* MakeRecord(std::vector<std::unique_ptr<Native>>& records)
{
    records.push_back(std::make_unique<Native>());
    return records.back().get();
}
} // namespace

CurvePeer::CurvePeer() : m_Ptr(MakeRecord(s_Curves)) {}
GradientPeer::GradientPeer() : m_Ptr(MakeRecord(s_Gradients)) {}
RectOffsetPeer::RectOffsetPeer() : m_Ptr(MakeRecord(s_Offsets)) {}

// Every peer made so far holds a dangling m_Ptr after this call, so it belongs at the end of a
// test, once no pass can touch them.
void FieldTests::FreeNativePeers()
{
    s_Curves.clear();
    s_Gradients.clear();
    s_Offsets.clear();
}

// The core module's own classes of these rows come with the script API; these stand in for them here.
TARVIK_REGISTER(CurvePeer, "ZorvaEngine.CoreModule.dll", "ZorvaEngine", "AnimationCurve")
{
    // Registered under the engine's own module, namespace and class name, so that a lookup by
    // those names finds the peer.
    r.Field("m_Ptr", &CurvePeer::m_Ptr);
}
TARVIK_REGISTER(GradientPeer, "ZorvaEngine.CoreModule.dll", "ZorvaEngine", "Gradient")
{
    r.Field("m_Ptr", &GradientPeer::m_Ptr);
}
TARVIK_REGISTER(RectOffsetPeer, "ZorvaEngine.CoreModule.dll", "ZorvaEngine", "RectOffset")
{
    r.Field("m_Ptr", &RectOffsetPeer::m_Ptr);
}
TARVIK_REGISTER(Converted, kImage, "Tests", "Converted")
{
    r.Field("curve", &Converted::curve);
    r.Field("gradient", &Converted::gradient);
    r.Field("offset", &Converted::offset);
    r.Field("offsets", &Converted::offsets);
}

// ---- Fixture ----

void ScriptFieldTest::SetUpTestSuite()
{
    EngineTest::SetUpTestSuite();
    scriptingtest::StartScriptRuntime();
    // Several suites derive from this fixture and may run in one process, but the root domain is
    // not torn down here, so only the first suite creates it.
    if (GetScriptingDomain() == nullptr)
    {
        ScriptingDomainSettings settings;
        settings.name = "Script Field Tests Domain";
        ScriptingCreateRootDomain(settings);
    }
}

void ScriptFieldTest::SetUp()
{
    EngineTest::SetUp();
    m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                          kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // The two lists run in parallel, one type for each name, and must keep the same length.
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back("ZorvaEngine.CoreModule.dll");
    names.push_back(kImage);
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(0);
    m_Manager->SetAssemblyList(names, types);
    // Opens what SetAssemblyList has just named, so the order of these two calls matters.
    m_Manager->OpenAssemblies();
    // Publishes the manager for code that asks the context for it rather than being handed a
    // pointer.
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
    // The core classes the engine's other subsystems look for are not part of these tests.
    m_Log = new LogCapture();
    CommonScriptingClasses::Initialize(m_Manager->GetCommonClasses());
    CoreScriptingClasses::Get();
    CreateTransferFunctionScriptingTraits();
    // Drops whatever the steps above logged, so that a test's Count sees only messages of its own.
    m_Log->Clear();
    Callbacks::s_Before = 0;
    Callbacks::s_After = 0;
}

void ScriptFieldTest::TearDown()
{
    // Emptied first, while the manager and its classes still exist. The steps after it undo SetUp,
    // with the manager going only after the class tables.
    SerializationCache::Clear();
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
    DestroyTransferFunctionScriptingTraits();
    CommonScriptingClasses::Cleanup(m_Manager->GetCommonClasses());
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    // The slot is cleared before the manager is destroyed, so the context never holds the address
    // of a dead object.
    SetManagerInSlot(ManagerContext::kMonoManager, nullptr);
    DeleteObjectAndUnregister(m_Manager);
    FreeNativePeers();
    // Kept until now so that messages from the teardown above are still captured.
    delete m_Log;
    EngineTest::TearDown();
}

namespace fieldtest
{
std::vector<uint8_t> Write(ScriptingObjectPtr object, TransferInstructionFlags flags)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write(flags);
    write.GetCachedWriter().InitWrite(cache);
    TransferScriptingObject(write, object, ScriptingObjectGetClass(object));
    // Has to come before the copy below, since until then the last bytes may still sit in the
    // writer's cache. The result is copied out because the array uses temporary memory.
    write.GetCachedWriter().FinishWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads fields one after another with no description to match them against, so the bytes must have
// exactly the layout that the object's class expects.
bool Read(ScriptingObjectPtr object, const std::vector<uint8_t>& bytes, TransferInstructionFlags flags)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    FastBinaryRead read(flags);
    read.GetCachedReader().InitRead(cache, 0, data.size());
    TransferScriptingObject(read, object, ScriptingObjectGetClass(object));
    // A reader that has failed reports SIZE_MAX as its end; any other value counts as success,
    // even if bytes were left over.
    return read.GetCachedReader().End() != SIZE_MAX;
}

void Describe(ScriptingObjectPtr object, TypeTree& tree)
{
    TypeTreeBuilder builder(tree, kNoTransferInstructionFlags);
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    // The root's name must be the one SafeRead asks for; its type is the class name.
    builder.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, kNoTransferFlags);
    TransferScriptingObject(builder, object, klass);
    builder.EndTransfer();
}

bool SafeRead(ScriptingObjectPtr object, const TypeTree& tree, const std::vector<uint8_t>& bytes,
              TransferInstructionFlags flags)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    SafeBinaryRead read(flags);
    read.InitSafeRead(cache, 0, data.size(), tree.Root());
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    // AcceptAnyType lets the root match although the stored class has another name, as when data
    // of a Vector4Holder is read into a Vector3Holder. If the root is not found, the object is
    // left as it was and the result still comes from the reader's state.
    if (read.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
    {
        TransferScriptingObject(read, object, klass);
        read.EndTransfer();
    }
    return read.GetCachedReader().End() != SIZE_MAX;
}

// Looks up the list under the fast-write key. A class without one gives an empty vector, the same
// answer as a list with no commands.
std::vector<std::string> CommandNames(ScriptingClassPtr klass)
{
    std::vector<std::string> names;
    const SerializationCommandList* list = SerializationCache::FindCommandList(
        SerializationCache::Get(klass), MakeCommandListKey(kTransferFastBinaryWrite, false));
    if (list == nullptr)
        return names;
    for (const SerializationCommand& command : list->commands)
        names.push_back(command.data.callbackMethod != nullptr ? "<callback>" : command.data.fieldName);
    return names;
}
} // namespace fieldtest
