// The sprite animator plays a range of sprite entries in one character's quad, frame by frame on a clock moved by
// hand: one routine per character, the last index cut to the asset, the frame time, and both directions.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/Mesh.h"
#include "packages/text/Tests/TextObjectTestSupport.h"
#include "packages/text/components/RGX_SpriteAnimator.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace spriteanimatortest
{
constexpr const char* kImage = "SpriteAnimatorTests.dll";

// Counts the mesh updates the animator asks for.
class CountingText final : public Zorva::Text::RGX_TextBase
{
    TARVIK_CLASS(CountingText, Zorva::Text::RGX_TextBase)

public:
    void FinishMesh(ZorvaEngine::Mesh*, int32_t materialIndex) override
    {
        ++updates;
        lastMaterial = materialIndex;
    }
    int32_t updates = 0;
    int32_t lastMaterial = -1;
};
} // namespace spriteanimatortest

TARVIK_REGISTER(spriteanimatortest::CountingText, spriteanimatortest::kImage, "Tests", "CountingText") {}

namespace spriteanimatortest
{
using namespace Zorva::Text;

class SpriteAnimatorTest : public texttest::TextObjectTest
{
protected:
    void SetUp() override
    {
        TextObjectTest::SetUp();
        s_Now = 10.0;
        TimeManager::SetRealTimeSource(+[] { return s_Now; });
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Time->ResetTime(true);
        m_Calls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, m_Calls);
        // The clock's first frames after a reset report shorter steps; from here on each frame is 0.04 s.
        for (int i = 0; i < 4; ++i)
            Frame(0.04);

        ::GameObject& object = CreateGameObject("Animated", "RectTransform", nullptr);
        m_Objects.push_back(object.GetInstanceID());
        auto* go = reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
        m_text = go->AddComponent<CountingText>();
        m_animator = go->AddComponent<RGX_SpriteAnimator>();

        // Three 8-unit-wide entries side by side on a 24 x 8 sheet; character 0 uses buffer 1 from vertex 4.
        m_sprites = Sprites({{0xE000, "a"}, {0xE001, "b"}, {0xE002, "c"}});
        for (int32_t i = 0; i < 3; ++i)
            (*m_sprites->m_spriteImages)[i]->m_GlyphRect = ZorvaEngine::TextCore::GlyphRect(8 * i, 0, 8, 8);
        m_sprites->m_spriteSheet =
            Kept(Tarvik::New<ZorvaEngine::Texture2D>(24, 8, ZorvaEngine::TextureFormat(1), false));
        RGX_FontAsset* font = Static({'a'});
        font->m_faceMetrics.m_AscentLine = 16.0f;

        RGX_TextInfo* info = m_text->m_textInfo = Tarvik::New<RGX_TextInfo>(m_text);
        info->meshInfo = Tarvik::Array<RGX_MeshInfo>::New(2);
        for (RGX_MeshInfo& buffer : *info->meshInfo)
        {
            buffer = RGX_MeshInfo(nullptr, 2);
            Kept(buffer.mesh);
        }
        RGX_CharacterInfo& character = (*info->characterInfo)[0];
        character.fontAsset = font;
        character.scale = 1.0f;
        character.origin = 3.0f;
        character.baseLine = 1.0f;
        character.materialReferenceIndex = 1;
        character.vertexIndex = 4;
    }
    void TearDown() override
    {
        m_Calls->ClearAll();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectAndUnregister(m_Calls);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        TextObjectTest::TearDown();
    }
    void Frame(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    }
    // The entry drawn in the character's quad, from its bottom-left texture coordinate; -1 before any.
    int32_t Drawn() const
    {
        const RGX_MeshInfo& buffer = (*m_text->m_textInfo->meshInfo)[1];
        if (m_text->updates == 0)
            return -1;
        return int32_t(std::lround((*buffer.texCoords0)[4].x * 24.0f / 8.0f));
    }
    // The entries drawn over a number of 0.04-second frames, each followed by the frame it was drawn in.
    std::string Play(int32_t frames)
    {
        std::string drawn;
        int32_t updates = m_text->updates;
        for (int32_t f = 1; f <= frames; ++f)
        {
            Frame(0.04);
            if (m_text->updates != updates)
                drawn += std::to_string(Drawn()) + "@" + std::to_string(f) + " ";
            updates = m_text->updates;
        }
        return drawn;
    }

    static inline double s_Now = 10.0;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    CountingText* m_text = nullptr;
    RGX_SpriteAnimator* m_animator = nullptr;
    RGX_SpriteAsset* m_sprites = nullptr;
};

TEST_F(SpriteAnimatorTest, EntriesAdvanceOnceTheFrameTimeIsExceededAndWrapAround)
{
    ASSERT_EQ(m_text, m_animator->m_textComponent);
    m_animator->StartAnimation(0, m_sprites, 0, 7, 10);
    m_animator->StartAnimation(0, m_sprites, 1, 2, 50);
    // The routine sets up in the next frame and counts 0.04 s; 0.08 and 0.12 s follow, and the first resumption
    // past 0.1 s draws. A drawing frame counts towards the next.
    EXPECT_EQ("0@4 1@7 2@10 0@13 ", Play(13)) << "one routine, the last index cut to entry 2";
    EXPECT_EQ(1, m_text->lastMaterial);

    const RGX_MeshInfo& buffer = (*m_text->m_textInfo->meshInfo)[1];
    // Ascent 16 over the 8-unit entry: scale 2 from the origin (3, 1); bearing y 8 puts the top at 1 + 16.
    EXPECT_EQ(ZorvaEngine::Vector3(3, 1, 0), (*buffer.positions)[4]);
    EXPECT_EQ(ZorvaEngine::Vector3(3, 17, 0), (*buffer.positions)[5]);
    EXPECT_EQ(ZorvaEngine::Vector3(19, 17, 0), (*buffer.positions)[6]);
    EXPECT_EQ(ZorvaEngine::Vector2(0, 1), (*buffer.texCoords0)[5]);
    EXPECT_NEAR(8.0f / 24.0f, (*buffer.texCoords0)[6].x, 1e-6f);
    EXPECT_EQ(ZorvaEngine::Vector3(0, 0, 0), (*buffer.positions)[0]) << "other quads are left alone";

    m_animator->StopAnimations();
    EXPECT_EQ("", Play(8));
    m_animator->StartAnimation(0, m_sprites, 0, 2, 10);
    EXPECT_EQ("0@4 ", Play(4)) << "stopped animations can start again";
}

TEST_F(SpriteAnimatorTest, ANegativeRateRunsBackwardsFromTheFirstEntryAndZeroNeverDraws)
{
    m_animator->StartAnimation(0, m_sprites, 0, 2, -10);
    EXPECT_EQ("0@4 2@7 1@10 0@13 2@16 ", Play(16));
    m_animator->StopAnimations();
    const int32_t updates = m_text->updates;
    m_animator->StartAnimation(0, m_sprites, 0, 2, 0);
    Play(30);
    EXPECT_EQ(updates, m_text->updates);
}
} // namespace spriteanimatortest
