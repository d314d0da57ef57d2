// Graphics settings: stored data of older versions and the lights' refresh, the built-in shader kinds, the
// preparation of built-in shader materials, and what a reset keeps.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace graphicssettingstest
{
using namespace materialtest;

// One entry for each light refresh, in call order, holding the linear flag that was passed. It is
// global because the hook is a plain function pointer that carries no context.
std::vector<bool> s_Refreshes;
void RecordRefresh(bool linear)
{
    s_Refreshes.push_back(linear);
}

class GraphicsSettingsTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        s_Refreshes.clear();
        GraphicsSettings::SetLightRefreshFunction(&RecordRefresh);
    }
    void TearDown() override
    {
        // The hook is static and would outlast this test, so it is taken out before the settings
        // are destroyed.
        GraphicsSettings::SetLightRefreshFunction(nullptr);
        for (GraphicsSettings* settings : m_Settings)
        {
            // A test may have put its settings into the manager slot, so they leave it before
            // deletion. Otherwise the slot would keep a pointer to a destroyed object.
            RemoveFromManagerContext(settings);
            DeleteObjectAndUnregister(settings);
        }
        MaterialTest::TearDown();
    }
    // The fixture keeps the pointer and destroys the object in TearDown. The result refers to the
    // object itself, so it stays valid when further settings are made.
    GraphicsSettings& NewSettings()
    {
        m_Settings.push_back(CreateObjectFromCode<GraphicsSettings>());
        return *m_Settings.back();
    }
    // `source` written with its own type tree stamped with `version`, read into `target`.
    void LoadStored(GraphicsSettings& source, int version, GraphicsSettings& target)
    {
        // The tree, the bytes and the read share the same flags, since the tree has to describe
        // exactly the layout in which the bytes were written.
        const TransferInstructionFlags flags = TransferCopyInMemory;
        TypeTree tree;
        GenerateTypeTree(source, tree, flags);
        // Only the version on the root node is changed, while the bytes keep the current layout.
        // What a test sees after the read therefore comes from the version handling and not from
        // missing fields.
        tree.Nodes()[0].m_Version = uint16_t(version);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(source, bytes, flags);
        MemoryCacheReader cache(bytes);
        ReadObjectWithTypeTree(target, cache, 0, bytes.size(), tree.Root(), flags);
    }
    std::string PassShader(const char* name, int passes)
    {
        std::string source = std::string("shader ") + name + "\nsubshader\n";
        for (int i = 0; i < passes; ++i)
            source += "pass\nvariant color.glsl\n";
        return source;
    }

    std::vector<GraphicsSettings*> m_Settings;
};

// Loads the same stored settings under two versions, then checks through the recorded refreshes
// which changes of a flag reach the lights.
TEST_F(GraphicsSettingsTest, LightFlagsOfOldDataAreFalseAndAChangedFlagRefreshesTheLights)
{
    GraphicsSettings& stored = NewSettings();
    stored.SetLightsUseLinearIntensity(true);
    stored.SetLightsUseColorTemperature(true);
    stored.GetTierSettings(1).renderingPath = 3;

    // Version 10: both false whatever the bytes say; the rest reads as stored.
    GraphicsSettings& old = NewSettings();
    LoadStored(stored, 10, old);
    EXPECT_FALSE(old.GetLightsUseLinearIntensity());
    EXPECT_FALSE(old.GetLightsUseColorTemperature());
    EXPECT_EQ(3, old.GetTierSettings(1).renderingPath);

    // Version 12: both read; each change refreshes with the linear flag then in force.
    s_Refreshes.clear();
    GraphicsSettings& current = NewSettings();
    LoadStored(stored, 12, current);
    EXPECT_TRUE(current.GetLightsUseLinearIntensity());
    EXPECT_TRUE(current.GetLightsUseColorTemperature());
    // Both entries are true because the linear flag is already in force at the first refresh. If
    // the colour temperature were applied first, the first entry would be false.
    EXPECT_EQ((std::vector<bool>{true, true}), s_Refreshes);

    // Only the colour-temperature flag differs: one refresh, with the unchanged linear flag (false).
    GraphicsSettings& temperatureOnly = NewSettings();
    temperatureOnly.SetLightsUseColorTemperature(true);
    GraphicsSettings& target = NewSettings();
    // Cleared after the setter above, so that a refresh caused by preparing the source is not
    // counted.
    s_Refreshes.clear();
    LoadStored(temperatureOnly, 12, target);
    EXPECT_EQ((std::vector<bool>{false}), s_Refreshes);

    // The same values again: nothing refreshes.
    s_Refreshes.clear();
    LoadStored(temperatureOnly, 12, target);
    EXPECT_TRUE(s_Refreshes.empty());
}

TEST_F(GraphicsSettingsTest, BuiltinShaderKindsAndKindsOutsideTheTableAnswerDeferred)
{
    GraphicsSettings& settings = NewSettings();
    // Each kind its own setting; kinds 2 and 3 are stored swapped, which the mapping hides.
    for (int32_t kind = 0; kind < kBuiltinShaderKindCount; ++kind)
        settings.GetBuiltinShaderSettings(kind).m_Mode = 10 + kind;
    // A separate loop, run after all modes are written: if two kinds shared one setting, the later
    // write would show up here as a wrong value for the earlier kind.
    for (int32_t kind = 0; kind < kBuiltinShaderKindCount; ++kind)
        EXPECT_EQ(10 + kind, settings.GetBuiltinShaderSettings(kind).m_Mode) << kind;
    // 8 lies above the table and -1 below it, and both give the very object of kind 0 instead of
    // reading outside the table.
    EXPECT_EQ(&settings.GetBuiltinShaderSettings(0), &settings.GetBuiltinShaderSettings(8));
    EXPECT_EQ(&settings.GetBuiltinShaderSettings(0), &settings.GetBuiltinShaderSettings(-1));

    TypeTree tree;
    GenerateTypeTree(settings, tree, TransferCopyInMemory);
    const TypeTreeIterator legacy = TypeTreeFindByPath(tree.Root(), "m_LegacyDeferred");
    const TypeTreeIterator screenSpace = TypeTreeFindByPath(tree.Root(), "m_ScreenSpaceShadows");
    ASSERT_FALSE(legacy.IsNull());
    ASSERT_FALSE(screenSpace.IsNull());
    // Node indices grow in stored order, so the screen-space shadow settings are written before
    // the legacy deferred ones. Changing that order would change the stored layout.
    EXPECT_LT(screenSpace.GetIndex(), legacy.GetIndex());
}

// The slot pointer is carried through all the calls, so each step starts from the material that
// the previous one left behind.
TEST_F(GraphicsSettingsTest, BuiltinShaderMaterialNeedsThePassesAndIsRetargetedInPlace)
{
    Shader* two = Load(PassShader("Test/TwoPasses", 2));
    Shader* other = Load(PassShader("Test/OtherTwoPasses", 2));
    Material* slot = nullptr;

    // One pass fewer than asked: reported, the slot stays empty.
    {
        LogCapture log;
        GraphicsSettings::PrepareBuiltinShaderMaterial(PPtr<Shader>(two), slot, 3);
        ASSERT_EQ(1, log.Count("This custom render path shader needs to have at least 3 passes."));
        // The message carries the shader's instance ID, so it can be traced to the shader that
        // lacks the pass.
        EXPECT_EQ(two->GetInstanceID(), log.Entries().back().instanceID);
    }
    EXPECT_EQ(nullptr, slot);

    // Exactly the passes asked: a hidden material of the shader.
    GraphicsSettings::PrepareBuiltinShaderMaterial(PPtr<Shader>(two), slot, 2);
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(two, slot->GetShader());
    EXPECT_EQ(61u, slot->GetHideFlags());

    // Another shader: the same material, retargeted; the same shader again: untouched.
    Material* first = slot;
    // The shader has two passes and one is asked for, so having more than needed is accepted.
    // Keeping the same material object means that other pointers to it stay valid.
    GraphicsSettings::PrepareBuiltinShaderMaterial(PPtr<Shader>(other), slot, 1);
    EXPECT_EQ(first, slot);
    EXPECT_EQ(other, slot->GetShader());
    GraphicsSettings::PrepareBuiltinShaderMaterial(PPtr<Shader>(other), slot, 1);
    EXPECT_EQ(first, slot);

    // No shader: nothing changes, nothing is said.
    LogCapture quiet;
    GraphicsSettings::PrepareBuiltinShaderMaterial(PPtr<Shader>(), slot, 1);
    EXPECT_EQ(first, slot);
    EXPECT_TRUE(quiet.Entries().empty());
}

// Every value is first moved away from what Reset is expected to leave, so each check can tell a
// reset from a field that was not touched. The always-included list and the shader reference of a
// built-in kind survive, while the modes, tiers, light flags and sorting return to defaults.
TEST_F(GraphicsSettingsTest, ResetKeepsTheIncludedShadersAndEmptiesThePreloadedOnes)
{
    Shader* shader = Load(PassShader("Test/Included", 1));
    GraphicsSettings& settings = NewSettings();
    settings.GetAlwaysIncludedShaders().push_back(PPtr<Shader>(shader));
    // The number refers to no object made here; the list just has to be non-empty before the
    // reset.
    settings.GetPreloadedShaders().push_back(PreloadedShadersReference{42});
    settings.GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Mode = 0;
    settings.GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader = shader;
    settings.GetTierSettings(0).useHDR = true;
    settings.SetLightsUseLinearIntensity(true);

    settings.Reset();
    ASSERT_EQ(1u, settings.GetAlwaysIncludedShaders().size());
    EXPECT_EQ(shader->GetInstanceID(), settings.GetAlwaysIncludedShaders()[0].GetInstanceID());
    EXPECT_TRUE(settings.GetPreloadedShaders().empty());
    // The mode goes from 0 back to 1 while the shader set beside it is kept, so the reset works on
    // single fields and not on the whole built-in shader setting.
    EXPECT_EQ(1, settings.GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Mode);
    EXPECT_EQ(shader->GetInstanceID(),
              settings.GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader.GetInstanceID());
    EXPECT_FALSE(settings.GetTierSettings(0).useHDR);
    EXPECT_FALSE(settings.GetLightsUseLinearIntensity());
    EXPECT_EQ(0, settings.GetTransparencySortMode());
    EXPECT_EQ(Vector3f(0, 0, 1), settings.GetTransparencySortAxis());
}

TEST_F(GraphicsSettingsTest, CamerasTakeSortingPathAndHDRFormatFromTheLoadedSettings)
{
    GraphicsSettings& settings = NewSettings();
    settings.SetTransparencySortMode(3);
    settings.SetTransparencySortAxis(Vector3f(1, 0, 0));
    GraphicsCaps& caps = GetGraphicsCaps();
    // The camera and the target format follow the tier that is active on this device, so the test
    // has to fill that one and not a fixed index.
    TierGraphicsSettings& tier = settings.GetTierSettings(caps.activeTier);
    tier.renderingPath = 0;
    tier.useHDR = true;
    tier.hdrMode = 2;
    // The camera code is handed no settings and finds them through this slot, so they are
    // installed before the camera is added.
    SetManagerInSlot(ManagerContext::kGraphicsSettings, &settings);
    ASSERT_EQ(&settings, GetGraphicsSettingsPtr());

    GameObject& go = NewGameObject("camera");
    Camera& camera = AddComponent<Camera>(go);
    EXPECT_EQ(3, camera.GetTransparencySortMode());
    EXPECT_EQ(Vector3f(1, 0, 0), camera.GetTransparencySortAxis());
    // Path -1 follows the tier (vertex-lit here); an explicit path stays.
    EXPECT_EQ(0, camera.GetRenderingPath());
    camera.SetRenderingPath(1);
    EXPECT_EQ(1, camera.GetRenderingPath());

    // The tier's preferred HDR format where it can be rendered into, else half floats; 8-bit without HDR.
    const uint32_t savedUsage = caps.formatUsage[kFormatRG11B10_UFloat];
    caps.formatUsage[kFormatRG11B10_UFloat] |= 1u << kUsageRender;
    EXPECT_EQ(uint32_t(kFormatRG11B10_UFloat), GetCameraTargetFormat(true));
    caps.formatUsage[kFormatRG11B10_UFloat] &= ~(1u << kUsageRender);
    EXPECT_EQ(uint32_t(kFormatRGBA16_SFloat), GetCameraTargetFormat(true));
    caps.formatUsage[kFormatRG11B10_UFloat] = savedUsage;
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), GetCameraTargetFormat(false));

    // The camera goes before TearDown destroys the settings it takes its values from.
    DestroyGameObject(go);
}
} // namespace graphicssettingstest
