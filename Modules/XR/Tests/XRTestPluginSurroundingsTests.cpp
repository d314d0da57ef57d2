// The engine's test plug-in seeing its surroundings on Mesa, read from the XR test data's manifest: its camera
// texture bound by its property name draws a quad green, then red once re-pointed; its cube becomes an engine
// mesh that covers what its projected corners bound; its point cloud arrives from the job worker.

#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tools/XRTestPlugin/XRTestPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
using namespace xrtest;

// Must equal the colour given to ClearTarget in the drawing tests, as untouched pixels are counted
// by comparing with it.
const shaderdraw::Pixel kBackground = {0, 0, 255, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};

class XRTestPluginSurroundingsTest : public XRManifestTestOn<MeshDrawGLESTest>
{
protected:
    // The plug-in's counters and settings are global to the process, so they are put back before
    // its manifest is loaded. Tests can then expect exact counts in any order.
    void SetUp() override
    {
        XRManifestTestOn::SetUp();
        std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/content/player/xr/ZorvaSubsystemsManifest.json");
        const std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A stream that could not open its file reads as empty, so this also catches a missing
        // manifest.
        ASSERT_FALSE(manifest.empty());
        WriteManifest("ZorvaTestXR", manifest);
        xrtestplugin::GetCounts() = xrtestplugin::Counts();
        xrtestplugin::SetCameraColor(xrtestplugin::kCameraGreen);
        xrtestplugin::SetMeshUsesOwnArrays(false);
        Manager().LoadManifests();
    }
    // Finds the descriptor by plug-in and id, creates the subsystem and starts it. A failure is
    // recorded here and answered with null where there is no subsystem to return, so callers must
    // check the result before using it.
    template <class Kind> Kind* Create(const char* id)
    {
        XRSubsystemDescriptor* descriptor =
            Manager().FindDescriptor(xrtestplugin::kPluginName, id, Manager().GetDescriptors());
        EXPECT_NE(nullptr, descriptor) << id;
        // The cast gives null when the descriptor made a subsystem of another kind than the one
        // asked for.
        Kind* subsystem = descriptor != nullptr ? dynamic_cast<Kind*>(Manager().CreateSubsystem(*descriptor)) : nullptr;
        EXPECT_NE(nullptr, subsystem) << id;
        if (subsystem != nullptr)
        {
            EXPECT_EQ(kXRSuccess, subsystem->Start());
        }
        return subsystem;
    }
    // A quad from -0.5 to 0.5 with the texture across it, in grey (the texture shader doubles it).
    Mesh& Quad()
    {
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
        // Doubling 128 / 255 gives about 1.004, which is clamped to 1 on output, so the texture's
        // own colours arrive unchanged and can be compared exactly.
        const ColorRGBA32 grey[4] = {
            {128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}};
        const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        // Two triangles that share the diagonal from corner 0 to corner 3 and are wound the same
        // way, so culling would treat both alike.
        const uint16_t indices[6] = {0, 3, 1, 3, 0, 2};
        mesh->SetVertices(corners, 4);
        mesh->SetColors32(grey, 4);
        mesh->SetUVs(0, uvs, 2, 4);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0, Mesh::kIndicesSource16Bit);
        return *mesh;
    }
};

TEST_F(XRTestPluginSurroundingsTest, TheCameraTextureDrawsGreenThenRedThroughTheSameTexture)
{
    XRCameraSubsystem* camera = Create<XRCameraSubsystem>(xrtestplugin::kCameraId);
    ASSERT_NE(nullptr, camera);
    Material* material = Material::CreateMaterial(LoadPlayerDataShader("Internal-GUITexture.shader"), 0);
    m_Objects.insert(m_Objects.begin(), material);
    // Names the material by instance ID; the subsystem puts its texture on it under the property
    // checked below.
    camera->material = material->GetInstanceID();
    Mesh& quad = Quad();

    struct Step
    {
        xrtestplugin::CameraColor color;
        shaderdraw::Pixel drawn;
    };
    // The texture object seen in the first step. The second step must find the same one, so
    // materials that hold it need no new binding when the camera's native texture changes.
    InstanceID wrapper = 0;
    for (const Step& step : {Step{xrtestplugin::kCameraGreen, kGreen}, Step{xrtestplugin::kCameraRed, kRed}})
    {
        xrtestplugin::SetCameraColor(step.color);
        // One call is one camera frame, which the counts after the loop rely on.
        XRModuleCallbacks::Get().xrEarlyUpdate.Invoke();
        ASSERT_EQ(1u, camera->textures.size());
        if (wrapper == 0)
            wrapper = camera->textures[0].texture;
        EXPECT_EQ(wrapper, camera->textures[0].texture);
        EXPECT_EQ(static_cast<Texture*>(dynamic_cast<Texture2D*>(Object::IDToPointer(wrapper))),
                  material->GetTexture(GetPropertyID(xrtestplugin::kCameraTextureProperty)));
        // The native texture is the plug-in's texture name carried in a pointer. It changes with
        // the step while the engine's object does not.
        EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(xrtestplugin::GetCameraTextureName(step.color))),
                  camera->textures[0].desc.nativeTexture);

        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        ASSERT_TRUE(DrawMesh(quad, *material));
        const std::vector<Pixel> frame = CaptureAll();
        // The target is 64 by 64 pixels for a space from -1 to 1, so a side of 1 covers 32 pixels.
        // The two counts, 1024 and 3072, add up to the whole target and leave no pixel of a third
        // colour.
        EXPECT_EQ(32 * 32, CountPixels(frame, step.drawn));
        EXPECT_EQ(64 * 64 - 32 * 32, CountPixels(frame, kBackground));
    }
    EXPECT_EQ(2, xrtestplugin::GetCounts().cameraFrames);
    EXPECT_EQ(uint32_t(kXRCameraValidTimestamp), camera->validFlags);
    EXPECT_EQ(2, camera->timestamp);
}

// Pixels whose centre lies more than a pixel inside the convex hull of the points must be drawn, more than a
// pixel outside must not; answers how many broke that.
int CountHullMismatches(const std::vector<shaderdraw::Pixel>& frame, std::vector<Vector2f> points,
                        const shaderdraw::Pixel& drawn, int& inside)
{
    // The hull walk below needs the points ordered by x, then y.
    std::sort(points.begin(), points.end(),
              [](const Vector2f& a, const Vector2f& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line
    // from o to a.
    auto cross = [](const Vector2f& o, const Vector2f& a, const Vector2f& b)
    { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vector2f> hull;
    // The first pass goes left to right along the lower side, the second comes back along the
    // upper side. Together they give the hull counter-clockwise, which the sign of the distances
    // below depends on.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Keeps the second pass from removing points that the first has settled.
        const size_t start = hull.size();
        for (size_t k = 0; k < points.size(); ++k)
        {
            const Vector2f& p = pass == 0 ? points[k] : points[points.size() - 1 - k];
            // Drops the last point while it makes a right turn or lies on a straight line, so no
            // corner is repeated and no edge has length 0 to divide by.
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        // The last point of each pass is the first of the other, so one copy is removed.
        hull.pop_back();
    }
    int mismatches = 0;
    inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Samples the middle of the pixel, in the same pixel units as the points.
            const Vector2f centre(float(x) + 0.5f, float(y) + 0.5f);
            float distance = 1e9f;
            for (size_t i = 0; i < hull.size(); ++i)
            {
                const Vector2f& a = hull[i];
                const Vector2f& b = hull[(i + 1) % hull.size()];
                const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
                // Cross product over edge length is the signed distance to the edge's line,
                // positive inside. For an edge from (0, 0) to (32, 0) and the centre (10.5, 0.5)
                // it is 16 / 32 = 0.5. The smallest over all edges is positive only inside every
                // one.
                distance = std::min(distance, cross(a, b, centre) / length);
            }
            const bool covered = frame[size_t(y) * 64 + size_t(x)] == drawn;
            // Pixels within one pixel of the outline are not judged, so rounding at the edges
            // cannot fail the test. The 0.5 of the example above falls in that band.
            if (distance > 1.0f)
            {
                ++inside;
                mismatches += covered ? 0 : 1;
            }
            else if (distance < -1.0f)
                mismatches += covered ? 1 : 0;
        }
    return mismatches;
}

TEST_F(XRTestPluginSurroundingsTest, TheGeneratedCubeCoversWhatItsProjectedCornersBound)
{
    // Mesh generation runs on this queue, so it has to exist before the first request.
    CreateBackgroundJobQueue();
    xr::MeshSubsystem* meshing = Create<xr::MeshSubsystem>(xrtestplugin::kMeshingId);
    ASSERT_NE(nullptr, meshing);
    dynamic_array<MeshInfo> infos(kMemTempAlloc);
    ASSERT_TRUE(meshing->GetMeshInfos(infos));
    ASSERT_EQ(1u, infos.size());
    EXPECT_EQ(int32_t(kXRMeshAdded), infos[0].changeState);

    Matrix4x4f world;
    world.SetTRS(Vector3f(0.1f, -0.05f, 0), EulerToQuaternion(Vector3f(0.5f, 0.7f, 0.2f)), Vector3f(1, 1, 1));
    std::vector<Vector2f> corners;
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f})
            {
                const Vector3f p = world.MultiplyPoint3(Vector3f(x, y, z));
                // Maps -1 to 1 onto 0 to 64 pixels, so 0.5 becomes 48, and drops z. A cube is
                // convex, so the hull of its eight projected corners is its outline from any side.
                corners.push_back(Vector2f((p.x + 1.0f) * 32.0f, (p.y + 1.0f) * 32.0f));
            }
    // Both ways of handing over vertex data must give the same picture.
    for (bool own : {false, true})
    {
        SCOPED_TRACE(own ? "the plug-in's arrays" : "the engine's arrays");
        xrtestplugin::SetMeshUsesOwnArrays(own);
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        meshing->GenerateMeshAsync(infos[0].meshId, mesh, kXRMeshAttributeColors, nullptr);
        auto pending = meshing->GetPendingRequests().find(infos[0].meshId);
        ASSERT_NE(meshing->GetPendingRequests().end(), pending);
        // Copied out of the request, because the request leaves the pending list once it is
        // finished.
        const JobFence fence = pending->second->fence;
        // A job that never ends makes the checks below fail after 30 seconds instead of hanging
        // the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!GetBackgroundJobQueue()->IsFenceDone(fence) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // A finished fence covers only the worker's part. The request is completed here, on the
        // main thread, so the mesh must not be checked earlier.
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        EXPECT_TRUE(meshing->GetPendingRequests().empty());
        ASSERT_EQ(8u, mesh->GetVertexCount());
        EXPECT_EQ(xrtestplugin::kCubeUserValue, xrtestplugin::GetCounts().lastReleasedValue);

        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        ASSERT_TRUE(DrawMesh(*mesh, *ColoredMaterial(ColorRGBAf(0, 1, 0, 1)), 0, world));
        int inside = 0;
        EXPECT_EQ(0, CountHullMismatches(CaptureAll(), corners, kGreen, inside));
        // Zero mismatches would mean little if hardly any pixel was judged inside; this demands
        // more than 600 of the 4096.
        EXPECT_GT(inside, 600);
    }
    EXPECT_EQ(2, xrtestplugin::GetCounts().meshesGenerated);
    EXPECT_EQ(2, xrtestplugin::GetCounts().meshesReleased);
    // Subsystems go before the queue that their requests run on.
    Manager().DestroyAllSubsystems();
    DestroyBackgroundJobQueue();
}

TEST_F(XRTestPluginSurroundingsTest, ThePointCloudArrivesFromTheWorker)
{
    // Supplies a single worker for the depth job. It is declared first, and the subsystems are
    // destroyed before the function ends, so no subsystem outlives the queue.
    GlobalJobQueueScope jobs(1);
    XRDepthSubsystem* depth = Create<XRDepthSubsystem>(xrtestplugin::kDepthId);
    ASSERT_NE(nullptr, depth);
    // The two updates run in a frame's order, and the points are looked at only after both.
    XRModuleCallbacks::Get().xrEarlyUpdate.Invoke();
    XRModuleCallbacks::Get().xrUpdate.Invoke();
    // Has to stop on a mismatch, since the loop indexes the points and confidences up to this
    // count.
    ASSERT_EQ(xrtestplugin::kPointCount, depth->points.size());
    for (uint32_t i = 0; i < xrtestplugin::kPointCount; ++i)
    {
        // Compares exactly: the expected coordinates come from the plug-in's own functions, and
        // the trip through the worker must not alter or reorder them.
        EXPECT_EQ(Vector3f(xrtestplugin::PointCoordinate(i, 0), xrtestplugin::PointCoordinate(i, 1),
                           xrtestplugin::PointCoordinate(i, 2)),
                  depth->points[i]);
        EXPECT_EQ(xrtestplugin::PointConfidence(i), depth->confidences[i]);
    }
    EXPECT_EQ(1, xrtestplugin::GetCounts().pointClouds);
    Manager().DestroyAllSubsystems();
}
} // namespace
