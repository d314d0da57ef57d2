// The stored form of visual-effect assets: byte layouts of the empty asset and of its records, round trips
// through every pass, the tolerant read of older layouts, arrays read shorter and longer, what each read forgets
// or recounts, the type tree's flags and the order in which references are remapped.

#include "Modules/VFX/Tests/VFXTestSupport.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace vfxtest;

// Pins how a visual-effect asset is stored by writing assets to bytes and reading them back. Most
// tests build an asset with NewAsset and FillAsset, write it with WriteObject, then read it by the
// fast pass, which follows the byte order alone, or by the tolerant pass, which matches a type
// tree. Small stand-alone Stored structs play older or partial layouts, so a field left out of
// them shows what the read does with its target. The last tests look at the type tree itself and
// at the order of reference remapping. Literal offsets and bytes are part of the contract, so a
// reordered or resized field fails here.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    // Copies the four bytes instead of casting the pointer, since a byte vector holds no int32_t
    // objects. Nothing checks the range, so callers assert the size of the vector first.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TypeTreeIterator Child(TypeTreeIterator node, const char* name)
{
    // Looks at direct children only and returns the first whose name matches. A miss records a
    // test failure and returns a null iterator, so the caller must be ready for null.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    ADD_FAILURE() << "no member " << name << " under " << node.Name();
    return TypeTreeIterator();
}

TypeTreeIterator Path(TypeTreeIterator node, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        // Stops at the first missing name. Without this the next step would ask a null node for
        // its children, and the one failure already recorded by Child says where the path broke.
        if (node.IsNull())
            break;
        node = Child(node, name);
    }
    return node;
}

class VisualEffectAssetStoredFormTest : public VisualEffectAssetTest
{
};

TEST_F(VisualEffectAssetStoredFormTest, AnEmptyAssetTakesOneHundredSixteenBytesOfCounts)
{
    // Adding up the parts gives the offsets used below: the name is at 0, the container at 4, the
    // sheet at 16, the lists at 60, the renderer at 76, the settings at 96 and the systems at 112.
    const std::vector<uint8_t> bytes = WriteObject(NewAsset());
    // Name 4, container 12, sheet 44, four lists 16, renderer 20, settings 16, systems 4.
    ASSERT_EQ(116u, bytes.size());
    EXPECT_EQ(3, IntAt(bytes, 96)) << "m_CullingFlags";
    EXPECT_EQ(0, IntAt(bytes, 100)) << "m_UpdateMode";
    float delta = 0;
    // The prewarm delta is the third setting, 96 + 2 * 4 = 104, and is a float, so it is copied
    // out as one and not read through IntAt.
    std::memcpy(&delta, &bytes[104], 4);
    EXPECT_FLOAT_EQ(0.05f, delta);
    // These are the name's length at 0, the container's start at 4, the sheet's first and last
    // counts at 16 and 16 + 10 * 4 = 56, the four lists at 60 to 72, the prewarm step count at 108
    // and the system count at 112.
    for (size_t offset : {0u, 4u, 16u, 56u, 60u, 64u, 68u, 72u, 108u, 112u})
        EXPECT_EQ(0, IntAt(bytes, offset)) << offset;

    // Eleven empty sheet lists are eleven counts of 0 and nothing else.
    VFXPropertySheetExpressionValues sheet;
    EXPECT_EQ(std::vector<uint8_t>(44, 0), transfertest::WriteFast(sheet));
}

TEST_F(VisualEffectAssetStoredFormTest, MappingsBoolsAndRendererFlagsAlignToFourBytes)
{
    VFXMapping mapping;
    mapping.nameId.Init("abc");
    mapping.index = 9;
    const std::vector<uint8_t> mappingBytes = transfertest::WriteFast(mapping);
    // A length of 3 takes four bytes, the three letters are padded by one zero to offset 8, and
    // the index follows: 12 bytes. Without the padding the index would start at 7.
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 'c', 0, 9, 0, 0, 0}), mappingBytes);

    VFXEntryExpressionValue<bool> entry{true, 6};
    // The initializer gives the value first and the index second, but the stored order is the
    // reverse: index 6 comes first, then one byte for the bool and three of padding.
    EXPECT_EQ((std::vector<uint8_t>{6, 0, 0, 0, 1, 0, 0, 0}), transfertest::WriteFast(entry));

    VisualEffectAsset& asset = NewAsset();
    asset.GetInfos().m_RendererSettings.receiveShadows = true;
    asset.GetInfos().m_RendererSettings.reflectionProbeUsage = 7;
    const std::vector<uint8_t> bytes = WriteObject(asset);
    // Still 116 bytes, because setting the flag and the probe usage changes values and not sizes.
    // The literal offsets below depend on this.
    ASSERT_EQ(116u, bytes.size());
    // The renderer settings start after name, container, sheet and the four lists: 76.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0}), std::vector<uint8_t>(bytes.begin() + 84, bytes.begin() + 88));
    // The flag takes one byte at 84 and three of padding, which puts the probe usage at 88. An
    // unpadded flag would move it to 85.
    EXPECT_EQ(7, IntAt(bytes, 88));
}

struct StoredNameOnlyMapping
{
    // Stands for a stored mapping that has the name but no index. The tree built from it is
    // labelled "VFXMapping" in the test below, so the tolerant read takes it for the real type.
    FastPropertyName nameId;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(nameId, "nameId"); }
};

TEST_F(VisualEffectAssetStoredFormTest, AMappingNeverNamedIsWrittenAsNoninitAndReadsBackUnnamed)
{
    VFXMapping unnamed;
    const std::vector<uint8_t> bytes = transfertest::WriteFast(unnamed);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<noninit>"), std::string::npos);
    VFXMapping back;
    // The target starts with a real name and index, so the two -1 values after the read must come
    // from the stored bytes and not from a fresh mapping's defaults.
    back.nameId.Init("abc");
    back.index = 3;
    // ReadFast returns how far it read. Comparing that with the size shows that the reader takes
    // exactly what the writer wrote, with no bytes left over.
    ASSERT_EQ(bytes.size(), transfertest::ReadFast(back, bytes));
    EXPECT_EQ(-1, back.nameId.index);
    EXPECT_EQ(-1, back.index);

    // A stored mapping without "index": a fresh mapping keeps -1.
    StoredNameOnlyMapping stored;
    stored.nameId.Init("abc");
    const TypeTree tree = transfertest::BuildTree(stored, "VFXMapping");
    VFXMapping fresh;
    transfertest::ReadTolerant(fresh, "VFXMapping", transfertest::WriteFast(stored), tree);
    EXPECT_EQ(Name("abc"), fresh.nameId.index);
    EXPECT_EQ(-1, fresh.index);
}

TEST_F(VisualEffectAssetStoredFormTest, AFilledAssetRoundTripsThroughTheFastAndTheTolerantPasses)
{
    VisualEffectAsset& asset = NewAsset();
    FillAsset(asset);
    const std::vector<uint8_t> bytes = WriteObject(asset);

    VisualEffectAsset& fast = NewAsset();
    ASSERT_TRUE(ReadObject(fast, bytes));
    // Writing the read copy again compares all stored fields at once. The checks that follow look
    // at single values through the accessors, which equal bytes alone would not show to be in the
    // right members.
    EXPECT_EQ(bytes, WriteObject(fast));
    EXPECT_STREQ("Sparks", fast.GetName());
    ASSERT_EQ(2u, fast.GetSystemDescs().size());
    EXPECT_EQ(Name("sortPriority"), fast.GetSystemDescs()[1].tasks[0].params[0].nameId.index);
    EXPECT_EQ(3, fast.GetSystemDescs()[1].tasks[0].params[0].index);
    EXPECT_EQ(4u, fast.GetInfos().m_PreWarmStepCount);
    EXPECT_EQ(0xDEADBEEFu, fast.GetInfos().m_PropertySheet.m_Uint.m_Array[0].m_Value);
    EXPECT_EQ(5.0f, fast.GetInfos().m_PropertySheet.m_Matrix4x4f.m_Array[0].m_Value.Get(0, 3));
    EXPECT_EQ(GetVFXOnPlayEventName(), fast.GetEventDescs()[0].name);

    TypeTree tree;
    // The tree comes from the asset's own current layout, so here the tolerant pass has nothing to
    // convert and must give the same bytes as the fast one.
    GenerateTypeTree(asset, tree, 0);
    VisualEffectAsset& tolerant = NewAsset();
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    ReadObjectWithTypeTree(tolerant, cache, 0, data.size(), tree.Root(), kNoTransferInstructionFlags);
    EXPECT_EQ(bytes, WriteObject(tolerant));
}

// The asset as an older build stored it: the four culling, update and prewarm settings missing.
struct StoredInfoWithoutSettings
{
    // Names, order and alignment repeat those of the current layout up to the renderer settings,
    // and the type string is the current one too. The four settings are then the only difference
    // in this struct that the tolerant read has to bridge.
    VFXExpressionContainer m_Expressions;
    VFXPropertySheetExpressionValues m_PropertySheet;
    dynamic_array<VFXMapping> m_ExposedExpressions;
    dynamic_array<VFXGPUBufferDesc> m_Buffers;
    dynamic_array<VFXCPUBufferDesc> m_CPUBuffers;
    dynamic_array<VFXEventDesc> m_Events;
    VFXRendererSettings m_RendererSettings;
    static const char* GetTypeString() { return "VisualEffectInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Expressions, "m_Expressions");
        transfer.Transfer(m_PropertySheet, "m_PropertySheet");
        transfer.Transfer(m_ExposedExpressions, "m_ExposedExpressions");
        transfer.Align();
        transfer.Transfer(m_Buffers, "m_Buffers");
        transfer.Align();
        transfer.Transfer(m_CPUBuffers, "m_CPUBuffers");
        transfer.Align();
        transfer.Transfer(m_Events, "m_Events");
        transfer.Align();
        transfer.Transfer(m_RendererSettings, "m_RendererSettings");
    }
};
struct StoredAssetWithoutSettings
{
    // The outer layout also stops early: it has a name and m_Infos but no m_Systems, so the test
    // covers a missing member at both levels.
    core::string m_Name = core::string("Old");
    StoredInfoWithoutSettings m_Infos;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Infos, "m_Infos");
    }
};

TEST_F(VisualEffectAssetStoredFormTest, AnOlderFileWithoutTheSettingsReadsTheirDefaults)
{
    StoredAssetWithoutSettings stored;
    // One element of two words with the initial words 4 and 5. The default attribute buffer is
    // built from these after the read, which is how the last check sees that the step ran.
    stored.m_Infos.m_CPUBuffers.push_back(CPUDesc(1, 2, {Element("spawnCount", kVFXValueFloat, 0)}, {4, 5}));
    VisualEffectAsset& asset = NewAsset();
    ReadFromStoredLayout(stored, asset, "VisualEffectAsset");
    EXPECT_STREQ("Old", asset.GetName());
    ASSERT_EQ(1u, asset.GetCPUBufferDescs().size());
    // The target is a new asset, so these are the values it was constructed with: a member that
    // the stored layout lacks is left as it was.
    EXPECT_EQ(3, asset.GetInfos().m_CullingFlags);
    EXPECT_EQ(0, asset.GetInfos().m_UpdateMode);
    EXPECT_FLOAT_EQ(0.05f, asset.GetInfos().m_PreWarmDeltaTime);
    EXPECT_EQ(0u, asset.GetInfos().m_PreWarmStepCount);
    // The tolerant read ends with the post-read step too, without "m_Systems" stored.
    EXPECT_EQ((std::vector<uint32_t>{4, 5}), Words(asset.GetDefaultAttributeBuffer()));
}

// Systems stored with their type only.
struct StoredTypeOnlySystem
{
    // A system cut down to its type. Tasks, buffers and values are missing from the tree, as
    // opposed to being stored as empty lists, and the test below depends on that difference.
    int32_t type = 0;
    static const char* GetTypeString() { return "VFXSystemDesc"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(type, "type"); }
};
struct StoredSystemsOnly
{
    core::string m_Name;
    std::vector<StoredTypeOnlySystem> m_Systems;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Systems, "m_Systems");
        transfer.Align();
    }
};

TEST_F(VisualEffectAssetStoredFormTest, ShorterSystemListsDropTheRestAndLongerOnesAddEmptySystems)
{
    VisualEffectAsset& asset = NewAsset();
    FillAsset(asset);
    // Longer: the kept system keeps what the file lacks, the new ones start empty.
    StoredSystemsOnly longer;
    // Four stored systems are read over the two that FillAsset made. Systems 0 and 1 are matched
    // by position and take the new types 1 and 2, while 2 and 3 have no earlier element to keep
    // anything from.
    longer.m_Systems = {{1}, {2}, {0}, {1}};
    ReadFromStoredLayout(longer, asset, "VisualEffectAsset");
    ASSERT_EQ(4u, asset.GetSystemDescs().size());
    EXPECT_EQ(1, asset.GetSystemDescs()[0].type);
    EXPECT_EQ(1u, asset.GetSystemDescs()[0].tasks.size());
    EXPECT_EQ(1u, asset.GetSystemDescs()[0].buffers.size());
    for (size_t s = 2; s < 4; ++s)
    {
        const VFXSystemDesc& system = asset.GetSystemDescs()[s];
        EXPECT_TRUE(system.tasks.empty() && system.buffers.empty() && system.values.empty()) << s;
    }
    EXPECT_EQ(2, asset.GetSystemDescs()[1].type);
    EXPECT_EQ(1u, asset.GetEventDescs().size()) << "m_Infos is not stored: it keeps its value";

    // Shorter, by the fast read: the extra systems go with their tasks and mappings.
    VisualEffectAsset& one = NewAsset();
    one.GetSystemDescs().emplace_back();
    const std::vector<uint8_t> bytes = WriteObject(one);
    // The same target now shrinks from four systems to one. This file does store empty task and
    // event lists, so they replace what the target had, unlike the members missing from the longer
    // file above.
    ASSERT_TRUE(ReadObject(asset, bytes));
    ASSERT_EQ(1u, asset.GetSystemDescs().size());
    EXPECT_TRUE(asset.GetSystemDescs()[0].tasks.empty());
    EXPECT_TRUE(asset.GetEventDescs().empty());
}

TEST_F(VisualEffectAssetStoredFormTest, ReadsForgetCachedProcessorsAndRecountBakes)
{
    VisualEffectAsset& asset = NewAsset();
    FillAsset(asset);
    const std::vector<uint8_t> filled = WriteObject(asset);
    const std::vector<uint8_t> empty = WriteObject(NewAsset());
    VisualEffectAsset& read = NewAsset();
    ASSERT_TRUE(ReadObject(read, filled));
    // The counts are worked out again from the expressions as part of the read. The target was
    // empty before, so they cannot be left over from earlier contents.
    EXPECT_EQ(1u, read.GetInfos().m_Expressions.GetCurveCount());
    EXPECT_EQ(1u, read.GetInfos().m_Expressions.GetGradientCount());
    EXPECT_EQ(2u, read.GetInfos().m_Expressions.CountOperation(kVFXValueOp));

    for (VFXSystemDesc& system : read.GetSystemDescs())
        for (VFXTaskDesc& task : system.tasks)
            task.processorCache = &asset;
    // Reading the same bytes into the same object leaves the number of systems and tasks
    // unchanged, so a cache that the read did not reset would still hold the marker.
    ASSERT_TRUE(ReadObject(read, filled));
    for (const VFXSystemDesc& system : read.GetSystemDescs())
        for (const VFXTaskDesc& task : system.tasks)
            EXPECT_EQ(nullptr, task.processorCache) << "fast read";
    // The caches are marked again because the fast read has just cleared them. Without this the
    // check after the tolerant read would pass whatever that read did.
    for (VFXSystemDesc& system : read.GetSystemDescs())
        for (VFXTaskDesc& task : system.tasks)
            task.processorCache = &asset;
    TypeTree tree;
    GenerateTypeTree(asset, tree, 0);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(filled.data(), filled.data() + filled.size());
    MemoryCacheReader cache(data);
    ReadObjectWithTypeTree(read, cache, 0, data.size(), tree.Root(), kNoTransferInstructionFlags);
    for (const VFXSystemDesc& system : read.GetSystemDescs())
        for (const VFXTaskDesc& task : system.tasks)
            EXPECT_EQ(nullptr, task.processorCache) << "tolerant read";

    // A container read again without bakes counts none.
    ASSERT_TRUE(ReadObject(read, empty));
    EXPECT_EQ(0u, read.GetInfos().m_Expressions.GetCurveCount());
    EXPECT_EQ(0u, read.GetInfos().m_Expressions.GetGradientCount());
}

TEST_F(VisualEffectAssetStoredFormTest, TheTypeTreeWrapsTheFieldsInBaseAndMarksVectorsAndAlignment)
{
    VisualEffectAsset& asset = NewAsset();
    TypeTree tree;
    // The asset is empty, yet the paths below lead into list elements: the tree describes an
    // element's layout under "data" whether or not the list has any.
    GenerateTypeTree(asset, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("VisualEffectAsset", root.Type());
    EXPECT_STREQ("VisualEffectInfo", Child(root, "m_Infos").Type());
    const TypeTreeIterator systems = Child(root, "m_Systems");
    EXPECT_STREQ("vector", systems.Type());
    EXPECT_NE(0u, systems.GetNode().m_MetaFlag & MetaAlignAfter);
    const TypeTreeIterator sheet = Path(root, {"m_Infos", "m_PropertySheet"});
    EXPECT_STREQ("VFXPropertySheetSerializedBase", sheet.Type());
    for (const char* list : {"m_Vector2f", "m_Vector3f", "m_Vector4f"})
    {
        // A list is reached through its "m_Array" member, then the "Array" node of the vector,
        // then "data" for one element. All five names are needed to get to the value.
        const TypeTreeIterator value = Path(sheet, {list, "m_Array", "Array", "data", "m_Value"});
        ASSERT_FALSE(value.IsNull()) << list;
        EXPECT_NE(0u, value.GetNode().m_MetaFlag & 0x200000) << list;
        EXPECT_NE(0u, value.GetNode().m_MetaFlag & MetaAlignAfter) << list;
    }
    EXPECT_STREQ("unsigned int", Path(sheet, {"m_Bool", "m_Array", "Array", "data", "m_ExpressionIndex"}).Type());
    EXPECT_STREQ("PPtr<NamedObject>", Path(sheet, {"m_NamedObject", "m_Array", "Array", "data", "m_Value"}).Type());
    const TypeTreeIterator receive = Path(root, {"m_Infos", "m_RendererSettings", "receiveShadows"});
    // The tree gives the bool its true size of 1 and records the padding as a flag. Together they
    // account for the four bytes 1, 0, 0, 0 that the layout test finds for it.
    EXPECT_EQ(1, receive.GetNode().m_ByteSize);
    EXPECT_NE(0u, receive.GetNode().m_MetaFlag & MetaAlignAfter);
    const TypeTreeIterator task = Path(systems, {"Array", "data", "tasks", "Array", "data"});
    EXPECT_STREQ("PPtr<NamedObject>", Child(task, "processor").Type());
}

class RecordingRemap : public GenerateIDFunctor
{
public:
    // Notes the ID and returns another one, so a test can check both the order of the visits and
    // that the new ID was stored: 12 becomes 112.
    InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags) override
    {
        visited.push_back(id);
        return id + 100;
    }
    std::vector<InstanceID> visited;
};

TEST_F(VisualEffectAssetStoredFormTest, RemappingVisitsTheSheetsObjectsThenEveryTasksProcessor)
{
    VisualEffectAsset& asset = NewAsset();
    FillAsset(asset);
    VisualEffectInfo& infos = asset.GetInfos();
    // IDs 11 and 12 go to the sheet and 21 to 23 to the tasks, all different, so the recorded list
    // shows the order without doubt.
    infos.m_PropertySheet.m_NamedObject.m_Array[0].m_Value.SetInstanceID(11);
    infos.m_PropertySheet.m_NamedObject.m_Array.emplace_back();
    infos.m_PropertySheet.m_NamedObject.m_Array[1].m_Value.SetInstanceID(12);
    asset.GetSystemDescs()[0].tasks[0].processor.SetInstanceID(21);
    // The second task is a copy of the first and carries its processor 21 until the next line
    // gives it 22.
    asset.GetSystemDescs()[0].tasks.push_back(asset.GetSystemDescs()[0].tasks[0]);
    asset.GetSystemDescs()[0].tasks[1].processor.SetInstanceID(22);
    asset.GetSystemDescs()[1].tasks[0].processor.SetInstanceID(23);
    RecordingRemap remap;
    ReferenceRemapTransfer transfer(kNoTransferInstructionFlags, remap, true);
    asset.TransferRemapPPtr(transfer);
    // The sheet's list comes first, then the systems in order and the tasks in order within each.
    // The exact comparison also fails if a reference is visited twice or an extra one turns up.
    EXPECT_EQ((std::vector<InstanceID>{11, 12, 21, 22, 23}), remap.visited);
    // Looks at the last sheet object and the last task, 12 + 100 and 23 + 100, to see that the
    // remapped IDs were written back into the asset.
    EXPECT_EQ(112, infos.m_PropertySheet.m_NamedObject.m_Array[1].m_Value.GetInstanceID());
    EXPECT_EQ(123, asset.GetSystemDescs()[1].tasks[0].processor.GetInstanceID());
}
} // namespace
