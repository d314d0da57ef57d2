/*
 * Checks the local and world values of transforms through their public setters and getters. Most
 * world tests use one parent and child whose rotation, scale and offset are all non-trivial, so
 * that an operation left out or applied in the wrong order changes the result. Expected values
 * come from a second route, such as the matrix for a point or the inverse for a round trip, and
 * are compared within a tolerance.
 */
#include <cmath>

#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
class TransformValuesTest : public EngineTest
{
protected:
    static Transform& T(GameObject& go) { return *go.GetTransformPtr(); }

    // parent (rotated, non-uniformly scaled, moved) -> child (rotated, moved).
    void MakeChain()
    {
        // The test that calls this has to destroy parent at its end; child hangs below it.
        parent = &NewGameObject("parent");
        child = &NewGameObject("child");
        SetParent(*child, parent);
        T(*parent).SetLocalPosition(Vector3f(1, 2, 3));
        // Not quite unit length (the squares add up to 1.02), so tests that need the stored
        // rotation read it back from the transform.
        T(*parent).SetLocalRotation(Quaternionf(0.2f, 0.4f, -0.1f, 0.9f));
        T(*parent).SetLocalScale(Vector3f(2, 0.5f, 3));
        T(*child).SetLocalPosition(Vector3f(-1, 4, 0.5f));
        T(*child).SetLocalRotation(Quaternionf(-0.3f, 0.1f, 0.5f, 0.8f));
    }

    GameObject* parent = nullptr;
    GameObject* child = nullptr;
};

// The length of (0, 3, 0, 4) is 5, which gives (0, 0.6, 0, 0.8). A zero quaternion cannot be
// divided by its length, so the identity is expected instead.
TEST_F(TransformValuesTest, RotationsAreNormalisedAndDegenerateOnesBecomeTheIdentity)
{
    GameObject& go = NewGameObject("go");
    const struct
    {
        Quaternionf in, out;
    } cases[] = {
        {Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 3, 0, 4), Quaternionf(0, 0.6f, 0, 0.8f)},
    };
    for (const auto& c : cases)
    {
        T(go).SetLocalRotation(c.in);
        EXPECT_TRUE(CompareApproximately(c.out, T(go).GetLocalRotation(), 1e-6f));
    }
    DestroyGameObject(go);
}

TEST_F(TransformValuesTest, WorldReadsAgreeWithTheMatricesAndInvertEachOther)
{
    MakeChain();
    Transform& c = T(*child);
    const Matrix4x4f localToWorld = c.GetLocalToWorldMatrix();
    const Matrix4x4f worldToLocal = c.GetWorldToLocalMatrix();
    const Vector3f point(0.3f, -2.0f, 1.5f);

    EXPECT_TRUE(CompareApproximately(localToWorld.GetPosition(), c.GetPosition(), 1e-4f));
    EXPECT_TRUE(CompareApproximately(localToWorld.MultiplyPoint3(point), c.TransformPoint(point), 1e-4f));
    EXPECT_TRUE(CompareApproximately(localToWorld.MultiplyVector3(point), c.TransformVector(point), 1e-4f));
    EXPECT_TRUE(CompareApproximately(point, worldToLocal.MultiplyPoint3(c.TransformPoint(point)), 1e-4f));
    EXPECT_TRUE(CompareApproximately(point, c.InverseTransformPoint(c.TransformPoint(point)), 1e-4f));
    // Directions are only rotated, without scale or offset, so a unit vector has to come back from
    // the round trip as it was.
    const Vector3f direction = Normalize(point);
    EXPECT_TRUE(CompareApproximately(direction, c.InverseTransformDirection(c.TransformDirection(direction)), 1e-5f));
    EXPECT_TRUE(
        CompareApproximately(RotateVectorByQuat(c.GetRotation(), direction), c.TransformDirection(direction), 1e-5f));

    // No-scale matrices hold the world rotation and position only.
    const Matrix4x4f noScale = c.GetLocalToWorldMatrixNoScale();
    const Matrix4x4f noScaleInverse = c.GetWorldToLocalMatrixNoScale();
    EXPECT_TRUE(CompareApproximately(point, noScaleInverse.MultiplyPoint3(noScale.MultiplyPoint3(point)), 1e-4f));

    // World writes round-trip through the parent's space.
    c.SetPosition(Vector3f(5, -6, 7));
    EXPECT_TRUE(CompareApproximately(Vector3f(5, -6, 7), c.GetPosition(), 1e-4f));
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, 0.2f, 0.6f));
    c.SetRotation(q);
    // The rotation set under the non-uniform scale is not compared. With the scale made uniform it
    // is written again, and that result is checked.
    T(*parent).SetLocalScale(Vector3f(2, 2, 2));
    c.SetRotation(q);
    EXPECT_TRUE(CompareApproximately(q, c.GetRotation(), 1e-5f));
    c.SetPositionAndRotation(Vector3f(1, 1, 1), Quaternionf::identity());
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 1, 1), c.GetPosition(), 1e-4f));
    EXPECT_TRUE(CompareApproximately(Quaternionf::identity(), c.GetRotation(), 1e-5f));
    // The child's own scale was never set and is still 1, so the parent's 2 is all that shows.
    EXPECT_TRUE(CompareApproximately(Vector3f(2, 2, 2), c.GetLossyScale(), 1e-4f));

    DestroyGameObject(*parent);
}

TEST_F(TransformValuesTest, MirroringParentFlipsTheChildRotationAxes)
{
    MakeChain();
    T(*parent).SetLocalScale(Vector3f(-1, 1, 1));
    // Both rotations are read back because the setters normalise their input. Mirroring x keeps
    // the x part of the child's rotation and negates y and z: (x, y, z, w) acts as (x, -y, -z, w).
    const Quaternionf p = T(*parent).GetLocalRotation();
    const Quaternionf l = T(*child).GetLocalRotation();
    EXPECT_TRUE(CompareApproximately(p * Quaternionf(l.x, -l.y, -l.z, l.w), T(*child).GetRotation(), 1e-6f));
    DestroyGameObject(*parent);
}

TEST_F(TransformValuesTest, AZeroScaleParentGivesAFiniteInverse)
{
    MakeChain();
    // A scale of 0 on x has no reciprocal, so a plain inverse would give infinities or NaN. The
    // test asks only for finite results, not for particular ones.
    T(*parent).SetLocalScale(Vector3f(0, 1, 1));
    const Matrix4x4f m = T(*child).GetWorldToLocalMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m[i])) << i;
    EXPECT_TRUE(std::isfinite(T(*child).InverseTransformPoint(Vector3f(1, 1, 1)).x));
    DestroyGameObject(*parent);
}

TEST_F(TransformValuesTest, EulerAnglesAndRotateAround)
{
    GameObject& go = NewGameObject("go");
    T(go).SetLocalEulerAngles(Vector3f(30, 45, 60));
    EXPECT_TRUE(CompareApproximately(Vector3f(30, 45, 60), T(go).GetLocalEulerAngles(), 1e-3f));

    T(go).SetLocalRotation(Quaternionf::identity());
    // The angle is in radians, unlike the Euler angles above. The axis has length 5, which must
    // not affect the angle: a quarter turn about z still takes x to y.
    T(go).RotateAround(Vector3f(0, 0, 5), 3.14159265f / 2);
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), T(go).TransformDirection(Vector3f(1, 0, 0)), 1e-5f));
    const Quaternionf before = T(go).GetLocalRotation();
    T(go).RotateAround(Vector3f(0, 0, 0), 1.0f);
    // The comparison is exact, so the call must leave the stored rotation alone and not merely
    // write back something close.
    EXPECT_EQ(before, T(go).GetLocalRotation()) << "a null axis rotates nothing";
    DestroyGameObject(go);
}
} // namespace
