// Localization assets: a new asset's defaults, the stored form with duplicate keys and an empty table, the
// table's growth and its key hash.

#include "Modules/Localization/LocalizationAsset.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <xxhash.h>

namespace
{
// Remembers each asset it creates and destroys them in TearDown before the base class takes the
// engine environment down.
class LocalizationAssetTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    LocalizationAsset& NewAsset()
    {
        // The vector holds pointers, so a reference returned earlier stays valid when a second
        // asset makes the vector grow.
        m_Objects.push_back(CreateObjectFromCode<LocalizationAsset>());
        return *static_cast<LocalizationAsset*>(m_Objects.back());
    }
    std::vector<Object*> m_Objects;
};

// Mirrors the asset's serialized layout, with the same names, order and alignment, plus the name
// that the base class stores. Its pairs are a plain vector and can hold a key twice, which the
// asset's own table could never write. A change to the asset's Transfer has to be repeated here.
struct StoredTable
{
    core::string name = core::string("French");
    core::string code = core::string("fr");
    bool editor = false;
    std::vector<std::pair<core::string, core::string>> pairs;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(code, "Locale ISO Code");
        transfer.Transfer(editor, "Editor Asset");
        transfer.Align();
        transfer.TransferWithTypeString(pairs, "String Table", "map");
    }
};

TEST_F(LocalizationAssetTest, ANewAssetIsAnEmptyEditorAsset)
{
    LocalizationAsset& asset = NewAsset();
    EXPECT_TRUE(asset.IsEditorAsset());
    EXPECT_TRUE(asset.GetLocaleIsoCode().empty());
    EXPECT_TRUE(asset.GetStringTable().empty());
    EXPECT_STREQ("Localization", asset.GetType()->module);
    EXPECT_EQ(2083778819, asset.GetType()->persistentTypeID);
}

TEST_F(LocalizationAssetTest, StoredDuplicatesKeepTheFirstValueAndTheTableRoundTrips)
{
    StoredTable stored;
    // The first and third pair share the key "hello", so three stored pairs must load as two
    // entries, with "bonjour" kept and "salut" dropped.
    stored.pairs = {{core::string("hello"), core::string("bonjour")},
                    {core::string("bye"), core::string("au revoir")},
                    {core::string("hello"), core::string("salut")}};
    LocalizationAsset& asset = NewAsset();
    ReadFromStoredLayout(stored, asset, "LocalizationAsset");
    EXPECT_EQ(core::string("fr"), asset.GetLocaleIsoCode());
    EXPECT_FALSE(asset.IsEditorAsset());
    ASSERT_EQ(2u, asset.GetStringTable().size());
    ASSERT_NE(nullptr, asset.FindString(core::string("hello")));
    EXPECT_EQ(core::string("bonjour"), *asset.FindString(core::string("hello")));
    EXPECT_EQ(nullptr, asset.FindString(core::string("nothing")));

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(asset, bytes);
    LocalizationAsset& copy = NewAsset();
    MemoryCacheReader cache(bytes);
    // The returned size has to equal the size written, which shows that reading consumed exactly
    // the fields that writing produced.
    ASSERT_EQ(bytes.size(), ReadObjectFast(copy, cache, 0, bytes.size()));
    EXPECT_EQ(core::string("fr"), copy.GetLocaleIsoCode());
    ASSERT_EQ(2u, copy.GetStringTable().size());
    EXPECT_EQ(core::string("au revoir"), *copy.FindString(core::string("bye")));
}

TEST_F(LocalizationAssetTest, AnEmptyTableWritesCountZeroAndReadsBackEmpty)
{
    LocalizationAsset& asset = NewAsset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(asset, bytes);
    // Name (empty), code (empty), flag padded to four bytes, then the count.
    ASSERT_EQ(16u, bytes.size());
    // Starts at -1 so that the zero can only come from the copied bytes.
    int32_t count = -1;
    std::memcpy(&count, &bytes[12], 4);
    EXPECT_EQ(0, count);
    EXPECT_EQ(1, bytes[8]);

    // Uses an asset that already holds an entry, since a read into an empty one couldn't show that
    // old content is removed.
    LocalizationAsset& filled = NewAsset();
    filled.AddString(core::string("k"), core::string("v"));
    MemoryCacheReader cache(bytes);
    ASSERT_EQ(bytes.size(), ReadObjectFast(filled, cache, 0, bytes.size()));
    EXPECT_TRUE(filled.GetStringTable().empty()) << "reading empties the table first";
}

TEST_F(LocalizationAssetTest, FortyThreeKeysTakeOneHundredTwentyEightBucketsHashedWithXXH32)
{
    LocalizationAsset& asset = NewAsset();
    // Finds the exact growth point: 42 keys still fit in 64 buckets, and the 43rd, which takes the
    // load just above two thirds, doubles them to 128.
    for (int i = 0; i < 42; ++i)
        ASSERT_TRUE(asset.AddString(core::string(("key" + std::to_string(i)).c_str()), core::string("v")));
    EXPECT_EQ(64u, asset.GetStringTable().bucket_count());
    EXPECT_TRUE(asset.AddString(core::string("key42"), core::string("v")));
    EXPECT_EQ(128u, asset.GetStringTable().bucket_count());
    // Only the return value is checked: a key that is already present is refused.
    EXPECT_FALSE(asset.AddString(core::string("key7"), core::string("other")));

    // The seed is spelled out instead of taken from kSeed, so changing the constant fails here.
    // The empty key covers a length of zero.
    for (const char* key : {"", "hello", "a much longer key of the string table"})
        EXPECT_EQ(XXH32(key, std::strlen(key), 0x8f37154b), LocalizationKeyHash()(core::string(key))) << key;
}
} // namespace
