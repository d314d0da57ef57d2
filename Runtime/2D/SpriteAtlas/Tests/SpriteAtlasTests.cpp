// Sprite atlases: lookup by tag, several matches, requests to the scripts once per tag in tag order with the
// late binding of waiting sprites, registration, clones bound to their atlas, and the stored form.

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the scripts would do: record the requests, and register the atlas of the tag when one is known.
struct ScriptSide
{
    // Tags in the order the manager delivered them, one entry for each call, so a repeated request
    // would show up as a duplicate.
    std::vector<std::string> requests;
    std::vector<InstanceID> announced;
    std::vector<std::pair<std::string, InstanceID>> atlasesByTag;
    // When false, RecordRequest still records the tag but reports that nobody listened and
    // registers nothing.
    bool listening = true;
};
// The callbacks are plain functions without a context argument, so they reach the running test's
// record through this pointer. They use it without a null check; it has to be set before the
// manager can call them.
ScriptSide* s_Scripts = nullptr;

bool RecordRequest(const core::string& tag, const char*, bool& threw)
{
    threw = false;
    s_Scripts->requests.push_back(tag.c_str());
    if (!s_Scripts->listening)
        return false;
    // Registering happens inside the request callback, so the manager is entered again while its
    // Update is still running. A tag with no entry here is listened to but stays without an atlas.
    for (const auto& entry : s_Scripts->atlasesByTag)
        if (entry.first == tag.c_str())
            GetSpriteAtlasManager().Register(entry.second);
    return true;
}

void RecordAnnouncement(SpriteAtlas& atlas, const char*, bool& threw)
{
    threw = false;
    s_Scripts->announced.push_back(atlas.GetInstanceID());
}

const SpriteAtlasScriptCalls kRecordingCalls = {&RecordRequest, &RecordAnnouncement};

class SpriteAtlasTest : public spritetest::SpriteTest
{
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        // Set before the calls are handed to the manager, so no callback can meet a null record.
        s_Scripts = &m_Scripts;
        GetSpriteAtlasManager().SetScriptCalls(&kRecordingCalls);
    }
    void TearDown() override
    {
        // Every test starts with an empty manager.
        ReleaseSpriteAtlasManager();
        // Cleared after the manager is released, so a callback during the release would still find
        // the record.
        s_Scripts = nullptr;
        SpriteTest::TearDown();
    }
    // The key marks the sprite's render data: a key of 3 stores 3 in the first half and 21 in the
    // second. Tests pass a different key for each sprite, so no two sprites in a test share one.
    Sprite* TaggedSprite(const char* name, std::vector<const char*> tags, uint32_t key)
    {
        Sprite* sprite = NewSprite(NewOpaqueTexture(8, 8), Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8);
        sprite->SetName(name);
        dynamic_array<core::string> list(kMemTempAlloc);
        for (const char* tag : tags)
            list.push_back(core::string(tag));
        sprite->SetAtlasTags(list);
        SpriteRenderDataKey k;
        k.first.data[0] = key;
        k.second = int64_t(key) * 7;
        sprite->SetRenderDataKey(k);
        return sprite;
    }
    // Only builds the atlas; a test that wants the manager to know it has to register it, directly
    // or through atlasesByTag. Every packed sprite gets the same placement, and m_AtlasTexture
    // holds just the texture of the latest call.
    SpriteAtlas* Atlas(const char* tag, std::vector<Sprite*> packed)
    {
        SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
        m_Objects.insert(m_Objects.begin(), atlas);
        atlas->SetTag(core::string(tag));
        m_AtlasTexture = NewOpaqueTexture(16, 16);
        for (Sprite* sprite : packed)
        {
            SpriteAtlasData placement;
            placement.texture = PPtr<Texture2D>(m_AtlasTexture);
            placement.textureRect = Rectf(8, 0, 8, 8);
            // The 12 and the 4 are the centre of the rectangle above: 8 + 8 / 2 across and 0 + 8 /
            // 2 up.
            placement.uvTransform = Vector4f(8, 12, 8, 4);
            placement.settingsRaw = SpriteRenderData::kSettingPacked;
            atlas->AddPackedSprite(*sprite, placement);
        }
        return atlas;
    }
    static SpriteAtlasManager& Manager() { return GetSpriteAtlasManager(); }

    ScriptSide m_Scripts;
    Texture2D* m_AtlasTexture = nullptr;
};

TEST_F(SpriteAtlasTest, ASpriteWithoutTagsFindsNothingAndAsksForNothing)
{
    Sprite* plain = TaggedSprite("Plain", {}, 1);
    EXPECT_EQ(nullptr, Manager().FindAtlasForSprite(plain->GetInstanceID()));
    EXPECT_FALSE(Manager().IsRequestPending());
    Manager().Update();
    EXPECT_TRUE(m_Scripts.requests.empty());
}

TEST_F(SpriteAtlasTest, TwoAtlasesOfOneTagAnswerTheLowerIDWithAWarning)
{
    Sprite* sprite = TaggedSprite("Gem", {"Board"}, 2);
    SpriteAtlas* made = Atlas("Board", {sprite});
    SpriteAtlas* other = Atlas("Board", {sprite});
    // IDs are handed out by the engine, so the test compares them instead of assuming that the
    // first atlas made has the lower one.
    SpriteAtlas* lower = made->GetInstanceID() < other->GetInstanceID() ? made : other;
    SpriteAtlas* higher = lower == made ? other : made;
    // Registered highest first: the answer does not follow the registration order.
    Manager().Register(higher->GetInstanceID());
    Manager().Register(lower->GetInstanceID());
    LogCapture log;
    EXPECT_EQ(lower, Manager().FindAtlasForSprite(sprite->GetInstanceID()));
    // The message names the tag of each match followed by a comma, hence Board twice and the
    // trailing comma.
    EXPECT_EQ(1, log.Count("Sprite Gem matches more than one atlases (Board,Board,). Default to first atlas."));
}

TEST_F(SpriteAtlasTest, RequestsGoOutOncePerTagInTagOrderAndWaitingSpritesBindOnRegistration)
{
    Sprite* tile = TaggedSprite("Tile", {"Tiles"}, 3);
    Sprite* board = TaggedSprite("Board", {"Board"}, 4);
    Sprite* secondTile = TaggedSprite("SecondTile", {"Tiles"}, 5);
    SpriteAtlas* tiles = Atlas("Tiles", {tile, secondTile});
    SpriteAtlas* boards = Atlas("Board", {board});
    m_Scripts.atlasesByTag = {{"Tiles", tiles->GetInstanceID()}, {"Board", boards->GetInstanceID()}};
    // Tiles is asked for before Board here, so the alphabetical order expected below cannot come
    // from the order of the calls.
    for (Sprite* sprite : {tile, board, secondTile})
        sprite->RefreshAtlasRenderData(true);
    ASSERT_NE(nullptr, Manager().GetWaitingSprites(core::string("Tiles")));
    EXPECT_EQ(2u, Manager().GetWaitingSprites(core::string("Tiles"))->size()) << "the second sprite only joins";
    EXPECT_TRUE(m_Scripts.requests.empty()) << "requests wait for the frame's update";
    Manager().Update();
    EXPECT_EQ((std::vector<std::string>{"Board", "Tiles"}), m_Scripts.requests);
    // Each atlas is announced while its own request is being answered, so the announcements follow
    // the request order.
    EXPECT_EQ((std::vector<InstanceID>{boards->GetInstanceID(), tiles->GetInstanceID()}), m_Scripts.announced);
    for (Sprite* sprite : {tile, secondTile})
    {
        EXPECT_EQ(tiles->GetInstanceID(), sprite->GetSpriteAtlasID());
        EXPECT_EQ(tiles->GetRenderDataForSprite(*sprite)->texture.Dereference(),
                  sprite->GetRenderData().texture.Dereference())
            << "the placement is copied";
        EXPECT_TRUE(sprite->GetRenderData().NeedsUVRefresh());
    }
    EXPECT_EQ(boards->GetInstanceID(), board->GetSpriteAtlasID());
    // Once its sprites are bound, a tag yields null, not an empty list.
    EXPECT_EQ(nullptr, Manager().GetWaitingSprites(core::string("Tiles")));
    EXPECT_TRUE(Manager().GetPendingRequestTags().empty());
    EXPECT_FALSE(Manager().IsRequestPending());
    // Nothing waits any more: the next frame asks nothing.
    Manager().Update();
    EXPECT_EQ(2u, m_Scripts.requests.size());
}

TEST_F(SpriteAtlasTest, WithoutAListenerOnlyTheFirstTagWarnsAndTheRequestsStay)
{
    m_Scripts.listening = false;
    // Zeta is queued first, yet Alpha is the one requested and warned about: the pending tags are
    // taken in order and the round ends at the first that nobody answers.
    TaggedSprite("A", {"Zeta"}, 6)->RefreshAtlasRenderData(true);
    TaggedSprite("B", {"Alpha"}, 7)->RefreshAtlasRenderData(true);
    LogCapture log;
    Manager().Update();
    EXPECT_EQ((std::vector<std::string>{"Alpha"}), m_Scripts.requests);
    EXPECT_EQ(1, log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while Alpha requested."));
    EXPECT_EQ(0, log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while Zeta requested."));
    EXPECT_EQ(2u, Manager().GetPendingRequestTags().size());
    // Both tags are still pending, but a second update with no new tag in between delivers
    // nothing.
    Manager().Update();
    EXPECT_EQ(1u, m_Scripts.requests.size()) << "delivered again only after another tag asks";
}

TEST_F(SpriteAtlasTest, RegisteringTwiceKeepsOneEntryAndAnnouncesTwice)
{
    // An atlas with no packed sprites is enough, since registration goes by the tag.
    SpriteAtlas* atlas = Atlas("Board", {});
    Manager().Register(atlas->GetInstanceID());
    Manager().Register(atlas->GetInstanceID());
    const dynamic_array<InstanceID>* listed = Manager().GetAtlases(core::string("Board"));
    ASSERT_NE(nullptr, listed);
    EXPECT_EQ(1u, listed->size());
    EXPECT_EQ(2u, m_Scripts.announced.size());
    Manager().Register(kInstanceIDNone);
    EXPECT_EQ(2u, m_Scripts.announced.size()) << "nothing registered for no atlas";
}

TEST_F(SpriteAtlasTest, GetSpriteClonesThePackedSpriteBoundToTheAtlas)
{
    Sprite* gem = TaggedSprite("Gem", {"Board"}, 8);
    SpriteAtlas* atlas = Atlas("Board", {gem});
    Sprite* first = atlas->GetSprite(core::string("Gem"));
    Sprite* second = atlas->GetSprite(core::string("Gem"));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The caller has to keep track of the clones; they join the fixture's list of objects here.
    m_Objects.insert(m_Objects.begin(), first);
    m_Objects.insert(m_Objects.begin(), second);
    EXPECT_NE(first, second);
    EXPECT_NE(gem, first);
    EXPECT_STREQ("Gem(Clone)", first->GetName());
    EXPECT_EQ(atlas->GetInstanceID(), first->GetSpriteAtlasID());
    EXPECT_EQ(m_AtlasTexture, first->GetRenderData().texture.Dereference());
    EXPECT_FALSE(Manager().IsRequestPending()) << "a clone asks for nothing";
    EXPECT_EQ(nullptr, atlas->GetSprite(core::string("gem"))) << "names match exactly";
    EXPECT_TRUE(atlas->CanBindTo(gem));
    EXPECT_FALSE(atlas->CanBindTo(nullptr));
    // Sharing the atlas's tag is not enough to bind; the sprite must have been packed into it.
    EXPECT_FALSE(atlas->CanBindTo(TaggedSprite("Other", {"Board"}, 9)));
}

TEST_F(SpriteAtlasTest, TheStoredFormKeepsSpritesNamesPlacementsAndTag)
{
    Sprite* gem = TaggedSprite("Gem", {"Board"}, 10);
    SpriteAtlas* atlas = Atlas("Board", {gem});
    SpriteAtlas* copy = CreateObjectFromCode<SpriteAtlas>();
    m_Objects.insert(m_Objects.begin(), copy);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(*atlas, bytes);
    MemoryCacheReader cache(bytes);
    // The read must consume exactly the bytes written; a field handled in only one direction would
    // show as a different count.
    ASSERT_EQ(bytes.size(), ReadObjectFast(*copy, cache, 0, bytes.size(), TransferInstructionFlags(0)));
    EXPECT_EQ(std::string("Board"), copy->GetTag().c_str());
    ASSERT_EQ(1u, copy->GetPackedSpriteCount());
    EXPECT_TRUE(copy->CanBindTo(gem));
    const SpriteAtlasData* placement = copy->GetRenderDataForSprite(*gem);
    ASSERT_NE(nullptr, placement);
    EXPECT_EQ(Rectf(8, 0, 8, 8), placement->textureRect);
    EXPECT_EQ(Vector4f(8, 12, 8, 4), placement->uvTransform);
    dynamic_array<InstanceID> found(kMemTempAlloc);
    copy->FindSpritesByName(found, core::string("Gem"), false);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(gem->GetInstanceID(), found[0]);
}
} // namespace
