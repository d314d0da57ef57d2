// The clamps of one quality level: values a level can store but the player cannot use are brought to the
// nearest value it can. The manager: a list never left empty, the level the player preference chooses, and
// what applying a level sets in the texture system.

#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Table-driven: a row stores one value in one field, runs CheckConsistency and reads the field
// back. The direction of the correction depends on the field: 3 shadow cascades go down to 2, 3
// skin weights go up to 4 and 7 go to 255. The last row stores a texture quality of 1 and expects
// 1, so a clamp that altered values already in range would fail too.
TEST(QualitySettingTest, ConsistencyBringsFieldsToUsableValues)
{
    struct Case
    {
        const char* field;
        // Setter and getter are lambdas without captures, which convert to plain function
        // pointers. Values travel as float so that integer fields and lodBias share one table; the
        // small integers used here are exact in a float.
        void (*set)(QualitySetting&, float);
        float (*get)(const QualitySetting&);
        float stored, expected;
    };
    const Case cases[] = {
        {"shadowCascades", [](QualitySetting& q, float v) { q.shadowCascades = int32_t(v); },
         [](const QualitySetting& q) { return float(q.shadowCascades); }, 3, 2},
        {"antiAliasing", [](QualitySetting& q, float v) { q.antiAliasing = int32_t(v); },
         [](const QualitySetting& q) { return float(q.antiAliasing); }, 3, 2},
        {"antiAliasing", [](QualitySetting& q, float v) { q.antiAliasing = int32_t(v); },
         [](const QualitySetting& q) { return float(q.antiAliasing); }, 16, 8},
        {"skinWeights", [](QualitySetting& q, float v) { q.skinWeights = int32_t(v); },
         [](const QualitySetting& q) { return float(q.skinWeights); }, 3, 4},
        {"skinWeights", [](QualitySetting& q, float v) { q.skinWeights = int32_t(v); },
         [](const QualitySetting& q) { return float(q.skinWeights); }, 7, 255},
        {"lodBias", [](QualitySetting& q, float v) { q.lodBias = v; },
         [](const QualitySetting& q) { return q.lodBias; }, 0.0f, 0.01f},
        {"textureQuality", [](QualitySetting& q, float v) { q.textureQuality = int32_t(v); },
         [](const QualitySetting& q) { return float(q.textureQuality); }, 12, 10},
        {"textureQuality", [](QualitySetting& q, float v) { q.textureQuality = int32_t(v); },
         [](const QualitySetting& q) { return float(q.textureQuality); }, 1, 1},
    };
    for (const Case& c : cases)
    {
        // A new setting for each row, so a field changed by one row cannot influence the next.
        QualitySetting setting;
        c.set(setting, c.stored);
        setting.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expected, c.get(setting)) << c.field << " stored as " << c.stored;
    }
}

// Quality settings made from code with a preference store of the test's own; the texture system's
// process-wide settings are put back afterwards.
class QualitySettingsManagerTest : public EngineTest
{
protected:
    // The preference store and both texture settings are saved before the settings object is made,
    // so TearDown puts back what was there before the test, whatever the object applies.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_SavedStore = GetPlayerPrefsStore();
        PlayerPrefsStore store;
        // The lambdas capture nothing and reach the map through the static Prefs function.
        store.hasKey = [](const core::string& key) { return Prefs().count(key.c_str()) != 0; };
        store.getInt = [](const core::string& key, int32_t fallback)
        {
            const auto found = Prefs().find(key.c_str());
            return found != Prefs().end() ? found->second : fallback;
        };
        SetPlayerPrefsStore(store);
        // The map is static and outlives the fixture object, so keys left by an earlier test have
        // to go before the settings object is created.
        Prefs().clear();
        m_SavedMode = Texture::GetAnisotropicFilteringMode();
        m_SavedLimit = Texture::GetMasterTextureLimit();
        m_Settings = CreateObjectFromCode<QualitySettings>();
    }
    // The settings object goes first, while the test's store is still installed; the process-wide
    // values are restored after it, so nothing it does can overwrite them. The base fixture comes
    // last, in reverse of SetUp.
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Settings);
        SetPlayerPrefsStore(m_SavedStore);
        Texture::SetAnisotropicFilteringMode(m_SavedMode, true);
        Texture::SetMasterTextureLimit(m_SavedLimit, false);
        EngineTest::TearDown();
    }
    static std::map<std::string, int32_t>& Prefs()
    {
        static std::map<std::string, int32_t> prefs;
        return prefs;
    }

    QualitySettings* m_Settings = nullptr;

private:
    PlayerPrefsStore m_SavedStore;
    int32_t m_SavedMode = 1, m_SavedLimit = 0;
};

// Clearing the list leaves the current index at 5, past the end of any repaired list.
// CheckConsistency has to mend both: it adds one level and brings the index to 0. Values are
// compared as well as the name, so a default level merely called "High" would not be enough.
TEST_F(QualitySettingsManagerTest, AnEmptyListEndsWithOneCopyOfHigh)
{
    ASSERT_EQ(6u, m_Settings->GetLevels().size());
    EXPECT_EQ(5, m_Settings->GetCurrentIndex()) << "the built-in levels with \"Ultra\" in force";
    m_Settings->GetLevels().clear();
    m_Settings->CheckConsistency();
    ASSERT_EQ(1u, m_Settings->GetLevels().size());
    const QualitySetting& only = m_Settings->GetLevels()[0];
    EXPECT_STREQ("High", only.name.c_str());
    EXPECT_EQ(2, only.pixelLightCount);
    EXPECT_EQ(40.0f, only.shadowDistance);
    EXPECT_EQ(2, only.shadowCascades);
    EXPECT_EQ(256, only.particleRaycastBudget);
    EXPECT_EQ(0, m_Settings->GetCurrentIndex());
}

// With three levels a preference of 9 ends at the last index, 2, and -4 ends at 0; 1 of six is
// taken as it is. Without a key the index stays at 5, where new settings start, and the 0 in that
// row is never stored.
TEST_F(QualitySettingsManagerTest, ThePreferenceChoosesALevelOfTheList)
{
    struct Case
    {
        size_t levels;
        bool hasKey;
        int32_t preference, expected;
    };
    const Case cases[] = {{3, true, 9, 2}, {3, true, -4, 0}, {6, true, 1, 1}, {6, false, 0, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.levels << " levels, preference " << c.preference);
        // The rows share one settings object, so each begins from Reset before its list is
        // resized.
        m_Settings->Reset();
        m_Settings->GetLevels().resize(c.levels);
        // Without this the last row, which sets no key, would still find the 1 stored by the row
        // before it and select level 1 instead of 5.
        Prefs().clear();
        if (c.hasKey)
            Prefs()["ZorvaGraphicsQuality"] = c.preference;
        // The preference takes effect in this call, so it has to be in the map beforehand.
        m_Settings->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.expected, m_Settings->GetCurrentIndex());
    }
}

TEST_F(QualitySettingsManagerTest, ApplyingALevelSetsTheTextureLimitAndAnisotropicMode)
{
    // "Very Low" drops one level and turns anisotropy off; "Very High" forces it; "Medium" allows it.
    const int32_t cases[][3] = {{0, 1, 0}, {4, 0, 2}, {2, 0, 1}};
    // The columns are preference, expected texture limit and expected anisotropic mode. The mode
    // differs in every row, so one left over from the previous level would be noticed.
    for (const auto& c : cases)
    {
        Prefs()["ZorvaGraphicsQuality"] = c[0];
        m_Settings->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c[1], Texture::GetMasterTextureLimit()) << "level " << c[0];
        EXPECT_EQ(c[2], Texture::GetAnisotropicFilteringMode()) << "level " << c[0];
    }
}

// A level as version-1 data stores it: the bone weights under their old name, a flag for vertical sync.
struct StoredLevelVersion1
{
    core::string name = "old";
    int32_t blendWeights = 3;
    uint8_t syncToVBL = 1;
    // Gives the record the type name of the real class instead of that of this stand-alone struct.
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        transfer.Transfer(blendWeights, "blendWeights");
        transfer.TransferWithTypeString(syncToVBL, "syncToVBL", "bool");
        // The flag takes a single byte, so the record is padded here before the next level of the
        // array.
        transfer.Align();
    }
};

// Version-4 settings: the level in force is the mobile default, absent here.
struct StoredQualityVersion4
{
    int32_t current = 0;
    // Three levels, each with the member defaults above: name "old", 3 blend weights and the sync
    // flag set.
    std::vector<StoredLevelVersion1> levels = std::vector<StoredLevelVersion1>(3);
    int32_t editorQuality = 1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(current, "m_CurrentQuality");
        transfer.Transfer(levels, "m_QualitySettings");
        transfer.Transfer(editorQuality, "m_EditorQuality");
    }
};

TEST_F(QualitySettingsManagerTest, OlderStoredLevelsReadIntoTheirCurrentFields)
{
    StoredQualityVersion4 stored;
    // One level with the flag off, so both conversions are checked: 1 becomes a vSyncCount of 1
    // and 0 becomes 0.
    stored.levels[1].syncToVBL = 0;
    ReadFromStoredLayout(stored, *m_Settings, "QualitySettings");
    ASSERT_EQ(3u, m_Settings->GetLevels().size());
    // 2 is neither the stored m_CurrentQuality, 0, nor m_EditorQuality, 1, so the index cannot
    // have come from either of them.
    EXPECT_EQ(2, m_Settings->GetCurrentIndex()) << "the mobile default when it is absent";
    const QualitySetting& first = m_Settings->GetLevels()[0];
    EXPECT_STREQ("old", first.name.c_str());
    // CheckConsistency would turn 3 into 4; finding 3 shows the stored number arriving unclamped.
    EXPECT_EQ(3, first.skinWeights) << "read from \"blendWeights\"";
    EXPECT_EQ(1, first.vSyncCount);
    EXPECT_EQ(0, m_Settings->GetLevels()[1].vSyncCount);
}
} // namespace
