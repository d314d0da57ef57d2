// Fuzzes JSON text read into a script object, the way a game script's JsonUtility.FromJson takes it: the
// text is parsed by the reader the JSON utility creates and read into a fresh object of a class with every
// kind of field (scalars, strings, value types, arrays and lists, nested classes and class arrays, a fixed
// buffer, engine object references and fields serialized by reference with their registry); the object
// is then written back to JSON, compact and indented.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/ValueTypes.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace JsonFuzz
{
// Feeds arbitrary text through a JSON reader into a new managed Document and writes that object
// out twice, discarding both results, so a fault shows as a crash and not as a wrong value. The
// registrations below give the utility its view of the C++ classes: it sees the fields named there
// under one image name, the same name the start-up code brings up. Start-up also stores the
// Document class pointer, which each run passes to the reader. Text that yields no reader skips
// the object work but still reaches the end-of-frame callbacks.
constexpr const char* kImage = "JsonReadFuzz.dll";

struct Pair
{
    TARVIK_STRUCT(Pair)
    int32_t count;
    float scale;
};

// Eight 16-bit values in a row, 2 + 7 * 2 = 16 bytes. Just the first is registered as a field, so
// the remaining seven must follow it directly, and a change of length has to be made in the array.
struct Buffer8
{
    TARVIK_STRUCT(Buffer8)
    int16_t FixedElementField;
    int16_t rest[7];
};

class Node : public Tarvik::Object
{
    TARVIK_CLASS(Node, Tarvik::Object)
public:
    int32_t value = 0;
    Tarvik::String* name = nullptr;
    // A Node reaches other Nodes through this field and the children list alone, and both are
    // registered with SerializeReference. Without that attribute the class would nest itself by
    // value.
    Node* next = nullptr;
    Tarvik::Array<Pair>* pairs = nullptr;
    Tarvik::List<Node*>* children = nullptr;
};

class Document : public Tarvik::Object
{
    TARVIK_CLASS(Document, Tarvik::Object)
public:
    float speed = 0;
    uint8_t small = 0;
    bool flag = false;
    int64_t big = 0;
    // Unsigned, so it takes values above 9223372036854775807 that the signed field before it can't
    // hold.
    uint64_t huge = 0;
    double precise = 0;
    Tarvik::String* label = nullptr;
    Tarvik::List<int32_t>* steps = nullptr;
    Tarvik::Array<Tarvik::String*>* names = nullptr;
    Tarvik::Array<bool>* flags = nullptr;
    Pair pair{};
    Buffer8 buffer{};
    ZorvaEngine::Vector3 position{};
    ZorvaEngine::Color32 tint{};
    ZorvaEngine::Matrix4x4 matrix{};
    Tarvik::Array<ZorvaEngine::Bounds>* boxes = nullptr;
    // Same C++ type as the first and second fields further down; the difference lies in the
    // registration, where this one lacks SerializeReference and so takes the by-value path.
    Node* node = nullptr;
    Tarvik::List<Node*>* nodes = nullptr;
    Tarvik::Array<Node*>* nodeArray = nullptr;
    ZorvaEngine::Object* target = nullptr;
    Tarvik::Array<ZorvaEngine::Object*>* targets = nullptr;
    Node* first = nullptr;
    Node* second = nullptr;
    Tarvik::Array<Node*>* shared = nullptr;
};
} // namespace JsonFuzz

using namespace JsonFuzz;
using Tarvik::TypeAttributes::Serializable;
using ZorvaEngine::SerializeReference;

TARVIK_REGISTER(Pair, kImage, "Fuzz", "Pair")
{
    r.Flags(Serializable);
    r.Field("count", &Pair::count);
    r.Field("scale", &Pair::scale);
}
TARVIK_REGISTER(Buffer8, kImage, "Fuzz", "Buffer8")
{
    // Names the first element only; the attribute on the Document's buffer field marks the whole
    // as a fixed buffer.
    r.Field("FixedElementField", &Buffer8::FixedElementField);
}
TARVIK_REGISTER(Node, kImage, "Fuzz", "Node")
{
    r.Flags(Serializable);
    r.Field("value", &Node::value);
    r.Field("name", &Node::name);
    r.Field("next", &Node::next).Attribute<SerializeReference>();
    r.Field("pairs", &Node::pairs);
    r.Field("children", &Node::children).Attribute<SerializeReference>();
}
TARVIK_REGISTER(Document, kImage, "Fuzz", "Document")
{
    r.Field("speed", &Document::speed);
    r.Field("small", &Document::small);
    r.Field("flag", &Document::flag);
    r.Field("big", &Document::big);
    r.Field("huge", &Document::huge);
    r.Field("precise", &Document::precise);
    r.Field("label", &Document::label);
    r.Field("steps", &Document::steps);
    r.Field("names", &Document::names);
    r.Field("flags", &Document::flags);
    r.Field("pair", &Document::pair);
    r.Field("buffer", &Document::buffer).Attribute<Tarvik::FixedBufferAttribute>();
    r.Field("position", &Document::position);
    r.Field("tint", &Document::tint);
    r.Field("matrix", &Document::matrix);
    r.Field("boxes", &Document::boxes);
    r.Field("node", &Document::node);
    r.Field("nodes", &Document::nodes);
    r.Field("nodeArray", &Document::nodeArray);
    r.Field("target", &Document::target);
    r.Field("targets", &Document::targets);
    // From here on the fields go through the reference registry. Dropping an attribute would still
    // compile, but would move that field to the by-value path and leave the registry less
    // exercised.
    r.Field("first", &Document::first).Attribute<SerializeReference>();
    r.Field("second", &Document::second).Attribute<SerializeReference>();
    r.Field("shared", &Document::shared).Attribute<SerializeReference>();
}

namespace
{
ScriptingClassPtr s_Class = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// The game's settings files (read through the utility into their settings assets), and a document with every kind
// of field filled as the utility writes it, compact and indented.
void WriteSeeds(const std::string& folder)
{
    for (const std::string& file : fuzzcorpus::SourceFiles("content/game/settings", ".json"))
        fuzzcorpus::WriteSeed(folder, fuzzcorpus::SeedName(file), fuzzcorpus::SourceFile(file));
    auto* document = Tarvik::New<Document>();
    document->speed = 2.5f;
    // Above 127, so a reader or writer that treated the byte as signed would change it.
    document->small = 200;
    document->flag = true;
    document->big = -1234567890123;
    // Fits in 64 unsigned bits but lies beyond the signed maximum of about 9.22e18.
    document->huge = 18000000000000000000ull;
    document->precise = 0.1;
    // Quotes and a non-ASCII letter make the writer escape and encode, which plain text would not.
    document->label = Tarvik::String::New("Zorva \"board\" \u00e9");
    document->steps = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t step : {3, -1, 7})
        document->steps->Add(step);
    // Two slots, of which only the first is assigned, so the seed also shows how an unset string
    // element is written.
    document->names = Tarvik::Array<Tarvik::String*>::New(2);
    (*document->names)[0] = Tarvik::String::New("first");
    document->flags = Tarvik::Array<bool>::New(3);
    (*document->flags)[1] = true;
    document->pair = Pair{4, 0.5f};
    document->buffer.FixedElementField = 9;
    document->position = ZorvaEngine::Vector3(1, -2, 3.5f);
    document->tint = ZorvaEngine::Color32(10, 20, 30, 255);
    // The leaf is shared: node's next and children, the document's nodes list and slot 0 of shared
    // all point to it. Its own next and children stay null, which ends the by-value walk there.
    auto* leaf = Tarvik::New<Node>();
    leaf->value = 2;
    leaf->name = Tarvik::String::New("leaf");
    auto* node = Tarvik::New<Node>();
    node->value = 1;
    node->name = Tarvik::String::New("node");
    node->next = leaf;
    node->pairs = Tarvik::Array<Pair>::New(2);
    (*node->pairs)[1] = Pair{5, -1.0f};
    node->children = Tarvik::New<Tarvik::List<Node*>>();
    node->children->Add(leaf);
    // Node sits both here and in nodeArray by value, and in first, second and shared by reference,
    // so one object appears in both forms within one seed.
    document->node = node;
    document->nodes = Tarvik::New<Tarvik::List<Node*>>();
    document->nodes->Add(leaf);
    document->nodeArray = Tarvik::Array<Node*>::New(1);
    (*document->nodeArray)[0] = node;
    // Fields serialized by reference: one object twice, so that the registry names it once.
    document->first = node;
    document->second = node;
    document->shared = Tarvik::Array<Node*>::New(2);
    (*document->shared)[0] = leaf;
    (*document->shared)[1] = node;
    const ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(document);
    fuzzcorpus::WriteSeed(folder, "document.json", JSONUtility::ObjectToJSON(object, false).c_str());
    fuzzcorpus::WriteSeed(folder, "document-indented.json", JSONUtility::ObjectToJSON(object, true).c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Must come first: writing the seeds allocates managed objects and serializes them, which
    // needs the runtime and the registered classes.
    BringUpScriptFields("JSON Read Fuzz Domain", kImage);
    SetConsoleLogCallback(&Quiet);
    s_Class = reinterpret_cast<ScriptingClassPtr>(Document::StaticClass());
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy is needed because the fuzzer's bytes are const and have no terminator. A
    // std::string is writable and ends in NUL even when size is 0, so taking the address of its
    // first character is valid for empty input too. It must outlive the reader, which works in
    // this buffer.
    std::string text(reinterpret_cast<const char*>(data), size);
    // Filled in when the text is refused, and not looked at, since refusal is an ordinary outcome
    // here.
    core::string error;
    // The utility parses a NUL-terminated copy in place: an embedded NUL ends the text there.
    if (JSONRead* reader = JSONUtility::CreateReader(&text[0], error, kNoTransferInstructionFlags))
    {
        // A new object for each input keeps one run's values out of the next, so a failing input
        // can be replayed alone.
        ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<Document>());
        reader->TransferManagedObject(object, s_Class);
        // The reader is released as soon as the fields are filled; writing works from the object
        // alone.
        JSONUtility::DestroyReader(reader);
        JSONUtility::ObjectToJSON(object, false);
        JSONUtility::ObjectToJSON(object, true);
    }
    // Outside the branch on purpose: it runs for refused text as well, so callbacks queued in one
    // run don't pile up into later ones.
    TriggerEndOfFrameCallbacks();
    return 0;
}
