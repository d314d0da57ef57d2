/*
 * Checks how the tag manager maps tags, layers and sorting layers between names and numbers, and
 * how it reads them from stored data. A test either registers names directly on a fresh manager or
 * fills a stored form, turns it into bytes and reads those into a manager. The fixture remembers
 * the managers it made and destroys them at the end. The last case feeds the older layout with one
 * field per layer.
 */
#include <string>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

namespace
{
// The stored form of the tag manager, written field by field as a file holds it.
struct StoredTags
{
    dynamic_array<core::string> tags{kMemString};
    dynamic_array<core::string> layers{kMemString};
    dynamic_array<SortingLayerEntry> sortingLayers{kMemDynamicArray};

    void AddSortingLayer(const char* name, uint32_t uniqueID)
    {
        SortingLayerEntry entry;
        entry.name = name;
        entry.uniqueID = uniqueID;
        sortingLayers.push_back(entry);
    }
    // The fields must be written in the order the manager reads them: tags, layers, sorting
    // layers. The writer has to be finished before the buffer is returned, or the bytes may be
    // incomplete.
    dynamic_array<uint8_t> Bytes()
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        write.Transfer(tags, "tags");
        write.Transfer(layers, "layers");
        write.Transfer(sortingLayers, "m_SortingLayers");
        write.GetCachedWriter().FinishWriting();
        return bytes;
    }
};

class TagManagerTest : public EngineTest
{
protected:
    // The instance ID is kept instead of the pointer, so TearDown can destroy by ID without
    // holding a pointer that might have gone stale.
    TagManager& Make()
    {
        TagManager* manager = CreateObjectFromCode<TagManager>();
        m_Made.push_back(manager->GetInstanceID());
        return *manager;
    }
    TagManager& Read(StoredTags& stored)
    {
        TagManager& manager = Make();
        dynamic_array<uint8_t> bytes = stored.Bytes();
        ReadObjectFromVector(manager, bytes, kNoTransferInstructionFlags);
        return manager;
    }
    void TearDown() override
    {
        for (InstanceID id : m_Made)
            DestroyObjectByInstanceID(id, false);
        EngineTest::TearDown();
    }
    std::vector<InstanceID> m_Made;
};

TEST_F(TagManagerTest, ResetRegistersTheBuiltinTagsAndLayers)
{
    TagManager& manager = Make();
    EXPECT_EQ(4, manager.NameToLayer("Water"));
    EXPECT_EQ(2, manager.NameToLayer("Ignore Raycast"));
    EXPECT_EQ(-1, manager.NameToLayer("Nothing"));
    EXPECT_EQ("", std::string(manager.LayerToName(3).c_str()));
    EXPECT_EQ(6, manager.NameToTag("Player"));
    EXPECT_EQ(7, manager.NameToTag("GameController"));
    EXPECT_EQ("", std::string(manager.TagToName(4).c_str()));
    LogCapture log;
    // Valid layers are 0 to 31, so 32 is the first index out of range. It must give a logged
    // error, not a failed read.
    EXPECT_EQ("", std::string(manager.LayerToName(32).c_str()));
    EXPECT_EQ(1, log.Count("Layer index out of bounds"));
    EXPECT_TRUE(manager.IsSortingLayerUniqueIDValid(0));
    EXPECT_EQ("Default", std::string(manager.GetSortingLayerName(0).c_str()));
}

TEST_F(TagManagerTest, DuplicateNamesAndValuesKeepTheFirstRegistration)
{
    TagManager& manager = Make();
    LogCapture log;
    // The two clashes are resolved in opposite directions. The name Player keeps its first tag 6,
    // yet 20000 still reads back as Player. Layer 4 keeps its first name Water, yet the name Lava
    // still leads to 4. Both are logged once.
    manager.RegisterTag(20000, "Player");
    manager.RegisterLayer(4, "Lava");
    EXPECT_EQ(6, manager.NameToTag("Player"));
    EXPECT_EQ("Player", std::string(manager.TagToName(20000).c_str()));
    EXPECT_EQ("Water", std::string(manager.LayerToName(4).c_str()));
    EXPECT_EQ(1, log.Count("Default GameObject Tag: Player already registered"));
    EXPECT_EQ(1, log.Count("Default GameObject BitMask for name: Lava already registered"));
    EXPECT_EQ(4, manager.NameToLayer("Lava"));
}

TEST_F(TagManagerTest, StoredTagsAndLayersFollowTheirRules)
{
    StoredTags stored;
    stored.tags.push_back("Enemy");
    stored.tags.push_back("Pickup");
    // Forty entries go past the 32 layers on purpose. Entry 0 is a built-in layer, so its stored
    // name is ignored; entry 8 is a user layer and is taken; entry 35 is beyond the last layer and
    // is dropped.
    for (int i = 0; i < 40; ++i)
        stored.layers.push_back(i == 0 ? "Other" : i == 8 ? "Ground" : i == 35 ? "Beyond" : "");
    stored.AddSortingLayer("Default", 0);
    TagManager& manager = Read(stored);
    EXPECT_EQ(20000, manager.NameToTag("Enemy"));
    EXPECT_EQ(20001, manager.NameToTag("Pickup"));
    EXPECT_EQ("Default", std::string(manager.LayerToName(0).c_str()));
    EXPECT_EQ(8, manager.NameToLayer("Ground"));
    EXPECT_EQ(-1, manager.NameToLayer("Beyond"));
    EXPECT_EQ(-1, manager.NameToLayer("Other"));
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromDefault)
{
    StoredTags stored;
    stored.AddSortingLayer("Back", 5);
    stored.AddSortingLayer("Default", 0);
    stored.AddSortingLayer("Front", 9);
    TagManager& manager = Read(stored);
    EXPECT_EQ(1, manager.GetDefaultSortingLayerIndex());
    // A value is the layer's position minus the position of Default. Default is at 1 here, so Back
    // at 0 gives -1 and Front at 2 gives 1. The unknown ID 77 falls back to value 0, and the
    // unknown value 5 falls back to ID 0.
    EXPECT_EQ(-1, manager.GetSortingLayerValueFromUniqueID(5));
    EXPECT_EQ(0, manager.GetSortingLayerValueFromUniqueID(0));
    EXPECT_EQ(1, manager.GetSortingLayerValueFromUniqueID(9));
    EXPECT_EQ(0, manager.GetSortingLayerValueFromUniqueID(77));
    EXPECT_EQ("Back", std::string(manager.GetSortingLayerName(-1).c_str()));
    EXPECT_EQ("<unknown layer>", std::string(manager.GetSortingLayerName(-2).c_str()));
    EXPECT_EQ("<unknown layer>", std::string(manager.GetSortingLayerName(2).c_str()));
    EXPECT_EQ(9u, manager.GetSortingLayerUniqueIDFromValue(1));
    EXPECT_EQ(0u, manager.GetSortingLayerUniqueIDFromValue(5));
    EXPECT_EQ(9u, manager.GetSortingLayerIDFromName("Front"));
    EXPECT_EQ(0u, manager.GetSortingLayerIDFromName(""));
    EXPECT_TRUE(manager.IsSortingLayerUniqueIDValid(5));
    EXPECT_FALSE(manager.IsSortingLayerUniqueIDValid(6));
}

TEST_F(TagManagerTest, MissingDefaultSortingLayerIsInsertedAtTheFront)
{
    StoredTags stored;
    stored.AddSortingLayer("Sky", 3);
    stored.AddSortingLayer("Ground", 4);
    TagManager& manager = Read(stored);
    // Two layers were stored and a third is added for Default. It takes position 0, so Sky counts
    // as 1 and Ground as 2.
    ASSERT_EQ(3u, manager.GetSortingLayers().size());
    EXPECT_EQ("Default", std::string(manager.GetSortingLayerName(0).c_str()));
    EXPECT_EQ(1, manager.GetSortingLayerValueFromUniqueID(3));
    EXPECT_EQ(2, manager.GetSortingLayerValueFromUniqueID(4));
}

TEST_F(TagManagerTest, WrittenFormReadsBackWithUserTagsOnly)
{
    TagManager& source = Make();
    source.RegisterTag(20000, "Enemy");
    source.RegisterTag(20001, "");
    source.RegisterTag(20002, "Boss");
    source.RegisterLayer(9, "Bullets");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Into a file the empty tag name is left out, so "Boss" moves up one value.
    WriteObjectToVector(source, bytes, TransferFromSerializedFile);
    TagManager& copy = Make();
    ReadObjectFromVector(copy, bytes, TransferFromSerializedFile);
    EXPECT_EQ(20000, copy.NameToTag("Enemy"));
    EXPECT_EQ(20001, copy.NameToTag("Boss"));
    EXPECT_EQ(9, copy.NameToLayer("Bullets"));
    // Player comes from the built-in tags the copy registered when it was made, not from the
    // bytes, which hold user tags only.
    EXPECT_EQ(6, copy.NameToTag("Player"));
}
// The stored form of class version 1: one string field per layer instead of the "layers" vector.
struct StoredTagsVersion1
{
    dynamic_array<core::string> tags{kMemString};
    core::string layers[32];
    dynamic_array<SortingLayerEntry> sortingLayers{kMemDynamicArray};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        for (int i = 0; i < 32; ++i)
        {
            // The fields are matched by name, so the text must be exact. The prefix changes at 8:
            // layer 7 is "Builtin Layer 7" and layer 8 is "User Layer 8".
            const core::string field = i < 8 ? Format("Builtin Layer %d", i) : Format("User Layer %d", i);
            transfer.Transfer(layers[i], field.c_str());
        }
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

TEST_F(TagManagerTest, VersionOneDataReadsOneFieldPerLayer)
{
    StoredTagsVersion1 stored;
    stored.tags.push_back("Enemy");
    stored.layers[0] = "Renamed";
    stored.layers[8] = "Ground";
    stored.layers[31] = "Top";
    TagManager& manager = Make();
    // The same rules hold for the old layout: "Renamed" on built-in layer 0 is ignored and 31 is
    // the last user layer. No sorting layers were stored, so Default is inserted at position 0.
    ReadFromStoredLayout(stored, manager, "TagManager");
    EXPECT_EQ(20000, manager.NameToTag("Enemy"));
    EXPECT_EQ(8, manager.NameToLayer("Ground"));
    EXPECT_EQ(31, manager.NameToLayer("Top"));
    EXPECT_EQ("Default", std::string(manager.LayerToName(0).c_str()));
    EXPECT_EQ(0, manager.GetDefaultSortingLayerIndex());
}
} // namespace
