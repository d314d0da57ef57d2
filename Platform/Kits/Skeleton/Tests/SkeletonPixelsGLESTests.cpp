// Skeletons drawn on Mesa and read back: the scene component's mesh through a mesh renderer under an
// orthographic camera (one unit is 32 pixels, the origin at pixel (32, 32)), and the canvas graphic on an
// overlay canvas (one unit is the canvas's 100 reference pixels, its centre at pixel (200, 150)). The rig's
// red body lies left of the root, its green arm right of the child bone's joint at the origin.

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Zorva::Kits::Skeletons;
using shaderdraw::Pixel;
using canvaspixels::kBlack;
using canvaspixels::kRed;
using canvaspixels::SameColour;
const Pixel kWorldBlack = {0, 0, 0, 255};
const Pixel kWorldRed = {255, 0, 0, 255};
const Pixel kWorldGreen = {0, 255, 0, 255};
const Pixel kWorldBlue = {0, 0, 255, 255};

class SkeletonWorldPixelTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Skeleton Pixel Tests Domain", std::initializer_list<const char*>{Zorva::Kits::kImage});
        s_Now = 10.0;
        TimeManager::SetRealTimeSource(+[] { return s_Now; });
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Time->ResetTime(true);
        // Past the clock's first two frames (none, then its fixed first step), with room for long frames.
        m_Time->SetMaximumDeltaTime(2.0f);
        m_Time->Update();
        m_Time->Update();
        m_Shader = LoadPlayerDataShader("Sprites-Default.shader");
        ASSERT_NE(nullptr, m_Shader);
    }
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Made.clear();
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }

    // The rig on a new object at the origin with a mesh renderer, set up from its data asset.
    SkeletonAnimation* Rig(const char* name = "Rig")
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        AddComponent<::MeshRenderer>(go);
        auto* material = skeletontest::ScriptOf<ZorvaEngine::Material>(*Material::CreateMaterial(m_Shader, 0));
        m_Made.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        SkeletonDataAsset* asset = skeletontest::RigAsset(m_Made, material);
        auto* component = skeletontest::ScriptOf<ZorvaEngine::GameObject>(go)->AddComponent<SkeletonAnimation>();
        EXPECT_FALSE(component->get_IsValid()) << "no data asset when it woke";
        component->skeletonDataAsset = asset;
        component->Initialize(false);
        EXPECT_TRUE(component->get_IsValid());
        return component;
    }
    // One player frame of the given time: the clock, then the component's update and late update.
    void Frame(SkeletonAnimation* component, double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
        component->Update();
        component->LateUpdate();
    }
    static Pixel PixelAt(const std::vector<Pixel>& pixels, float x, float y)
    {
        return At(pixels, int(32 + 32 * x), int(32 + 32 * y));
    }

    static inline double s_Now = 10.0;
    TimeManager* m_Time = nullptr;
    Shader* m_Shader = nullptr;
    std::vector<::Object*> m_Made;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

TEST_F(SkeletonWorldPixelTest, TheSetupPoseShowsBothRegionsWhereTheirBonesPutThem)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    SkeletonAnimation* rig = Rig();
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kWorldRed, PixelAt(pixels, -0.5f, 0));
    EXPECT_EQ(kWorldRed, PixelAt(pixels, -0.7f, 0.2f));
    EXPECT_EQ(kWorldGreen, PixelAt(pixels, 0.5f, 0));
    EXPECT_EQ(kWorldGreen, PixelAt(pixels, 0.7f, 0.1f));
    EXPECT_EQ(kWorldBlack, PixelAt(pixels, 0.5f, 0.2f)) << "the arm is 0.25 high";
    EXPECT_EQ(kWorldBlack, PixelAt(pixels, 0, 0.5f));
    EXPECT_EQ(kWorldBlack, PixelAt(pixels, 0, 0));
    EXPECT_EQ(1, rig->get_Mesh()->get_subMeshCount()) << "both regions on one page";
}

TEST_F(SkeletonWorldPixelTest, TurningTheChildBoneBy90DegreesOverOneSecondShowsTheArmAboveTheJointAtOneSecond)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    SkeletonAnimation* rig = Rig();
    rig->get_AnimationState()->SetAnimation(0, Tarvik::String::New("turn"), false);
    Frame(rig, 0.5);
    Frame(rig, 0.5);
    EXPECT_FLOAT_EQ(1.0f, rig->get_AnimationState()->GetCurrent(0)->get_TrackTime());
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kWorldGreen, PixelAt(pixels, 0, 0.5f));
    EXPECT_EQ(kWorldGreen, PixelAt(pixels, 0.1f, 0.7f));
    EXPECT_EQ(kWorldBlack, PixelAt(pixels, 0.5f, 0)) << "no longer where the setup pose has it";
    EXPECT_EQ(kWorldRed, PixelAt(pixels, -0.5f, 0)) << "the root's region does not move";
}

TEST_F(SkeletonWorldPixelTest, TimeScaleFreezeAndSkinChangesShowInTheNextFrame)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    SkeletonAnimation* rig = Rig();
    // Time scale 100: the end pose of the one-second turn within one 1/60 s frame.
    rig->timeScale = 100;
    rig->get_AnimationState()->SetAnimation(0, Tarvik::String::New("turn"), false);
    Frame(rig, 1.0 / 60);
    EXPECT_EQ(kWorldGreen, PixelAt(Render(camera), 0, 0.5f));

    // Frozen: no update at all, neither of the animation nor of the mesh, whatever changes meanwhile.
    rig->timeScale = 1;
    rig->get_AnimationState()->SetAnimation(0, Tarvik::String::New("wave"), false);
    rig->freeze = true;
    Tarvik::Array<ZorvaEngine::Vector3>* before = rig->get_Mesh()->get_vertices();
    rig->get_Skeleton()->SetSkin(Tarvik::String::New("alt"));
    Frame(rig, 0.5);
    EXPECT_FLOAT_EQ(0, rig->get_AnimationState()->GetCurrent(0)->get_TrackTime());
    Tarvik::Array<ZorvaEngine::Vector3>* after = rig->get_Mesh()->get_vertices();
    ASSERT_EQ(before->Length(), after->Length());
    for (int32_t i = 0; i < before->Length(); ++i)
        EXPECT_EQ((*before)[i].y, (*after)[i].y);
    EXPECT_EQ(kWorldGreen, PixelAt(Render(camera), 0, 0.5f)) << "the frozen mesh keeps the last frame's skin";

    // Thawed, the next frame shows the new skin's blue arm back in its setup place (the wave does not key it).
    rig->freeze = false;
    Frame(rig, 0.5);
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kWorldBlue, PixelAt(pixels, 0.5f, 0.25f));
    EXPECT_EQ(kWorldRed, PixelAt(pixels, -0.5f, 0.25f)) << "the wave lifts the root by 0.25 at 0.5 s";
    EXPECT_EQ(kWorldBlack, PixelAt(pixels, 0, 0.6f));
}

TEST_F(SkeletonWorldPixelTest, ReinitialisingKeepsTheDataButStartsPoseSkinAndTracksAfresh)
{
    SkeletonAnimation* rig = Rig();
    SkeletonData* data = rig->get_Skeleton()->get_Data();
    rig->get_Skeleton()->SetSkin(Tarvik::String::New("alt"));
    rig->get_AnimationState()->SetAnimation(0, Tarvik::String::New("turn"), true);
    Skeleton* old = rig->get_Skeleton();
    rig->Initialize(true);
    EXPECT_NE(old, rig->get_Skeleton());
    EXPECT_EQ(data, rig->get_Skeleton()->get_Data()) << "the asset's data is not read again";
    EXPECT_EQ(nullptr, rig->get_Skeleton()->get_Skin());
    EXPECT_EQ(nullptr, rig->get_AnimationState()->GetCurrent(0));

    // A bone's place in the scene goes through the object's transform.
    rig->get_transform()->set_position(ZorvaEngine::Vector3(2, 1, 0));
    Bone* child = rig->get_Skeleton()->FindBone(Tarvik::String::New("child"));
    child->set_X(0.5f);
    child->set_Y(0.25f);
    rig->get_Skeleton()->UpdateWorldTransform();
    const ZorvaEngine::Vector3 place = child->GetWorldPosition(rig->get_transform());
    EXPECT_FLOAT_EQ(2.5f, place.x);
    EXPECT_FLOAT_EQ(1.25f, place.y);
    EXPECT_FLOAT_EQ(0.0f, place.z);
}

TEST_F(SkeletonWorldPixelTest, DataThatDoesNotResolveIsRefusedOnceNamingTheAssetAndTheField)
{
    GameObject& go = NewGameObject("Broken");
    m_GameObjects.push_back(&go);
    auto* material = skeletontest::ScriptOf<ZorvaEngine::Material>(*Material::CreateMaterial(m_Shader, 0));
    m_Made.push_back(static_cast<::Object*>(material->GetCachedPtr()));
    SkeletonDataAsset* asset = skeletontest::RigAsset(
        m_Made, material, skeletontest::RigWith(R"("bone": "child", "attachment")", R"("bone": "hand", "attachment")"));
    auto* component = skeletontest::ScriptOf<ZorvaEngine::GameObject>(go)->AddComponent<SkeletonAnimation>();
    component->skeletonDataAsset = asset;
    LogCapture log;
    component->Initialize(true);
    component->Initialize(true);
    EXPECT_FALSE(component->get_IsValid());
    EXPECT_EQ(nullptr, component->get_Skeleton());
    EXPECT_EQ(1, log.Count("Skeleton data asset 'rig' refused: skeleton: slots[1].bone: 'hand' is not a bone"));
    EXPECT_EQ(1, int(log.Entries().size())) << "one error, and no second reading";
    component->Update();
    component->LateUpdate();
    EXPECT_EQ(nullptr, component->get_Mesh());
}

// The canvas graphic on the UI package's pixel fixture.
class SkeletonGraphicPixelTest : public GraphicTest
{
protected:
    SkeletonGraphic* RigGraphic(ZorvaEngine::Vector2 position)
    {
        ZorvaEngine::GameObject* go = UIObject("rig", CanvasObject(), ZorvaEngine::Vector2(100, 100), position);
        AddComponent<UI::CanvasRenderer>(*Native(go));
        auto* material = Keep(Tarvik::New<ZorvaEngine::Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
        m_Objects.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        std::vector<::Object*> made;
        SkeletonDataAsset* asset = Keep(skeletontest::RigAsset(made, material));
        for (::Object* object : made)
            m_Objects.push_back(object);
        auto* graphic = go->AddComponent<SkeletonGraphic>();
        graphic->skeletonDataAsset = asset;
        graphic->Initialize(false);
        EXPECT_TRUE(graphic->get_IsValid());
        return graphic;
    }
};

TEST_F(SkeletonGraphicPixelTest, TheSkeletonOnACanvasShowsTheSameLayoutAtTheCanvasPosition)
{
    SkeletonGraphic* rig = RigGraphic(ZorvaEngine::Vector2(0, 0));
    std::vector<uint8_t> pixels = DrawFrame();
    // Body 50 x 50 centred 50 left of the graphic's centre; arm 50 x 25 centred 50 right of it.
    EXPECT_TRUE(SameColour(kRed, At(pixels, 150, 150)));
    EXPECT_TRUE(SameColour(kRed, At(pixels, 130, 170)));
    EXPECT_TRUE(SameColour(PixelOf(0, 255, 0), At(pixels, 250, 150)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 250, 170)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 200, 200)));

    // Turned by the animation at one second, the arm stands above the joint.
    rig->get_AnimationState()->SetAnimation(0, Tarvik::String::New("turn"), false);
    rig->AdvanceAndApply(1.0f);
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(PixelOf(0, 255, 0), At(pixels, 200, 200)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 250, 150)));

    // A skin change shows in the next frame.
    rig->get_Skeleton()->SetSkin(Tarvik::String::New("alt"));
    rig->SetVerticesDirty();
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(PixelOf(0, 0, 255), At(pixels, 200, 200)));
}

TEST_F(SkeletonGraphicPixelTest, TheGraphicFollowsItsCanvasPosition)
{
    RigGraphic(ZorvaEngine::Vector2(-60, 40));
    const std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kRed, At(pixels, 90, 190)));
    EXPECT_TRUE(SameColour(PixelOf(0, 255, 0), At(pixels, 190, 190)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 150, 150)));
}
} // namespace
