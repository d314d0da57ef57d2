// Cameras as a table (consistency, projections, validity), their registration with the render manager, the
// conversions between world and screen, and camera stacks built from the manager's lists.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Fixture that replaces the screen with one of 200 x 100 and keeps the cameras and textures the
// tests create. Make and NewTexture record what they create, TearDown destroys it, and Resolve
// turns the render manager's lists into camera pointers so that a test can compare the order
// directly. Expected pixel values in the tests follow from the 200 x 100 size.
class CameraTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Enabled cameras register with the render manager, so no test can go on without one.
        ASSERT_NE(nullptr, GetRenderManagerPtr());
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 200;
        m_Screen.height = 100;
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        // Cameras before textures: destroying a texture that an enabled camera still targets logs
        // a message and moves the camera to the on-screen list.
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        for (RenderTexture* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        // m_Screen is a member of the fixture, so the global pointer must be taken off it before
        // the fixture goes away.
        SetScreenManager(m_PreviousScreen);
        EngineTest::TearDown();
    }
    // Disabled on creation so that the depth is read when the test enables it.
    Camera& Make(float depth = 0.0f, bool enabled = true)
    {
        GameObject& go = NewGameObject("cam");
        m_Objects.push_back(&go);
        Camera& camera = AddComponent<Camera>(go);
        camera.SetEnabled(false);
        camera.SetDepth(depth);
        camera.SetEnabled(enabled);
        return camera;
    }
    RenderTexture& NewTexture(int32_t width = 32, int32_t height = 32)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        // Destroyed in TearDown; a test that destroys a texture itself has to take it out of this
        // list first.
        m_Textures.push_back(texture);
        return *texture;
    }
    // Keeps the order of the list, since the order is what most registration tests are about.
    static std::vector<Camera*> Resolve(const dynamic_array<InstanceID>& list)
    {
        std::vector<Camera*> out;
        for (InstanceID id : list)
            out.push_back(PPtr<Camera>::FromInstanceID(id));
        return out;
    }

    std::vector<GameObject*> m_Objects;
    std::vector<RenderTexture*> m_Textures;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
};

TEST_F(CameraTest, EqualDepthsRenderInEnablingOrderAndALaterOneAfterBoth)
{
    RenderManager& manager = GetRenderManager();
    Camera& b = Make(1.0f);
    Camera& a = Make(1.0f);
    Camera& low = Make(-1.0f);
    Camera& c = Make(1.0f);
    // Lower depth comes first. Among the three cameras at 1.0 the order is that of enabling: b, a,
    // c.
    EXPECT_EQ((std::vector<Camera*>{&low, &b, &a, &c}), Resolve(manager.GetOnScreenCameras()));
    // Re-enabling moves a camera behind its equals.
    b.SetEnabled(false);
    b.SetEnabled(true);
    EXPECT_EQ((std::vector<Camera*>{&low, &a, &c, &b}), Resolve(manager.GetOnScreenCameras()));
}

TEST_F(CameraTest, TargetTextureMovesTheCameraBetweenListsAtOnceOutsideTheLoop)
{
    RenderManager& manager = GetRenderManager();
    Camera& camera = Make();
    RenderTexture& texture = NewTexture();
    // The camera is enabled and registered by now, so the change must take it out of one list and
    // put it into the other straight away.
    camera.SetTargetTexture(&texture);
    EXPECT_TRUE(manager.GetOnScreenCameras().empty());
    EXPECT_EQ((std::vector<Camera*>{&camera}), Resolve(manager.GetOffScreenCameras()));
    camera.SetTargetTexture(nullptr);
    EXPECT_EQ((std::vector<Camera*>{&camera}), Resolve(manager.GetOnScreenCameras()));
    EXPECT_TRUE(manager.GetOffScreenCameras().empty());
}

TEST_F(CameraTest, SameTargetTextureTwiceDoesNotReregister)
{
    // Two cameras of equal depth are needed: with one alone, a re-registration would leave the
    // list looking the same.
    RenderManager& manager = GetRenderManager();
    Camera& first = Make(0.0f);
    Camera& second = Make(0.0f);
    RenderTexture& texture = NewTexture();
    first.SetTargetTexture(&texture);
    second.SetTargetTexture(&texture);
    ASSERT_EQ((std::vector<Camera*>{&first, &second}), Resolve(manager.GetOffScreenCameras()));
    // A re-registration would move `first` behind its equal.
    first.SetTargetTexture(&texture);
    EXPECT_EQ((std::vector<Camera*>{&first, &second}), Resolve(manager.GetOffScreenCameras()));
}

TEST_F(CameraTest, RemovingTheCurrentCameraMakesTheFirstOnScreenCameraCurrent)
{
    RenderManager& manager = GetRenderManager();
    Camera& a = Make(0.0f);
    Camera& b = Make(1.0f);
    manager.SetCurrentCamera(&b);
    b.SetEnabled(false);
    // The manager must not keep a disabled camera as current; it falls back to the first on-screen
    // camera, and to null when none is left.
    EXPECT_EQ(&a, manager.GetCurrentCamera());
    a.SetEnabled(false);
    EXPECT_EQ(nullptr, manager.GetCurrentCamera());
}

TEST_F(CameraTest, RenderCamerasOfAnotherDisplayRendersNoneButAppliesPendingChanges)
{
    RenderManager& manager = GetRenderManager();
    Camera& a = Make(0.0f);
    // Starts without a current camera, so that a camera rendered by the next call would show up as
    // the current one.
    manager.SetCurrentCamera(nullptr);
    manager.RenderCameras(1);
    // No camera was rendered, so none became current.
    EXPECT_EQ(nullptr, manager.GetCurrentCamera());
    manager.RenderCameras(0);
    EXPECT_EQ(&a, manager.GetCurrentCamera());
}

TEST_F(CameraTest, GetAllCamerasListsOnScreenFirstAndRespectsTheCapacity)
{
    RenderManager& manager = GetRenderManager();
    // Its depth is the higher one, so a list sorted by depth alone would put it second; on-screen
    // cameras come first regardless.
    Camera& onScreen = Make(5.0f);
    Camera& offScreen = Make(-5.0f);
    RenderTexture& texture = NewTexture();
    offScreen.SetTargetTexture(&texture);
    ASSERT_EQ(2u, manager.GetCameraCount());
    // One slot more than there are cameras: the return value is the number written, not the
    // capacity.
    Camera* out[3] = {nullptr, nullptr, nullptr};
    EXPECT_EQ(2u, manager.GetAllCameras(out, 3));
    EXPECT_EQ(&onScreen, out[0]);
    EXPECT_EQ(&offScreen, out[1]);
    // A camera added after the caller sized its array is not written past it.
    Camera* small[2] = {nullptr, nullptr};
    // Makes three cameras for an array of two, so the count stops at the capacity; with a capacity
    // of 0 nothing is written.
    Make(0.0f);
    EXPECT_EQ(2u, manager.GetAllCameras(small, 2));
    EXPECT_EQ(0u, manager.GetAllCameras(small, 0));
}

TEST_F(CameraTest, ConsistencyClampsPlanesAndFieldOfView)
{
    struct Case
    {
        float nearPlane, farPlane, fov;
        float wantNear, wantFar, wantFov;
    };
    // In the first case near rises to 0.01 and far, now below it, to 0.02, which is 0.01 beyond
    // the clamped near plane. The other two hold the field of view between 0.00001 and 179.
    const Case cases[] = {
        {0.001f, 0.005f, 60.0f, 0.01f, 0.02f, 60.0f},
        {1.0f, 100.0f, 0.0f, 1.0f, 100.0f, 0.00001f},
        {1.0f, 100.0f, 200.0f, 1.0f, 100.0f, 179.0f},
    };
    for (const Case& c : cases)
    {
        Camera& camera = Make(0.0f, false);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetFieldOfView(c.fov);
        // The clamping is asked for explicitly, after the three values are set, because the far
        // plane is judged against the clamped near plane.
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(c.wantNear, camera.GetNear());
        EXPECT_FLOAT_EQ(c.wantFar, camera.GetFar());
        EXPECT_FLOAT_EQ(c.wantFov, camera.GetFieldOfView());
    }
}

TEST_F(CameraTest, StoredDataLoadsWithTheOldOrthographicNameAndIsMadeConsistent)
{
    Camera& source = Make(0.0f, false);
    // Planes below the limits on purpose, so that the clamping after the load has something to
    // correct.
    source.SetNear(0.001f);
    source.SetFar(0.005f);
    source.SetFieldOfView(45.0f);
    source.SetDepth(3.0f);
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    // Not the default, so finding it true in the target proves that the renamed field was read.
    source.SetOrthographic(true);
    const TransferInstructionFlags flags = TransferCopyInMemory;
    TypeTree tree;
    GenerateTypeTree(source, tree, flags);
    const TypeTreeIterator ortho = TypeTreeFindByPath(tree.Root(), "orthographic");
    ASSERT_FALSE(ortho.IsNull());
    // Renames the node in the type tree alone, which makes the data look as if it had been stored
    // under the old name. The reader matches fields by the names in this tree.
    tree.InternString(tree.Nodes()[ortho.GetIndex()].m_Name, "is ortho graphic");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(source, bytes, flags);

    Camera& target = Make(0.0f, false);
    MemoryCacheReader cache(bytes);
    ReadObjectWithTypeTree(target, cache, 0, bytes.size(), tree.Root(), flags);
    EXPECT_TRUE(target.GetOrthographic());
    EXPECT_EQ(3.0f, target.GetDepth());
    // Exact comparison: the float is stored and loaded without conversion.
    EXPECT_EQ(0.3f, target.GetBackgroundColor().b);
    // Perspective again: the planes are clamped after load.
    target.SetOrthographic(false);
    target.CheckConsistency();
    EXPECT_FLOAT_EQ(0.01f, target.GetNear());
    EXPECT_FLOAT_EQ(0.02f, target.GetFar());
    EXPECT_FLOAT_EQ(45.0f, target.GetFieldOfView());
}

TEST_F(CameraTest, PhysicalCameraFieldOfViewAndGateFit)
{
    Camera& camera = Make(0.0f, false);
    camera.SetSensorSize(Vector2f(36, 24));
    camera.SetFocalLength(50);
    camera.SetProjectionMatrixMode(Camera::kProjectionPhysical);
    // The vertical field of view is 2 * atan(half the sensor height / focal length). Half of 24 is
    // 12, 12 / 50 = 0.24, and 114.59156 is 2 * 180 / pi, which gives 26.99 degrees.
    EXPECT_NEAR(std::atan(12.0f / 50.0f) * 114.59156f, camera.GetFieldOfView(), 1e-4f);
    EXPECT_NEAR(26.99f, camera.GetFieldOfView(), 0.01f);

    // Aspect equal to the sensor aspect: gate fit None with the sensor aspect, whatever the mode says.
    camera.SetAspect(1.5f);
    camera.SetGateFitMode(Camera::kGateFitFill);
    Matrix4x4f expected;
    expected.SetPerspective(std::atan(12.0f / 50.0f) * 114.59156f, 1.5f, camera.GetNear(), camera.GetFar());
    EXPECT_TRUE(CompareApproximately(expected, camera.GetProjectionMatrix(), 1e-5f));

    // Horizontal fit at another aspect takes the field of view from the sensor width.
    camera.SetAspect(2.0f);
    camera.SetGateFitMode(Camera::kGateFitHorizontal);
    // The width 36 at aspect 2 leaves a gate 18 high; half of it is 9, and 2 * atan(9 / 50) is
    // about 20.4 degrees, narrower than the 26.99 of the full sensor height.
    expected.SetPerspective(std::atan(36.0f / 2.0f * 0.5f / 50.0f) * 114.59156f, 2.0f, camera.GetNear(),
                            camera.GetFar());
    EXPECT_TRUE(CompareApproximately(expected, camera.GetProjectionMatrix(), 1e-5f));
}

TEST_F(CameraTest, ObliqueProjectionStaysOutOfTheNonJitteredOne)
{
    Camera& camera = Make(0.0f, false);
    const Matrix4x4f implicitProjection = camera.GetNonJitteredProjectionMatrix();
    Matrix4x4f oblique = implicitProjection;
    // Row 2 produces clip-space z, so this changes depth and clipping but not where a point lands
    // on the screen. Such a matrix leaves the non-jittered projection implicit.
    oblique.Get(2, 0) = 0.5f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_TRUE(camera.GetNonJitteredImplicit());
    EXPECT_TRUE(CompareApproximately(oblique, camera.GetProjectionMatrix(), 0.0f));

    Matrix4x4f shifted = implicitProjection;
    // Row 0 produces clip-space x, so this moves the picture sideways. The non-jittered projection
    // then becomes explicit and takes over the matrix as it was set.
    shifted.Get(0, 2) = 0.25f;
    camera.SetProjectionMatrix(shifted);
    EXPECT_FALSE(camera.GetNonJitteredImplicit());
    EXPECT_TRUE(CompareApproximately(shifted, camera.GetNonJitteredProjectionMatrix(), 0.0f));
}

TEST_F(CameraTest, PerspectiveMatrixElements)
{
    Camera& camera = Make(0.0f, false);
    camera.SetFieldOfView(60);
    camera.SetAspect(2);
    camera.SetNear(1);
    camera.SetFar(11);
    // Taken after all the setters, so that the matrix is computed from the new values.
    const Matrix4x4f& p = camera.GetProjectionMatrix();
    // cot(60 / 2 degrees) = 1.7320508, divided by the aspect 2 gives 0.8660254.
    EXPECT_NEAR(0.8660254f, p.Get(0, 0), 1e-6f);
    // With near 1 and far 11 this is -(11 + 1) / (11 - 1) = -1.2, and the next element is -2 * 11
    // * 1 / (11 - 1) = -2.2.
    EXPECT_NEAR(-1.2f, p.Get(2, 2), 1e-6f);
    EXPECT_NEAR(-2.2f, p.Get(2, 3), 1e-6f);
    // Copies the negated view-space z into w, because the camera looks along negative z in view
    // space.
    EXPECT_NEAR(-1.0f, p.Get(3, 2), 1e-6f);
}

TEST_F(CameraTest, ValidToRender)
{
    // Comparisons with NaN are false, so a plain range check can let one through; near, far, field
    // of view, size and viewport are therefore each tried with it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Rectf viewport;
        float nearPlane, farPlane, fov;
        bool ortho;
        float size;
        bool valid;
    };
    // The first row is valid. The viewports at x = 1 and x = -0.5 just touch the screen's edges
    // without overlapping it, and the empty one is 0.000001 * 200 = 0.0002 pixels wide. A negative
    // near plane is accepted for an orthographic camera.
    const Case cases[] = {
        {"default", Rectf(0, 0, 1, 1), 0.3f, 1000, 60, false, 5, true},
        {"right of x = 1", Rectf(1.0f, 0, 0.5f, 1), 0.3f, 1000, 60, false, 5, false},
        {"left of x = 0", Rectf(-0.5f, 0, 0.5f, 1), 0.3f, 1000, 60, false, 5, false},
        {"empty", Rectf(0, 0, 0.000001f, 1), 0.3f, 1000, 60, false, 5, false},
        {"far before near", Rectf(0, 0, 1, 1), 10, 5, 60, false, 5, false},
        {"NaN near", Rectf(0, 0, 1, 1), nan, 1000, 60, false, 5, false},
        {"NaN far", Rectf(0, 0, 1, 1), 0.3f, nan, 60, false, 5, false},
        {"infinite far", Rectf(0, 0, 1, 1), 0.3f, inf, 60, false, 5, false},
        {"NaN field of view", Rectf(0, 0, 1, 1), 0.3f, 1000, nan, false, 5, false},
        {"NaN size", Rectf(0, 0, 1, 1), 0.3f, 1000, 60, true, nan, false},
        {"zero size", Rectf(0, 0, 1, 1), 0.3f, 1000, 60, true, 0, false},
        {"ortho negative near", Rectf(0, 0, 1, 1), -1, 1000, 60, true, 5, true},
        {"NaN viewport", Rectf(nan, 0, 1, 1), 0.3f, 1000, 60, false, 5, false},
    };
    for (const Case& c : cases)
    {
        Camera& camera = Make(0.0f, false);
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetFieldOfView(c.fov);
        camera.SetOrthographic(c.ortho);
        camera.SetOrthographicSize(c.size);
        // CheckConsistency is not called before this, because it would clamp the planes and the
        // field of view that the cases set out of range.
        EXPECT_EQ(c.valid, camera.IsValidToRender()) << c.name;
    }
}

TEST_F(CameraTest, WorldPointOnTheAxisMapsToTheViewportCentre)
{
    for (bool ortho : {false, true})
    {
        Camera& camera = Make();
        camera.SetOrthographic(ortho);
        // The point (1, 2, 13) then lies straight ahead at a distance of 13 - 3 = 10, on the axis
        // in both projections.
        camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(1, 2, 3));
        const Vector3f screen = camera.WorldToScreenPoint(Vector3f(1, 2, 13));
        EXPECT_NEAR(100.0f, screen.x, 1e-3f) << ortho;
        EXPECT_NEAR(50.0f, screen.y, 1e-3f) << ortho;
        // The z of a screen point is the distance along the camera's forward axis, not a depth
        // buffer value, and ScreenToWorldPoint takes the same distance back.
        EXPECT_NEAR(10.0f, screen.z, 1e-4f) << ortho;
        const Vector3f back = camera.ScreenToWorldPoint(Vector3f(100, 50, 10));
        EXPECT_NEAR(13.0f, back.z, 1e-3f) << ortho;
        const Vector3f viewport = camera.WorldToViewportPoint(Vector3f(1, 2, 13));
        EXPECT_NEAR(0.5f, viewport.x, 1e-5f);
        EXPECT_NEAR(0.5f, viewport.y, 1e-5f);
    }
}

TEST_F(CameraTest, FrustumCornersAndViewportToCameraPoints)
{
    struct Case
    {
        bool ortho;
        float fieldOfView;
        float aspect;
        // Half width and height at distance 10.
        float halfWidth, halfHeight;
    };
    // 90 degrees: the half height equals the distance; orthographic size 5 with aspect 2: 10 by 5 at any distance.
    const Case cases[] = {
        {false, 90.0f, 1.0f, 10.0f, 10.0f}, {false, 90.0f, 2.0f, 20.0f, 10.0f}, {true, 60.0f, 2.0f, 10.0f, 5.0f}};
    for (const Case& c : cases)
    {
        Camera& camera = Make();
        camera.SetOrthographic(c.ortho);
        camera.SetFieldOfView(c.fieldOfView);
        camera.SetAspect(c.aspect);
        Vector3f corners[4];
        camera.CalculateFrustumCorners(Rectf(0, 0, 1, 1), 10.0f, Camera::kEyeMono, corners);
        // The corners run lower left, upper left, upper right, lower right, in camera space with z
        // pointing forward, so z is the positive distance.
        const Vector3f want[4] = {Vector3f(-c.halfWidth, -c.halfHeight, 10), Vector3f(-c.halfWidth, c.halfHeight, 10),
                                  Vector3f(c.halfWidth, c.halfHeight, 10), Vector3f(c.halfWidth, -c.halfHeight, 10)};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(CompareApproximately(want[i], corners[i], 1e-3f))
                << c.ortho << " " << i << ": " << corners[i].x << " " << corners[i].y << " " << corners[i].z;
        // The right half of the viewport: its left corners on the axis.
        camera.CalculateFrustumCorners(Rectf(0.5f, 0, 0.5f, 1), 10.0f, Camera::kEyeMono, corners);
        EXPECT_NEAR(0.0f, corners[0].x, 1e-3f);
        EXPECT_NEAR(c.halfWidth, corners[2].x, 1e-3f);

        const Vector3f centre = camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 7.0f));
        EXPECT_NEAR(0.0f, centre.x, 1e-4f);
        EXPECT_NEAR(0.0f, centre.y, 1e-4f);
        // z is the distance handed in and passes through unchanged, hence the exact comparison.
        EXPECT_EQ(7.0f, centre.z);
        if (c.ortho)
        {
            // Distance 3 rather than 10: without perspective the corner is still at (10, 5).
            const Vector3f corner = camera.ViewportToCameraPoint(Vector3f(1, 1, 3));
            EXPECT_NEAR(10.0f, corner.x, 1e-3f);
            EXPECT_NEAR(5.0f, corner.y, 1e-3f);
        }
    }
}

TEST_F(CameraTest, SavedMatricesComeBackWithTheirImplicitFlags)
{
    Camera& camera = Make();
    camera.SetFieldOfView(40.0f);
    const Matrix4x4f projection = camera.GetProjectionMatrix();
    // Saved while view and projection are both implicit, so the restore has to bring back that
    // state and not just the numbers.
    const Camera::SavedMatrices saved = camera.SaveMatrices();
    Matrix4x4f other;
    other.SetOrtho(-1, 1, -1, 1, 0, 10);
    camera.SetProjectionMatrix(other);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(5, 0, 0));
    // From here on view and projection are both explicit and no longer follow the transform or the
    // field of view.
    camera.SetWorldToCameraMatrix(view);
    EXPECT_EQ(Camera::kProjectionExplicit, camera.GetProjectionMatrixMode());

    camera.RestoreMatrices(saved);
    EXPECT_EQ(Camera::kProjectionImplicit, camera.GetProjectionMatrixMode());
    EXPECT_TRUE(CompareApproximately(projection, camera.GetProjectionMatrix(), 1e-6f));
    EXPECT_TRUE(camera.GetNonJitteredImplicit());
    // Implicit again: the view follows the transform.
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, 4));
    // Positive although the camera moved to z = 4: view space looks along negative z, so a world z
    // becomes 4 - z.
    EXPECT_NEAR(4.0f, camera.GetWorldToCameraMatrix().Get(2, 3), 1e-5f);
    // Changes made after the save are computed again, not taken from the saved copy.
    camera.SetFieldOfView(70.0f);
    EXPECT_FALSE(CompareApproximately(projection, camera.GetProjectionMatrix(), 1e-3f));
}

TEST_F(CameraTest, EyeMatricesAndPreviousViewProjections)
{
    Camera& camera = Make(0.0f, false);
    // Moved before it is enabled, because enabling captures the view-projection that counts as the
    // previous one.
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -3));
    camera.SetEnabled(true);
    // Enabling starts the previous and current view-projection from the camera's own matrices.
    const Matrix4x4f start = camera.GetWorldToClipMatrix();
    EXPECT_TRUE(CompareApproximately(start, camera.GetPreviousViewProjectionMatrix(), 1e-5f));

    Matrix4x4f jittered;
    jittered.SetTranslate(Vector3f(0.25f, 0, 0));
    // Changes the current matrix alone; the previous one stays at `start` until the manager's
    // update carries the current one over.
    camera.SetNonJitteredViewProjection(jittered);
    EXPECT_TRUE(CompareApproximately(start, camera.GetPreviousViewProjectionMatrix(), 1e-5f));
    GetRenderManager().UpdatePreviousViewProjectionMatrices();
    EXPECT_TRUE(CompareApproximately(jittered, camera.GetPreviousViewProjectionMatrix(), 1e-6f));
    // A camera left out of the lists keeps its previous matrix.
    camera.SetEnabled(false);
    // If the update still reached the disabled camera, its previous matrix would become `start`
    // again.
    camera.SetNonJitteredViewProjection(start);
    GetRenderManager().UpdatePreviousViewProjectionMatrices();
    EXPECT_TRUE(CompareApproximately(jittered, camera.GetPreviousViewProjectionMatrix(), 1e-6f));

    // Eye matrices follow the mono ones until set; one eye set leaves the other on the mono view.
    EXPECT_TRUE(CompareApproximately(camera.GetWorldToCameraMatrix(), camera.GetStereoViewMatrix(Camera::kEyeLeft), 0));
    Matrix4x4f leftView;
    leftView.SetTranslate(Vector3f(0.011f, 0, 3));
    camera.SetStereoViewMatrix(Camera::kEyeLeft, leftView);
    EXPECT_EQ(1, camera.GetStereoViewMode());
    EXPECT_TRUE(CompareApproximately(leftView, camera.GetStereoViewMatrix(Camera::kEyeLeft), 0));
    EXPECT_TRUE(
        CompareApproximately(camera.GetWorldToCameraMatrix(), camera.GetStereoViewMatrix(Camera::kEyeRight), 0));
    Matrix4x4f rightProjection;
    rightProjection.SetPerspective(50.0f, 1.0f, 0.5f, 20.0f);
    camera.SetStereoProjectionMatrix(Camera::kEyeRight, rightProjection);
    // Clip is projection times view. The right eye has its own projection here but no view of its
    // own, so the mono view goes in.
    Matrix4x4f rightClip = rightProjection;
    MultiplyMatrices4x4InPlace(rightClip, camera.GetWorldToCameraMatrix());
    EXPECT_TRUE(CompareApproximately(rightClip, camera.GetStereoWorldToClipMatrix(Camera::kEyeRight), 1e-6f));
    // Back to the mono projection, so that the left eye's checks below differ from the camera in
    // the view alone.
    camera.ResetStereoProjectionMatrices();

    // The left eye one unit to the left: a point on its axis is at its viewport's centre, not at the camera's.
    Matrix4x4f eyeView = camera.GetWorldToCameraMatrix();
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(1, 0, 0));
    // The shift is applied to the world point before the view: adding 1 to x puts the eye at x =
    // -1. The point (-1, 0, 7) is then on its axis, 7 + 3 = 10 away from z = -3.
    MultiplyMatrices4x4InPlace(eyeView, shift);
    camera.SetStereoViewMatrix(Camera::kEyeLeft, eyeView);
    const Vector3f onEyeAxis(-1, 0, 7);
    const Vector3f seen = camera.WorldToViewportPoint(onEyeAxis, Camera::kEyeLeft);
    EXPECT_NEAR(0.5f, seen.x, 1e-5f);
    EXPECT_NEAR(0.5f, seen.y, 1e-5f);
    EXPECT_NEAR(10.0f, seen.z, 1e-4f);
    // Seen from the camera itself the same point lies to the left of the centre, which shows that
    // the eye argument made the difference.
    EXPECT_LT(camera.WorldToViewportPoint(onEyeAxis).x, 0.49f);
    EXPECT_TRUE(CompareApproximately(onEyeAxis, camera.ViewportToWorldPoint(Vector3f(0.5f, 0.5f, 10), Camera::kEyeLeft),
                                     1e-3f));
    // (100, 50) is the centre of the 200 x 100 screen, so the ray starts at the eye's x of -1 and
    // runs straight ahead.
    const Ray ray = camera.ScreenPointToRay(Vector2f(100, 50), Camera::kEyeLeft);
    EXPECT_NEAR(-1.0f, ray.origin.x, 1e-3f);
    EXPECT_NEAR(1.0f, ray.direction.z, 1e-5f);
    camera.ResetStereoViewMatrices();
    EXPECT_TRUE(CompareApproximately(camera.GetWorldToClipMatrix(),
                                     camera.GetStereoWorldToClipMatrix(Camera::kEyeRight), 1e-6f));
}

TEST_F(CameraTest, ScreenPointToRayThatCannotUnproject)
{
    Camera& camera = Make();
    // Away from the origin, so that a ray starting at the camera's position differs from one that
    // starts at zero.
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(4, 5, 6));
    {
        // Rectangle (0, 0, 0, 0): the default ray, no message.
        LogCapture log;
        // No pixel can lie in an empty rectangle, so the answer is the camera's position and
        // forward direction, without a message.
        camera.SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
        const Ray ray = camera.ScreenPointToRay(Vector2f(10, 10));
        EXPECT_EQ(Vector3f(4, 5, 6), ray.origin);
        EXPECT_EQ(Vector3f(0, 0, 1), ray.direction);
        EXPECT_TRUE(log.Entries().empty());
    }
    {
        // A non-empty rectangle with matrices that cannot be inverted logs.
        LogCapture log;
        camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        Matrix4x4f zero;
        for (float& v : zero.m_Data)
            v = 0.0f;
        // An all-zero projection has determinant 0 and no inverse, so the screen point cannot be
        // taken back to the world.
        camera.SetProjectionMatrix(zero);
        const Ray ray = camera.ScreenPointToRay(Vector2f(10, 20));
        EXPECT_EQ(Vector3f(0, 0, 1), ray.direction);
        // An assertion, because the next check reads the first entry.
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ("Screen position out of view frustum (screen pos 10.000000, 20.000000) (Camera rect 0 0 200 100)",
                  log.Entries()[0].message);
    }
}

TEST_F(CameraTest, ReleasingAnEnabledCamerasTargetTextureLogsAndRendersToTheScreen)
{
    RenderManager& manager = GetRenderManager();
    Camera& camera = Make();
    RenderTexture& texture = NewTexture();
    camera.SetTargetTexture(&texture);
    LogCapture log;
    // The texture is the last one created and is destroyed by the test, so it leaves the list
    // before TearDown could destroy it a second time.
    m_Textures.pop_back();
    DestroyObjectHighLevel(&texture);
    EXPECT_EQ(nullptr, camera.GetTargetTexture());
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ("Releasing render texture that is set as Camera.targetTexture!", log.Entries()[0].message);
    // The message is tied to the camera that lost its target, not to the texture.
    EXPECT_EQ(camera.GetInstanceID(), log.Entries()[0].instanceID);
    EXPECT_EQ((std::vector<Camera*>{&camera}), Resolve(manager.GetOnScreenCameras()));
}

// Stored viewports of every kind become pixels inside the screen (200 x 100): values that are not numbers count
// as 0, infinite and huge ones stop at the edges.
TEST_F(CameraTest, ScreenViewportStaysInsideTheTarget)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Rectf viewport;
        RectInt pixels;
    };
    // The size follows from the clamped edges: "past the edges" runs from -1e9 to 2e9 in x, which
    // becomes 0 to 200, and from 0.5 up in y, which leaves 50 rows. NaN in a start or a size makes
    // that extent 0. "huge" ends at -3e38 + 3e38 = 0 in y, so no rows remain.
    const Case cases[] = {
        {"whole", Rectf(0, 0, 1, 1), RectInt(0, 0, 200, 100)},
        {"right half", Rectf(0.5f, 0, 0.5f, 1), RectInt(100, 0, 100, 100)},
        {"past the edges", Rectf(-1e9f, 0.5f, 3e9f, 1e9f), RectInt(0, 50, 200, 50)},
        {"NaN x", Rectf(nan, 0, 0.5f, 1), RectInt(0, 0, 0, 100)},
        {"NaN y", Rectf(0, nan, 1, 1), RectInt(0, 0, 200, 0)},
        {"NaN width", Rectf(0.25f, 0, nan, 1), RectInt(50, 0, 0, 100)},
        {"NaN height", Rectf(0, 0.5f, 1, nan), RectInt(0, 50, 200, 0)},
        {"infinite size", Rectf(0.5f, 0.5f, inf, inf), RectInt(100, 50, 100, 50)},
        {"infinite start", Rectf(-inf, inf, 1, 1), RectInt(0, 100, 0, 0)},
        {"huge", Rectf(3e38f, -3e38f, 3e38f, 3e38f), RectInt(200, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Camera& camera = Make(0.0f, false);
        camera.SetNormalizedViewportRect(c.viewport);
        const Rectf rect = camera.GetScreenViewportRect();
        // Written as conditions that must hold, so that a NaN in any part of the rectangle fails
        // the check instead of slipping through.
        EXPECT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 && rect.x + rect.width <= 200 &&
                    rect.y + rect.height <= 100)
            << c.name;
        const RectInt pixels = camera.GetScreenViewportRectInt();
        EXPECT_EQ(c.pixels.x, pixels.x) << c.name;
        EXPECT_EQ(c.pixels.y, pixels.y) << c.name;
        EXPECT_EQ(c.pixels.width, pixels.width) << c.name;
        EXPECT_EQ(c.pixels.height, pixels.height) << c.name;
    }
}

TEST_F(CameraTest, ImplicitAspectFollowsTheScreen)
{
    Camera& camera = Make();
    EXPECT_FLOAT_EQ(2.0f, camera.GetAspect());
    m_Screen.width = 300;
    m_Screen.height = 300;
    // 300 / 300 = 1: an aspect that was never set is computed again from the screen by this call.
    GetRenderManager().UpdateImplicitAspects();
    EXPECT_FLOAT_EQ(1.0f, camera.GetAspect());
    // Setting an aspect ends the automatic one, so the next update must leave 3 alone although the
    // screen's is 1.
    camera.SetAspect(3.0f);
    GetRenderManager().UpdateImplicitAspects();
    EXPECT_FLOAT_EQ(3.0f, camera.GetAspect());
}

TEST_F(CameraTest, CurrentCameraPixelSizeFeedsThePool)
{
    int32_t width = 0, height = 0;
    GetRenderManager().SetCurrentCamera(nullptr);
    // Without a current camera there is no size to give, and the caller learns it from the return
    // value.
    EXPECT_FALSE(GetCurrentCameraPixelSize(width, height));
    Camera& camera = Make();
    // Half of the 200 x 100 screen on both axes: 100 x 50 pixels, the camera's rectangle and not
    // the whole screen.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.5f));
    GetRenderManager().SetCurrentCamera(&camera);
    ASSERT_TRUE(GetCurrentCameraPixelSize(width, height));
    EXPECT_EQ(100, width);
    EXPECT_EQ(50, height);
}

// Stacks.
class CameraStackTest : public CameraTest
{
protected:
    std::vector<std::vector<Camera*>> Stacks()
    {
        dynamic_array<CameraStack> stacks(kMemTempAlloc);
        // Built from the manager's on-screen list, so the stacks come in render order and disabled
        // cameras are absent.
        BuildCameraStacks(GetRenderManager().GetOnScreenCameras(), stacks);
        std::vector<std::vector<Camera*>> out;
        for (const CameraStack& stack : stacks)
        {
            out.emplace_back();
            for (const PPtr<Camera>& camera : stack.cameras)
                out.back().push_back(camera);
        }
        return out;
    }
};

TEST_F(CameraStackTest, StacksAreRunsOfEqualTargets)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(1.0f);
    EXPECT_EQ((std::vector<std::vector<Camera*>>{{&a, &b}}), Stacks());
    Camera& c = Make(0.5f);
    c.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    // c has depth 0.5 and falls between a and b. Its viewport differs, so it ends a's stack, and b
    // starts a new one although it matches a: joining them would change the order of drawing.
    EXPECT_EQ((std::vector<std::vector<Camera*>>{{&a}, {&c}, {&b}}), Stacks());
    // One float step apart starts a stack.
    c.SetNormalizedViewportRect(Rectf(0, 0, std::nextafter(1.0f, 0.0f), 1));
    EXPECT_EQ(3u, Stacks().size());
    // A disabled camera takes no part.
    c.SetEnabled(false);
    EXPECT_EQ((std::vector<std::vector<Camera*>>{{&a, &b}}), Stacks());
}

TEST_F(CameraStackTest, TargetTypes)
{
    // Created only when no quality settings exist yet; the same pointer decides at the end whether
    // there is something to remove.
    QualitySettings* created = GetQualitySettingsPtr() == nullptr ? CreateObjectFromCode<QualitySettings>() : nullptr;
    if (created != nullptr)
        SetManagerInSlot(ManagerContext::kQualitySettings, created);
    QualitySettings& quality = GetQualitySettings();
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t savedAA = quality.GetCurrent().antiAliasing;
    const bool savedMS = caps.hasMultiSample;
    struct Case
    {
        const char* name;
        bool forceIntoRT, hdr, allowMSAA, multisample;
        int32_t antiAliasing;
        int target; // 0 none, 1 float texture, 2 8-bit texture
        CameraStackTargetType want;
    };
    // With quality 4 an intermediate is chosen when no camera allows MSAA, but only if
    // multisampled textures exist. An HDR camera can use a float target directly, while an 8-bit
    // target or the back buffer makes it go through an intermediate.
    const Case cases[] = {
        {"effects without target", true, false, true, true, 1, 0, kStackTargetIntermediate},
        {"plain back buffer", false, false, true, true, 1, 0, kStackTargetBackBuffer},
        {"quality 4, no camera allows MSAA", false, false, false, true, 4, 0, kStackTargetIntermediate},
        {"quality 4 without multisampled textures", false, false, false, false, 4, 0, kStackTargetBackBuffer},
        {"quality 4 allowed", false, false, true, true, 4, 0, kStackTargetBackBuffer},
        {"HDR into a float target", false, true, true, true, 1, 1, kStackTargetCamera},
        {"HDR into an 8-bit target", false, true, true, true, 1, 2, kStackTargetIntermediate},
        {"HDR on the back buffer", false, true, true, true, 1, 0, kStackTargetIntermediate},
    };
    for (const Case& c : cases)
    {
        quality.GetCurrent().antiAliasing = c.antiAliasing;
        caps.hasMultiSample = c.multisample;
        Camera& camera = Make();
        camera.SetForceIntoRT(c.forceIntoRT);
        camera.SetHDR(c.hdr);
        camera.SetAllowMSAA(c.allowMSAA);
        if (c.target != 0)
        {
            RenderTexture& texture = NewTexture();
            RenderTextureDesc desc = texture.GetRenderTextureDesc();
            desc.colorFormat = c.target == 1 ? kFormatRGBA16_SFloat : kFormatRGBA8_UNorm;
            // The format is set before the camera gets the texture, so the stack sees the final
            // one.
            texture.SetRenderTextureDesc(desc);
            camera.SetTargetTexture(&texture);
        }
        dynamic_array<CameraStack> stacks(kMemTempAlloc);
        // A camera with a target texture is in the off-screen list, so the list depends on the
        // case.
        BuildCameraStacks(
            c.target != 0 ? GetRenderManager().GetOffScreenCameras() : GetRenderManager().GetOnScreenCameras(), stacks);
        ASSERT_EQ(1u, stacks.size()) << c.name;
        CameraStackRenderingState state;
        state.BeginStack(stacks[0], true);
        EXPECT_EQ(c.want, state.GetTargetType()) << c.name;
        // Takes the camera out of the lists; otherwise the next case could find it in its stacks
        // as well.
        camera.SetEnabled(false);
    }
    quality.GetCurrent().antiAliasing = savedAA;
    caps.hasMultiSample = savedMS;
    if (created != nullptr)
    {
        // Done only for settings created here, and the slot is emptied before the object is
        // destroyed.
        SetManagerInSlot(ManagerContext::kQualitySettings, nullptr);
        DestroyObjectHighLevel(created);
    }
}

TEST_F(CameraStackTest, TemporaryOfTypeOneIsTheActiveTextureAndSlotsKeepTheFirst)
{
    // The pool may already exist; it is created and cleaned up here only when it did not.
    const bool ownPool = GetRenderBufferManagerPtr() == nullptr;
    if (ownPool)
        InitializeRenderBufferManager();
    {
        // The block ends the state before the pool is cleaned up, since the state borrows its
        // textures from that pool.
        CameraStackRenderingState state;
        // Type 1 hands out the active texture whatever size is asked for, and takes nothing from
        // the pool: the count of 1 further down belongs to slot 5.
        EXPECT_EQ(RenderTexture::GetActive(0), state.GetOrCreateTemporary(1, 8, 8, 0, kFormatRGBA8_UNorm, 0, 1, 0));
        EXPECT_EQ(nullptr, state.GetTemporary(5));
        RenderTexture* first = state.GetOrCreateTemporary(5, 16, 16, 0, kFormatRGBA8_UNorm, 0, 1, 0);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(16, first->GetWidth());
        // The slot is already filled, so the new size is ignored and the 16 x 16 texture comes
        // back; the first request decides.
        EXPECT_EQ(first, state.GetOrCreateTemporary(5, 32, 8, 0, kFormatRGBA8_UNorm, 0, 1, 0));
        EXPECT_EQ(first, state.GetTemporary(5));
        EXPECT_EQ(1u, GetRenderBufferManager().GetTextures().GetLentCount());
        // Gives the texture back to the pool and empties the slot, so that a later request would
        // start afresh.
        state.ReleaseTemporaries();
        EXPECT_EQ(nullptr, state.GetTemporary(5));
        EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
    }
    if (ownPool)
        CleanupRenderBufferManager();
}
} // namespace
