// The stored form of materials and their saved properties: round trips through the fast passes, the tolerant
// read of older versions, the order of written names, repeated keys and empty tag values, the reference
// remap and the type tree; and the program text asset, stored exactly as a text asset.

#include "Modules/Substance/ProceduralMaterial.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using namespace materialtest;

// Makes a bare object for a read to fill; AwakeFromLoad is left to the caller. The type has to be
// Material or derive from it, because the cast is not checked.
Material* ProduceMaterial(const RuntimeType* type = TypeOf<Material>())
{
    return static_cast<Material*>(Object::Produce(type, type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// The bytes are copied out of the temporary allocator's array, so tests can keep, compare and
// patch them.
std::vector<uint8_t> Write(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(object, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void ReadInto(Object& object, const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    // The read has to use up exactly the bytes that were written, so a field too many or too few
    // fails here. The assert leaves this helper and not the test that called it.
    ASSERT_EQ(bytes.size(), ReadObjectFast(object, cache, 0, data.size()));
}

// Reads by the type tree, which has to describe the layout of these bytes. Tests change the tree
// to make the same bytes pass for an older version.
void ReadTolerantInto(Object& object, const std::vector<uint8_t>& bytes, const TypeTree& tree)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    ASSERT_EQ(bytes.size(), ReadObjectWithTypeTree(object, cache, 0, data.size(), tree.Root(), 0));
}

// A plain search over the raw bytes: it returns the first match, which may lie inside a longer
// string, or npos. The start must not lie past the end.
size_t Find(const std::vector<uint8_t>& bytes, const std::string& text, size_t from = 0)
{
    const auto found = std::search(bytes.begin() + std::ptrdiff_t(from), bytes.end(), text.begin(), text.end());
    return found == bytes.end() ? std::string::npos : size_t(found - bytes.begin());
}

// The stored string whose text is `text`: its length word's position.
size_t FindString(const std::vector<uint8_t>& bytes, const std::string& text)
{
    const size_t at = Find(bytes, text);
    // A stored string has a four-byte length in front of its text. npos is passed on as it is,
    // since npos - 4 would look like a real position.
    return at == std::string::npos ? at : at - 4;
}

class MaterialStoredFormTest : public MaterialTest
{
protected:
    // The order matters: the fields are read first, and AwakeFromLoad then works from them. Tests
    // that want to see just what the bytes held call ReadInto alone.
    Material* Loaded(const std::vector<uint8_t>& bytes)
    {
        Material* material = ProduceMaterial();
        ReadInto(*material, bytes);
        material->AwakeFromLoad(kDidLoadFromDisk);
        return material;
    }
};

TEST_F(MaterialStoredFormTest, AMaterialComesBackAsItWasWritten)
{
    Shader* shader = Load(ColorShaderSource());
    Texture2D* texture = NewTexture();
    Material* material = New(shader);
    material->SetName("Stored");
    material->EnableKeyword("KEY_OTHER");
    material->SetCustomRenderQueue(2600);
    material->SetEnableInstancing(true);
    material->SetDoubleSidedGI(true);
    material->SetLightmapFlags(2);
    material->SetTag("RenderType", "Opaque");
    material->SetTag("Other", "Value");
    material->SetColor(ID("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    material->SetFloat(ID("_Cutoff"), 0.7f);
    material->SetTexture(ID("_MainTex"), texture);
    material->SetTextureScaleAndOffset(ID("_MainTex"), Vector2f(2, 2), Vector2f(0.5f, 0));
    // Disabled passes have no setter: only the stored form brings them.
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    // Written straight into the material's shared data. Nothing else holds that data here, and the
    // write below has to find both entries, in this order.
    data->m_DisabledPasses.push_back(GetShaderTagID("SHADOWCASTER"));
    data->m_DisabledPasses.push_back(GetShaderTagID("ALWAYS"));
    data->Release();

    const std::vector<uint8_t> bytes = Write(*material);
    Material* loaded = Loaded(bytes);
    EXPECT_STREQ("Stored", loaded->GetName());
    EXPECT_EQ(shader, loaded->GetShader());
    EXPECT_STREQ("KEY_OTHER", loaded->GetShaderKeywordString().c_str());
    EXPECT_TRUE(loaded->IsKeywordEnabled("KEY_OTHER"));
    EXPECT_EQ(2600, loaded->GetCustomRenderQueue());
    EXPECT_TRUE(loaded->GetEnableInstancing());
    EXPECT_TRUE(loaded->GetDoubleSidedGI());
    EXPECT_EQ(2u, loaded->GetLightmapFlags());
    // Getters are asked for one field of each kind: strings, flags, numbers, a colour, a texture
    // and its scale.
    EXPECT_FLOAT_EQ(0.2f, loaded->GetColor(ID("_Color")).g);
    EXPECT_FLOAT_EQ(0.7f, loaded->GetFloat(ID("_Cutoff")));
    EXPECT_EQ(texture, loaded->GetTexture(ID("_MainTex")));
    EXPECT_EQ(2.0f, loaded->GetTextureScaleAndOffset(ID("_MainTex")).x);
    SharedMaterialData* back = loaded->AcquireSharedMaterialData();
    ASSERT_EQ(2u, back->m_DisabledPasses.size());
    EXPECT_EQ(GetShaderTagID("SHADOWCASTER"), back->m_DisabledPasses[0]);
    EXPECT_EQ(GetShaderTagID("ALWAYS"), back->m_DisabledPasses[1]);
    EXPECT_EQ(2u, back->m_TagOverrides.size());
    EXPECT_EQ(GetShaderTagID("Opaque"), back->FindTagOverride(GetShaderTagID("RenderType")));
    EXPECT_TRUE((back->m_Flags & SharedMaterialData::kInstancingEnabled) != 0);
    back->Release();
    // The checksum and the second write cover what the getters above don't: a field lost or
    // reordered by the load would change the bytes.
    EXPECT_EQ(material->ComputeCRC(), loaded->ComputeCRC());
    EXPECT_EQ(bytes, Write(*loaded));

    // The procedural material stores exactly the same fields, and only reports once loaded.
    Material* procedural = ProduceMaterial(TypeOf<ProceduralMaterial>());
    ReadInto(*procedural, bytes);
    // Captured from after the read, so the message counted below comes from AwakeFromLoad and not
    // from reading the fields.
    LogCapture log;
    procedural->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, log.Count("Built-in support for Substance Designer materials has been removed from Zorva."));
    EXPECT_EQ(bytes, Write(*procedural));
}

TEST_F(MaterialStoredFormTest, SavedNamesAreWrittenInNameOrderWhateverTheirIds)
{
    // Registered in the reverse of their name order.
    const int32_t later = ID("zzSavedOrderB");
    const int32_t earlier = ID("zzSavedOrderA");
    // The test needs ids that run against the name order. Were the two names registered earlier in
    // the other order, sorting by id would pass as well, so this stops the test.
    ASSERT_LT(later, earlier);
    Material* material = Material::NewMaterialObject();
    ZorvaPropertySheet& saved = material->GetSavedProperties();
    saved.m_Floats[later] = 2.0f;
    saved.m_Floats[earlier] = 1.0f;
    saved.m_Floats[ID("_Cutoff")] = 0.5f;
    saved.m_Floats[ID("_Color")] = 0.25f;
    const std::vector<uint8_t> bytes = Write(*material);
    // Compares positions in the stored bytes: the name that sorts first has to lie earlier, though
    // its id is the larger.
    EXPECT_LT(Find(bytes, "zzSavedOrderA"), Find(bytes, "zzSavedOrderB"));
    EXPECT_LT(Find(bytes, "_Color"), Find(bytes, "_Cutoff"));
    ZorvaPropertySheet::SortedEntries<ZorvaTexEnv> texEnvs(kMemTempAlloc);
    ZorvaPropertySheet::SortedEntries<float> floats(kMemTempAlloc);
    ZorvaPropertySheet::SortedEntries<ColorRGBAf> colors(kMemTempAlloc);
    // The arrays are filled in the order texture environments, floats, colours; a map with nothing
    // in it leaves its array empty.
    saved.ExportSorted(texEnvs, floats, colors);
    ASSERT_EQ(4u, floats.size());
    // Names compare by character: the underscore comes before z, and "_Color" before "_Cutoff"
    // because o comes before u. That puts the two zz names at places 2 and 3.
    EXPECT_EQ(ID("_Color"), floats[0].first);
    EXPECT_EQ(ID("_Cutoff"), floats[1].first);
    EXPECT_EQ(earlier, floats[2].first);
    EXPECT_EQ(1.0f, floats[2].second);
    EXPECT_TRUE(texEnvs.empty());
    // Property ids are stored as names: read back, the ids are this run's.
    Material* loaded = Loaded(bytes);
    EXPECT_EQ(1.0f, loaded->GetSavedProperties().m_Floats.at(earlier));
}

TEST_F(MaterialStoredFormTest, WritingAMaterialThatWasNeverBuiltAddsTheShadersDefaults)
{
    Material* material = New(Load(ColorShaderSource()));
    material->ClearProperties();
    // Both the built properties and the saved ones are emptied, so the values found after the read
    // have to come from the shader's defaults, added by the write.
    material->GetSavedProperties().Clear();
    const std::vector<uint8_t> bytes = Write(*material);
    Material* read = ProduceMaterial();
    // AwakeFromLoad is left out on purpose: it could fill in defaults itself, and the test would
    // no longer show that they were in the bytes.
    ReadInto(*read, bytes);
    const ZorvaPropertySheet& saved = read->GetSavedProperties();
    EXPECT_FLOAT_EQ(0.5f, saved.m_Floats.at(ID("_Cutoff")));
    EXPECT_EQ(1.0f, saved.m_Colors.at(ID("_Color")).r);
    EXPECT_EQ(1.0f, saved.m_Colors.at(ID("_Other")).g);
    EXPECT_EQ(1u, saved.m_TexEnvs.count(ID("_MainTex")));
    EXPECT_EQ(1.0f, saved.m_TexEnvs.at(ID("_MainTex")).m_Scale.x);
    // Texture companions are no colours of their own.
    EXPECT_EQ(2u, saved.m_Colors.size());
}

TEST_F(MaterialStoredFormTest, VersionThreeLoadsWithoutItsKeywordString)
{
    Material* material = New(Load(ColorShaderSource()));
    material->EnableKeyword("KEY_OTHER");
    material->SetCustomRenderQueue(2450);
    const std::vector<uint8_t> bytes = Write(*material);
    TypeTree tree;
    GenerateTypeTree(*material, tree, 0);
    // Makes sure the tree starts at the current version, so that setting it to 3 below is a real
    // change.
    ASSERT_EQ(6, tree.Nodes()[0].m_Version);

    Material* current = ProduceMaterial();
    // The control: the same bytes with an unchanged tree keep the keyword.
    ReadTolerantInto(*current, bytes, tree);
    EXPECT_STREQ("KEY_OTHER", current->GetShaderKeywordString().c_str());

    // Just the version number changes; the bytes and the tree's fields stay the same, so the lost
    // keyword is down to the version.
    tree.Nodes()[0].m_Version = 3;
    Material* old = ProduceMaterial();
    ReadTolerantInto(*old, bytes, tree);
    EXPECT_TRUE(old->GetShaderKeywordString().empty());
    // The queue is stored after the keyword string, so its value shows that the string was stepped
    // over and the rest still read from the right place.
    EXPECT_EQ(2450, old->GetCustomRenderQueue());
    EXPECT_EQ(material->GetShaderPPtr(), old->GetShaderPPtr());
}

// The saved properties as version 2 kept them: each key a "FastPropertyName" record holding its name.
struct OldName
{
    // The record adds a level to the tree but no bytes of its own: what is stored is the name
    // alone.
    core::string name;
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(name, "name"); }
};
struct OldTexEnv
{
    // The field names have to match those of the current type, because the tolerant read finds
    // fields by name.
    PPtr<Texture> texture;
    Vector2f scale{1, 1};
    Vector2f offset{0, 0};
    static const char* GetTypeString() { return "ZorvaTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(scale, "m_Scale");
        transfer.Transfer(offset, "m_Offset");
    }
};
struct OldSheet
{
    // Arrays of pairs stand in for the maps. They keep the order they are filled in, and the type
    // string "map" in Transfer makes the tree describe them as maps.
    dynamic_array<std::pair<OldName, OldTexEnv>> texEnvs{kMemTempAlloc};
    dynamic_array<std::pair<OldName, float>> floats{kMemTempAlloc};
    dynamic_array<std::pair<OldName, ColorRGBAf>> colors{kMemTempAlloc};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Puts version 2 into the tree built from this type, which tells the reader that keys are
        // records and not plain strings.
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(texEnvs, "m_TexEnvs", "map");
        transfer.TransferWithTypeString(floats, "m_Floats", "map");
        transfer.TransferWithTypeString(colors, "m_Colors", "map");
    }
};

struct ColorsOnly
{
    dynamic_array<std::pair<OldName, ColorRGBAf>> colors{kMemTempAlloc};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(colors, "m_Colors", "map");
    }
};

TEST_F(MaterialStoredFormTest, AVersionTwoSheetReadsLikeVersionThree)
{
    OldSheet old;
    OldTexEnv environment;
    // Just a number to recognise: the test compares the stored reference and does not look up the
    // texture.
    environment.texture.SetInstanceID(77);
    environment.scale = Vector2f(3, 4);
    old.texEnvs.push_back({OldName{core::string("_MainTex")}, environment});
    old.floats.push_back({OldName{core::string("_Cutoff")}, 0.25f});
    old.floats.push_back({OldName{core::string("_Glossiness")}, 0.75f});
    old.colors.push_back({OldName{core::string("_Color")}, ColorRGBAf(1, 0.5f, 0.25f, 1)});
    ZorvaPropertySheet fromOld;
    // The bytes and the tree are made from the same old object, so they agree with each other
    // while both differ from the current layout.
    transfertest::ReadTolerant(fromOld, "ZorvaPropertySheet", transfertest::WriteFast(old),
                               transfertest::BuildTree(old, "ZorvaPropertySheet"));

    // The same values in the current type, sent through the same tolerant read, so that one set of
    // checks can be used for both versions.
    ZorvaPropertySheet expected;
    ZorvaTexEnv current;
    current.m_Texture.SetInstanceID(77);
    current.m_Scale = Vector2f(3, 4);
    expected.m_TexEnvs[ID("_MainTex")] = current;
    expected.m_Floats[ID("_Cutoff")] = 0.25f;
    expected.m_Floats[ID("_Glossiness")] = 0.75f;
    expected.m_Colors[ID("_Color")] = ColorRGBAf(1, 0.5f, 0.25f, 1);
    ZorvaPropertySheet fromCurrent;
    transfertest::ReadTolerant(fromCurrent, "ZorvaPropertySheet", transfertest::WriteFast(expected),
                               transfertest::BuildTree(expected, "ZorvaPropertySheet"));

    for (const ZorvaPropertySheet* sheet : {&fromOld, &fromCurrent})
    {
        ASSERT_EQ(1u, sheet->m_TexEnvs.size());
        EXPECT_EQ(77, sheet->m_TexEnvs.at(ID("_MainTex")).m_Texture.GetInstanceID());
        EXPECT_EQ(4.0f, sheet->m_TexEnvs.at(ID("_MainTex")).m_Scale.y);
        ASSERT_EQ(2u, sheet->m_Floats.size());
        EXPECT_EQ(0.75f, sheet->m_Floats.at(ID("_Glossiness")));
        EXPECT_EQ(0.5f, sheet->m_Colors.at(ID("_Color")).g);
    }
    // A stored sheet without one of the maps keeps what the sheet had in it.
    ColorsOnly onlyColors;
    onlyColors.colors = old.colors;
    ZorvaPropertySheet kept;
    // Set before the read and absent from the stored sheet, so it survives if the reader leaves a
    // map alone when its field is not there, instead of clearing it.
    kept.m_Floats[ID("_Kept")] = 9.0f;
    transfertest::ReadTolerant(kept, "ZorvaPropertySheet", transfertest::WriteFast(onlyColors),
                               transfertest::BuildTree(onlyColors, "ZorvaPropertySheet"));
    EXPECT_EQ(9.0f, kept.m_Floats.at(ID("_Kept")));
    EXPECT_EQ(1u, kept.m_Colors.size());
}

TEST_F(MaterialStoredFormTest, AnEmptyTagValueSurvivesALoadAsValueZero)
{
    Material* material = Material::NewMaterialObject();
    material->SetTag("ZEmptyTagTest", "X");
    std::vector<uint8_t> bytes = Write(*material);
    // The value "X" (length 1, padded to 8 bytes) becomes the empty string (4 bytes).
    const size_t name = FindString(bytes, "ZEmptyTagTest");
    ASSERT_NE(std::string::npos, name);
    // The name has a length word of 4 bytes and 13 characters padded to 16, so the value's own
    // length word lies 20 bytes further on.
    const size_t value = name + 4 + 16;
    // The offset was worked out by hand, so both the length and the character are checked before
    // the bytes are changed.
    ASSERT_EQ(1, bytes[value]);
    ASSERT_EQ('X', bytes[value + 4]);
    // Takes out the X and its three bytes of padding, and the next line sets the length to 0. Four
    // bytes go, so what follows stays aligned.
    bytes.erase(bytes.begin() + std::ptrdiff_t(value + 4), bytes.begin() + std::ptrdiff_t(value + 8));
    bytes[value] = 0;

    Material* loaded = Loaded(bytes);
    SharedMaterialData* data = loaded->AcquireSharedMaterialData();
    ASSERT_EQ(1u, data->m_TagOverrides.size());
    EXPECT_EQ(GetShaderTagID("ZEmptyTagTest"), data->m_TagOverrides[0].first);
    // The entry is kept with value id 0 and not dropped; the write at the end has to give the
    // empty string back.
    EXPECT_EQ(0, data->m_TagOverrides[0].second.id);
    data->Release();
    EXPECT_EQ(bytes, Write(*loaded));
}

TEST_F(MaterialStoredFormTest, ARepeatedKeyKeepsItsFirstValue)
{
    Material* material = Material::NewMaterialObject();
    material->GetSavedProperties().m_Floats[ID("_DupKey1")] = 1.0f;
    material->GetSavedProperties().m_Floats[ID("_DupKey2")] = 2.0f;
    material->SetTag("DupTag1", "First");
    material->SetTag("DupTag2", "Second");
    std::vector<uint8_t> bytes = Write(*material);
    // Changes the last character from 2 to 1, so the second key becomes a copy of the first. The
    // length stays the same and no other byte has to move.
    for (const char* second : {"_DupKey2", "DupTag2"})
    {
        const size_t at = Find(bytes, second);
        ASSERT_NE(std::string::npos, at);
        bytes[at + std::strlen(second) - 1] = '1';
    }
    TypeTree tree;
    GenerateTypeTree(*material, tree, 0);
    // The fast and the tolerant read both have to keep the first value, so each gets the same
    // patched bytes and a new material.
    for (bool tolerant : {false, true})
    {
        Material* loaded = ProduceMaterial();
        if (tolerant)
            ReadTolerantInto(*loaded, bytes, tree);
        else
            ReadInto(*loaded, bytes);
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(1u, loaded->GetSavedProperties().m_Floats.size()) << tolerant;
        // The first stored entry holds 1.0 and the repeated one 2.0, so a reader that overwrote
        // would show 2.0 here.
        EXPECT_EQ(1.0f, loaded->GetSavedProperties().m_Floats.at(ID("_DupKey1"))) << tolerant;
        SharedMaterialData* data = loaded->AcquireSharedMaterialData();
        ASSERT_EQ(1u, data->m_TagOverrides.size()) << tolerant;
        EXPECT_EQ(GetShaderTagID("First"), data->FindTagOverride(GetShaderTagID("DupTag1"))) << tolerant;
        data->Release();
    }
}

TEST_F(MaterialStoredFormTest, TheRemapVisitsTheShaderAndTheSavedTexturesInKeyOrder)
{
    Material* material = Material::NewMaterialObject();
    const InstanceID first = 40002, second = 40003;
    material->GetSavedProperties().m_TexEnvs[ID("_RemapB")].m_Texture.SetInstanceID(second);
    // Added after _RemapB, so the order in which the entries were made can't be mistaken for the
    // order of the visit.
    material->GetSavedProperties().m_TexEnvs[ID("_RemapA")].m_Texture.SetInstanceID(first);

    // Notes each id it is asked about and answers with another, so the test sees both the order of
    // the visits and whether the answers are stored: 40002 becomes 40102. The empty reference is
    // noted too and stays empty.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<InstanceID> seen;
        InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id != kInstanceIDNone ? id + 100 : id;
        }
    } recorder;
    ReferenceRemapTransfer remap(kNoTransferInstructionFlags, recorder, true);
    material->TransferRemapPPtr(remap);
    // The shader (none here) first, then the textures by property id.
    const int32_t a = ID("_RemapA"), b = ID("_RemapB");
    // Property ids depend on what was registered earlier in the process, so the expected order is
    // worked out from the two ids and not fixed.
    const std::vector<InstanceID> expected = {kInstanceIDNone, a < b ? first : second, a < b ? second : first};
    EXPECT_EQ(expected, recorder.seen);
    EXPECT_EQ(first + 100, material->GetSavedProperties().m_TexEnvs.at(a).m_Texture.GetInstanceID());
    EXPECT_EQ(second + 100, material->GetSavedProperties().m_TexEnvs.at(b).m_Texture.GetInstanceID());
}

TEST_F(MaterialStoredFormTest, TheTypeTreeDescribesVersionSixWithItsFlags)
{
    Material* material = Material::NewMaterialObject();
    TypeTree tree;
    GenerateTypeTree(*material, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Material", root.Type());
    std::vector<std::string> names;
    // Goes through the direct children alone. Their order in the tree is the order of the stored
    // fields, so moving one in the transfer breaks this list.
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    const std::vector<std::string> expected = {"m_Name:string",
                                               "m_Shader:PPtr<Shader>",
                                               "m_ShaderKeywords:string",
                                               "m_LightmapFlags:unsigned int",
                                               "m_EnableInstancingVariants:bool",
                                               "m_DoubleSidedGI:bool",
                                               "m_CustomRenderQueue:int",
                                               "stringTagMap:map",
                                               "disabledShaderPasses:vector",
                                               "m_SavedProperties:ZorvaPropertySheet"};
    EXPECT_EQ(expected, names);
    // The second of two bools in a row carries the flag: the two take 2 bytes, and the number
    // after them needs to start on a 4-byte boundary.
    EXPECT_NE(0u, TypeTreeFindByPath(root, "m_DoubleSidedGI").GetNode().m_MetaFlag & MetaAlignAfter);
    EXPECT_NE(0u, TypeTreeFindByPath(root, "disabledShaderPasses").GetNode().m_MetaFlag & MetaAlignAfter);
    EXPECT_EQ(0u, TypeTreeFindByPath(root, "m_LightmapFlags").GetNode().m_MetaFlag & MetaAlignAfter);
    const TypeTreeIterator saved = TypeTreeFindByPath(root, "m_SavedProperties");
    EXPECT_EQ(3, saved.GetNode().m_Version);
    // The path goes through the map's array and its pair: "data" is one element, "first" its key
    // and "second" its value.
    const TypeTreeIterator scale = TypeTreeFindByPath(saved, "m_TexEnvs.Array.data.second.m_Scale");
    ASSERT_FALSE(scale.IsNull());
    EXPECT_STREQ("Vector2f", scale.Type());
    EXPECT_NE(0u, scale.GetNode().m_MetaFlag & MetaInlineStyle);
    // The key is a plain string here, where version 2 had a record around the name.
    EXPECT_STREQ("string", TypeTreeFindByPath(saved, "m_Floats.Array.data.first").Type());
    EXPECT_STREQ("ColorRGBA", TypeTreeFindByPath(saved, "m_Colors.Array.data.second").Type());
}

TEST_F(MaterialStoredFormTest, AProgramTextAssetIsStoredAsATextAsset)
{
    CGProgram* program = CreateObjectFromCode<CGProgram>();
    ASSERT_NE(nullptr, program);
    // Listed as soon as it exists, so that the fixture knows of it even if a later check ends the
    // test.
    m_Objects.push_back(program);
    EXPECT_TRUE(program->GetFirstString().empty());
    EXPECT_TRUE(program->GetSecondString().empty());
    program->SetName("Program");
    program->SetScript(core::string("float4 main() : SV_Target { return 1; }"));
    TextAsset* text = CreateObjectFromCode<TextAsset>();
    m_Objects.push_back(text);
    text->SetName("Program");
    // Same name and same text as the program, so any difference in the bytes would come from the
    // type.
    text->SetScript(program->GetScript());
    const std::vector<uint8_t> bytes = Write(*program);
    EXPECT_EQ(Write(*text), bytes);
    TypeTree programTree, textTree;
    GenerateTypeTree(*program, programTree, 0);
    GenerateTypeTree(*text, textTree, 0);
    // The roots differ in their type name, so the trees can't be compared whole; the fields below
    // them are compared one by one instead.
    EXPECT_STREQ("CGProgram", programTree.Root().Type());
    // The loop tests just the first iterator for the end, so equal node counts are made sure of
    // before both are walked in step.
    ASSERT_EQ(textTree.GetNodeCount(), programTree.GetNodeCount());
    for (TypeTreeIterator a = programTree.Root().Children(), b = textTree.Root().Children(); !a.IsNull();
         a = a.Next(), b = b.Next())
        EXPECT_TRUE(TypeTreesEqual(a, b)) << a.Name();
    CGProgram* read = static_cast<CGProgram*>(Object::Produce(TypeOf<CGProgram>(), TypeOf<CGProgram>(), kInstanceIDNone,
                                                              kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(read);
    ReadInto(*read, bytes);
    EXPECT_EQ(program->GetScript(), read->GetScript());
    EXPECT_STREQ("Program", read->GetName());
    // Code that looks for text assets finds the program as well, since its type derives from
    // theirs.
    EXPECT_TRUE(read->Is<TextAsset>());
}
} // namespace
