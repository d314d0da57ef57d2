// Fuzzes the stored bytes of a script component's fields: the input is read into a fresh script object
// of a class with every kind of field (built-in values, strings, arrays and lists, nested objects, engine
// object references, GUI styles and fields serialized by reference with their registry), by the fast pass or, through
// the class's own description, by the tolerant pass; the object is then remapped and written back, as a
// loaded component is when the player saves or copies it. The first input byte chooses the pass and the
// transfer flags; with bit 16 the bytes are a font asset of the text package instead, which is then prepared
// (an old-format one upgraded), asked whether it holds the characters of a text and searched for one of them
// with its weight typefaces and fallbacks; with bit 32 (and not 16) they are a UI image's fields, whose
// after-load fix-up must leave a fill origin the fill method has and a fill amount within 0 ... 1, and whose
// layout answers are then asked; with bit 64 (and neither 16 nor 32) they are a sprite asset, which is then
// converted when it is of the old format, given its lookups and searched by code point and by name hash.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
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
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"
#include "packages/text/assets/RGX_FontAssetSearch.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/ui/Image.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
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
    // GUI styles keep their record on the engine side, texture and font references inside it.
    ZorvaEngine::GUIStyle* style = nullptr;
    Tarvik::Array<ZorvaEngine::GUIStyle*>* styles = nullptr;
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
    r.Field("style", &Component::style);
    r.Field("styles", &Component::styles);
}

namespace
{
ScriptingClassPtr s_Class = nullptr;
TypeTree* s_Tree = nullptr;
ScriptingClassPtr s_FontClass = nullptr;
TypeTree* s_FontTree = nullptr;
ScriptingClassPtr s_ImageClass = nullptr;
TypeTree* s_ImageTree = nullptr;
ScriptingClassPtr s_SpriteClass = nullptr;
TypeTree* s_SpriteTree = nullptr;

TypeTree* TreeOf(const char* typeName, ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    auto* tree = new TypeTree();
    TypeTreeBuilder builder(*tree, kNoTransferInstructionFlags);
    builder.BeginTransfer("Base", typeName, nullptr, kNoTransferFlags);
    TransferScriptingObject(builder, object, klass);
    builder.EndTransfer();
    return tree;
}

// What the text components do with a loaded font asset: prepare it, check a text against it, look one of its
// characters up. Script exceptions stand for the ones the calling script would see.
void UseFontAsset(Zorva::Text::RGX_FontAsset* asset, const uint8_t* data, size_t size)
{
    using namespace Zorva::Text;
    std::u16string text;
    for (size_t i = 0; i + 1 < size && text.size() < 16; i += 2)
        text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    try
    {
        if (Tarvik::String::IsNullOrEmpty(asset->m_formatVersion))
            asset->UpgradeLegacyData();
        else
            asset->PrepareTables();
        Tarvik::String* units = Tarvik::String::NewUtf16(text.data(), int32_t(text.size()));
        asset->ContainsAllCharacters(units);
        Tarvik::List<char16_t>* missing = nullptr;
        asset->ContainsAllCharacters(units, missing);
        bool alternative = false;
        RGX_FontAsset* found = nullptr;
        const uint32_t code = text.empty() ? 'A' : text[0];
        RGX_FontAssetSearch::FindCharacter(code, asset, true, size > 2 ? data[2] : 0, size > 3 ? data[3] * 10 : 400,
                                           alternative, found);
        asset->ContainsCharacter(code, true);
        RGX_FontCharacter* character = nullptr;
        RGX_FallbackCharacterSearch::FindAssetWithCharacter(asset, code, character);
    }
    catch (const Tarvik::ThrownException&)
    {
    }
}

// What a loaded image is after its fix-up; anything else is a finding.
void CheckLoadedImage(ZorvaEngine::UI::Image& image)
{
    using FillMethod = ZorvaEngine::UI::Image::FillMethod;
    image.OnAfterDeserialize();
    const bool linear = image.m_FillMethod == FillMethod::Horizontal || image.m_FillMethod == FillMethod::Vertical;
    if (image.m_FillOrigin < 0 || image.m_FillOrigin > (linear ? 1 : 3))
        __builtin_trap();
    if (image.m_FillAmount < 0.0f || image.m_FillAmount > 1.0f)
        __builtin_trap();
    // Without a sprite every size is 0.
    if (image.m_Sprite == nullptr && image.m_OverrideSprite == nullptr &&
        (image.get_preferredWidth() != 0.0f || image.get_preferredHeight() != 0.0f || image.get_hasBorder()))
        __builtin_trap();
}

// What the layout and the markup do with a loaded sprite asset: convert an old-format one, build its lookups,
// find a code point and a name in it and its fallbacks.
void UseSpriteAsset(Zorva::Text::RGX_SpriteAsset* asset, const uint8_t* data, size_t size)
{
    using namespace Zorva::Text;
    uint32_t code = 0;
    int32_t hash = 0;
    for (size_t i = 0; i < size && i < 4; ++i)
        code |= uint32_t(data[i]) << (8 * i);
    for (size_t i = 4; i < size && i < 8; ++i)
        hash |= int32_t(uint32_t(data[i]) << (8 * (i - 4)));
    try
    {
        if (Tarvik::String::IsNullOrEmpty(asset->m_formatVersion))
            asset->UpgradeLegacyData();
        asset->BuildLookups();
        int32_t index = -1;
        RGX_SpriteAsset::FindSpriteByCodePoint(asset, code, true, index);
        RGX_SpriteAsset::FindSpriteByHash(asset, hash, true, index);
        asset->FindIndexByName(Tarvik::String::New("a"));
        asset->SortTables();
    }
    catch (const Tarvik::ThrownException&)
    {
    }
}

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

class KeepIDs : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID instanceID, TransferMetaFlags) override { return instanceID; }
};

// The object's fields as the fast writer stores them, behind each pass's options byte (fast, then tolerant).
void WriteObjectSeeds(const std::string& folder, const char* name, uint8_t kind, ScriptingObjectPtr object,
                      ScriptingClassPtr klass)
{
    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter out(written);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(out);
    TransferScriptingObject(write, object, klass);
    write.GetCachedWriter().FinishWriting();
    const std::string bytes(reinterpret_cast<const char*>(written.data()), written.size());
    fuzzcorpus::WriteSeed(folder, std::string(name) + "-fast", char(kind) + bytes);
    fuzzcorpus::WriteSeed(folder, std::string(name) + "-tolerant", char(kind | 1) + bytes);
}

// Objects of each class as scripts fill them, written as a loaded component is saved: the field class with every
// kind of field set (one node stored by reference twice), a new font asset and sprite asset of the text package,
// and a radially filled UI image.
void WriteSeeds(const std::string& folder)
{
    auto* component = Tarvik::New<Component>();
    component->speed = 2.5f;
    component->small = 7;
    component->big = -9000000000000;
    component->label = Tarvik::String::New("Board \u00e9");
    component->steps = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t step : {1, 2, 3})
        component->steps->Add(step);
    component->names = Tarvik::Array<Tarvik::String*>::New(2);
    (*component->names)[0] = Tarvik::String::New("first");
    component->flags = Tarvik::Array<bool>::New(2);
    (*component->flags)[0] = true;
    component->pair = Pair{4, 0.5f};
    component->position = ZorvaEngine::Vector3(1, 2, 3);
    auto* node = Tarvik::New<Node>();
    node->value = 5;
    node->name = Tarvik::String::New("node");
    node->next = Tarvik::New<Node>();
    node->pairs = Tarvik::Array<Pair>::New(1);
    (*node->pairs)[0] = Pair{2, -1.0f};
    component->node = node;
    component->nodes = Tarvik::New<Tarvik::List<Node*>>();
    component->nodes->Add(node);
    component->first = node;
    component->second = node;
    component->shared = Tarvik::Array<Node*>::New(1);
    (*component->shared)[0] = node->next;
    WriteObjectSeeds(folder, "fields", 0, reinterpret_cast<ScriptingObjectPtr>(component), s_Class);

    auto* image = Tarvik::New<ZorvaEngine::UI::Image>();
    image->m_Type = ZorvaEngine::UI::Image::Type::Filled;
    image->m_FillMethod = ZorvaEngine::UI::Image::FillMethod::Radial360;
    image->m_FillAmount = 0.5f;
    image->m_FillOrigin = 2;
    WriteObjectSeeds(folder, "filled-image", 32, reinterpret_cast<ScriptingObjectPtr>(image), s_ImageClass);

    auto* font = Tarvik::New<Zorva::Text::RGX_FontAsset>();
    WriteObjectSeeds(folder, "font-asset", 16, reinterpret_cast<ScriptingObjectPtr>(font), s_FontClass);
    if (font->GetCachedPtr() != nullptr)
        DeleteObjectAndUnregister(static_cast<::Object*>(font->GetCachedPtr()));
    auto* sprites = Tarvik::New<Zorva::Text::RGX_SpriteAsset>();
    WriteObjectSeeds(folder, "sprite-asset", 64, reinterpret_cast<ScriptingObjectPtr>(sprites), s_SpriteClass);
    if (sprites->GetCachedPtr() != nullptr)
        DeleteObjectAndUnregister(static_cast<::Object*>(sprites->GetCachedPtr()));
    TriggerEndOfFrameCallbacks();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpScriptFields("Script Field Fuzz Domain", kImage);
    SetConsoleLogCallback(&Quiet);
    RegisterBasicConversions();

    RegisterAllInternalCalls();

    s_Class = reinterpret_cast<ScriptingClassPtr>(Component::StaticClass());
    s_Tree = TreeOf("Component", reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<Component>()), s_Class);
    s_FontClass = reinterpret_cast<ScriptingClassPtr>(Zorva::Text::RGX_FontAsset::StaticClass());
    auto* prototype = Tarvik::New<Zorva::Text::RGX_FontAsset>();
    s_FontTree = TreeOf("RGX_FontAsset", reinterpret_cast<ScriptingObjectPtr>(prototype), s_FontClass);
    if (prototype->GetCachedPtr() != nullptr)
        DeleteObjectAndUnregister(static_cast<::Object*>(prototype->GetCachedPtr()));
    s_ImageClass = reinterpret_cast<ScriptingClassPtr>(ZorvaEngine::UI::Image::StaticClass());
    s_ImageTree =
        TreeOf("Image", reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<ZorvaEngine::UI::Image>()), s_ImageClass);
    s_SpriteClass = reinterpret_cast<ScriptingClassPtr>(Zorva::Text::RGX_SpriteAsset::StaticClass());
    auto* sprites = Tarvik::New<Zorva::Text::RGX_SpriteAsset>();
    s_SpriteTree = TreeOf("RGX_SpriteAsset", reinterpret_cast<ScriptingObjectPtr>(sprites), s_SpriteClass);
    if (sprites->GetCachedPtr() != nullptr)
        DeleteObjectAndUnregister(static_cast<::Object*>(sprites->GetCachedPtr()));
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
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

    const bool font = (options & 16) != 0;
    const bool image = !font && (options & 32) != 0;
    const bool sprite = !font && !image && (options & 64) != 0;
    ScriptingClassPtr klass = font ? s_FontClass : image ? s_ImageClass : sprite ? s_SpriteClass : s_Class;
    TypeTree* tree = font ? s_FontTree : image ? s_ImageTree : sprite ? s_SpriteTree : s_Tree;
    const char* typeName = font ? "RGX_FontAsset" : image ? "Image" : sprite ? "RGX_SpriteAsset" : "Component";

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    MemoryCacheReader cache(bytes);
    auto* fontAsset = font ? Tarvik::New<Zorva::Text::RGX_FontAsset>() : nullptr;
    auto* uiImage = image ? Tarvik::New<ZorvaEngine::UI::Image>() : nullptr;
    auto* spriteAsset = sprite ? Tarvik::New<Zorva::Text::RGX_SpriteAsset>() : nullptr;
    ScriptingObjectPtr object = font     ? reinterpret_cast<ScriptingObjectPtr>(fontAsset)
                                : image  ? reinterpret_cast<ScriptingObjectPtr>(uiImage)
                                : sprite ? reinterpret_cast<ScriptingObjectPtr>(spriteAsset)
                                         : reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<Component>());
    if ((options & 1) == 0)
    {
        FastBinaryRead read(flags & ~static_cast<TransferInstructionFlags>(TransferSwapBytes));
        read.GetCachedReader().InitRead(cache, 0, bytes.size());
        TransferScriptingObject(read, object, klass);
        read.GetCachedReader().End();
    }
    else
    {
        SafeBinaryRead read(flags);
        read.InitSafeRead(cache, 0, bytes.size(), tree->Root());
        if (read.BeginTransfer("Base", typeName, nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
        {
            TransferScriptingObject(read, object, klass);
            read.EndTransfer();
        }
        read.GetCachedReader().End();
    }

    KeepIDs keep;
    ReferenceRemapTransfer remap(kNoTransferInstructionFlags, keep, true);
    TransferScriptingObject(remap, object, klass);
    if (font)
        UseFontAsset(fontAsset, data + 1, size - 1);
    if (image)
        CheckLoadedImage(*uiImage);
    if (sprite)
        UseSpriteAsset(spriteAsset, data + 1, size - 1);

    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter out(written);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(out);
    TransferScriptingObject(write, object, klass);
    write.GetCachedWriter().FinishWriting();
    // The styles' native records go with the run (the collector would free them whenever it finalizes).
    if (!font && !image && !sprite)
    {
        auto* component = reinterpret_cast<Component*>(object);
        const auto release = [](ZorvaEngine::GUIStyle* style)
        {
            if (style == nullptr)
                return;
            style->Finalize();
            Tarvik::GC::SuppressFinalize(style);
        };
        release(component->style);
        if (component->styles != nullptr)
            for (ZorvaEngine::GUIStyle* style : *component->styles)
                release(style);
    }
    // A font asset is a scriptable object: its native host goes with the run.
    if (fontAsset != nullptr && fontAsset->GetCachedPtr() != nullptr)
        DeleteObjectAndUnregister(static_cast<::Object*>(fontAsset->GetCachedPtr()));
    if (spriteAsset != nullptr && spriteAsset->GetCachedPtr() != nullptr)
        DeleteObjectAndUnregister(static_cast<::Object*>(spriteAsset->GetCachedPtr()));
    TriggerEndOfFrameCallbacks();
    return 0;
}
