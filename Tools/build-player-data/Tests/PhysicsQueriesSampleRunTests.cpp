// The 3D physics sample's scene queries from scripts: the cube's probe casts a ray down once a second and sees the
// cube's top come down and stay, and the UI package's physics raycaster on the sample's camera finds the resting
// cube under the pointer and nothing over the sky.

#include "Tools/build-player-data/PhysicsSampleSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/Raycasters/PhysicsRaycaster.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// 120 frames of 0.02 s span 2.38 s: rays at 0, 1 and 2 s. The first meets the cube's top at its start, the later
// two at its resting height, each the rest of the way down from the ray's origin.
TEST_F(PlayerRunTest, ThePhysics3DSampleProbesRayDownSeesTheCubeComeToRest)
{
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    // The probe's rays are read from the log alone: nothing is drawn.
    const std::string output =
        RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-batchmode", "-frames", "120", "-timestep", "0.02", "-scene",
                    physics_sample_scene::kSceneName, "-documents", m_Folder.Path("Documents"), "-library",
                    m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
                   status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    using namespace physics_sample_scene;
    const std::string hits = std::string(" s hits ") + kCubeName + " at ";
    const double tops[3] = {kCubeStart[1] + 0.5 * kCubeSize, kCubeRestY + 0.5 * kCubeSize,
                            kCubeRestY + 0.5 * kCubeSize};
    int second = 0;
    for (size_t at = output.find(kProbeRayLine); at != std::string::npos; at = output.find(kProbeRayLine, at + 1))
    {
        ASSERT_LT(second, 3) << output.substr(at, 120);
        char* end = nullptr;
        EXPECT_EQ(second, std::strtol(output.c_str() + at + std::strlen(kProbeRayLine), &end, 10));
        ASSERT_EQ(0, std::strncmp(end, hits.c_str(), hits.size())) << output.substr(at, 120);
        const double distance = std::strtod(end + hits.size(), &end);
        ASSERT_EQ(0, std::strncmp(end, " height ", 8));
        const double height = std::strtod(end + 8, nullptr);
        EXPECT_NEAR(tops[second], height, 0.01) << second;
        EXPECT_NEAR(kRayOrigin[1] - height, distance, 1e-3) << second;
        ++second;
    }
    EXPECT_EQ(3, second);
}

// In the player, after the cube has come to rest: a physics raycaster added to the sample's camera, asked at the
// pixel where the camera sees the cube's centre, reports the cube first; asked high over the sky, nothing.
TEST_F(PlayerRunTest, AUIPhysicsRaycasterOnThePhysics3DSampleCameraReportsTheRestingCube)
{
    BuildSampleData();
    m_StartScene = physics_sample_scene::kSceneName;
    EXPECT_EXIT(
        {
            namespace Z = ZorvaEngine;
            ZorvaUseFixedFrameStep(0.02);
            StartPlayer(Bundle());
            // The device's screen, as its drawing surface reports it in a run with a window.
            SetScreenSize(750, 1334);
            for (int i = 0; i < 75; ++i)
                ZorvaRunPlayerLoopStep();
            Z::Camera* camera = Z::Camera::get_main();
            Z::GameObject* cube = Z::GameObject::Find(Tarvik::String::New(physics_sample_scene::kCubeName));
            if (camera == nullptr || cube == nullptr)
                std::_Exit(2);
            auto* raycaster = camera->get_gameObject()->AddComponent<Z::UI::PhysicsRaycaster>();
            auto* pointer = Tarvik::New<Z::UI::PointerEventData>(nullptr);
            auto* results = Tarvik::New<Tarvik::List<Z::UI::RaycastResult>>();
            const Z::Vector3 centre = camera->WorldToScreenPoint(cube->get_transform()->get_position());
            pointer->position = Z::Vector2(centre.x, centre.y);
            raycaster->Raycast(pointer, results);
            std::fprintf(stderr, "at the cube: %s\n",
                         results->Count() > 0 ? (*results)[0].m_GameObject->get_name()->ToUtf8().c_str() : "nothing");
            results->Clear();
            pointer->position = Z::Vector2(centre.x, camera->get_pixelRect().get_height() * 0.94f);
            raycaster->Raycast(pointer, results);
            std::fprintf(stderr, "over the sky: %d hits\n", int(results->Count()));
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        std::string("at the cube: ") + physics_sample_scene::kCubeName + "\n(.|\n)*over the sky: 0 hits\n");
}
