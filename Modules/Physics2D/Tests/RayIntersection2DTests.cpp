// The 2D colliders under a 3D ray: which are met (shape, offset, rotation, scale, enabled, active, layer,
// depth range), in which order (the order the ray reaches their depths), and what each hit records.

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float kEndless = std::numeric_limits<float>::infinity();
const Vector3f kIntoScreen(0, 0, 1);

class RayIntersection2DTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Children (made later) before their parents.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        EngineTest::TearDown();
    }
    template <class T>
    T& Collider(const char* name, Vector3f position, float angleDegrees = 0, Vector3f scale = Vector3f(1, 1, 1))
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        Transform& transform = *go.QueryComponent<Transform>();
        transform.SetPosition(position);
        transform.SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, angleDegrees * 3.14159265f / 180.0f)));
        transform.SetLocalScale(scale);
        return AddComponent<T>(go);
    }
    // The names of the colliders met, in hit order.
    std::vector<std::string> Met(Vector3f origin, Vector3f direction = kIntoScreen, float distance = kEndless,
                                 int32_t mask = Query2D::kDefaultRaycastLayers)
    {
        m_Hits.clear();
        PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
        const int32_t count = Query2D::GetRayIntersectionAll(manager.GetDefaultPhysicsScene(), origin, direction,
                                                             distance, mask, m_Hits);
        EXPECT_EQ(static_cast<size_t>(count), m_Hits.size());
        std::vector<std::string> names;
        for (const RaycastHit2D& hit : m_Hits)
        {
            Object* object = Object::IDToPointer(hit.collider);
            names.push_back(object != nullptr ? static_cast<Component*>(object)->GetGameObject().GetName() : "?");
        }
        return names;
    }

    std::vector<GameObject*> m_Objects;
    dynamic_array<RaycastHit2D> m_Hits{kMemTempAlloc};
};

using Names = std::vector<std::string>;

TEST_F(RayIntersection2DTest, ABoxIsMetInsideItsTurnedAndScaledOutlineAndNowhereElse)
{
    // A 1 x 1 box offset by (1, 0), scaled twice as wide, turned 90 degrees, standing at (10, 0): in the world
    // it covers x 9.5 to 10.5 and y 1 to 3.
    BoxCollider2D& box = Collider<BoxCollider2D>("box", Vector3f(10, 0, 5), 90, Vector3f(2, 1, 1));
    box.SetOffset(Vector2f(1, 0));
    const struct
    {
        float x, y;
        bool met;
    } cases[] = {{10, 2, true},     {9.55f, 1.05f, true}, {10.45f, 2.95f, true}, {10, 0.9f, false},
                 {10, 3.1f, false}, {9.4f, 2, false},     {10.6f, 2, false},     {10, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.met, Met(Vector3f(c.x, c.y, -10)) == Names{"box"}) << "at (" << c.x << ", " << c.y << ")";

    // A smaller box: the old outline's corner is outside it.
    box.SetSize(Vector2f(0.5f, 0.5f));
    EXPECT_TRUE(Met(Vector3f(9.55f, 1.05f, -10)).empty());
    EXPECT_EQ(Names{"box"}, Met(Vector3f(10, 2, -10)));
}

TEST_F(RayIntersection2DTest, ACollidersOutlineFollowsItsParents)
{
    // A row at (0, 1) holding boxes at its x 0, 1 and 2, as a board row holds its pieces.
    GameObject& row = NewGameObject("row");
    m_Objects.push_back(&row);
    row.QueryComponent<Transform>()->SetPosition(Vector3f(0, 1, 0));
    const char* names[3] = {"left", "middle", "right"};
    for (int i = 0; i < 3; ++i)
    {
        BoxCollider2D& box = Collider<BoxCollider2D>(names[i], Vector3f(0, 0, 0));
        SetParent(box.GetGameObject(), &row);
        box.GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(float(i), 0, 0));
        box.SetSize(Vector2f(0.9f, 0.9f));
    }
    EXPECT_EQ(Names{"left"}, Met(Vector3f(0, 1, -10)));
    EXPECT_EQ(Names{"middle"}, Met(Vector3f(1.2f, 0.7f, -10)));
    EXPECT_EQ(Names{"right"}, Met(Vector3f(2, 1.4f, -10)));
    EXPECT_TRUE(Met(Vector3f(0, 0, -10)).empty());

    // Squashed flat, or turned edge-on to the plane, a box has no area to hit.
    BoxCollider2D& flat = Collider<BoxCollider2D>("flat", Vector3f(5, 5, 0), 0, Vector3f(0, 1, 1));
    EXPECT_TRUE(Met(Vector3f(5, 5, -10)).empty());
    // Fixtures follow their transforms at the next sync.
    flat.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_TRUE(Met(Vector3f(5, 5, -10)).empty());
    GetPhysicsManager2DPtr()->SyncTransforms();
    EXPECT_EQ(Names{"flat"}, Met(Vector3f(5, 5, -10)));
    flat.GetGameObject().QueryComponent<Transform>()->SetLocalRotation(
        EulerToQuaternion(Vector3f(0, 3.14159265f / 2, 0)));
    GetPhysicsManager2DPtr()->SyncTransforms();
    EXPECT_TRUE(Met(Vector3f(5, 5, -10)).empty());
}

TEST_F(RayIntersection2DTest, ACircleGrowsWithTheLargerPlaneScaleAndFollowsItsOffset)
{
    CircleCollider2D& circle = Collider<CircleCollider2D>("circle", Vector3f(0, 0, 0), 0, Vector3f(1, 3, 1));
    circle.SetRadius(0.5f);
    circle.SetOffset(Vector2f(0, 1)); // (0, 3) in the world
    EXPECT_EQ(Names{"circle"}, Met(Vector3f(1.4f, 3, -1)));
    EXPECT_EQ(Names{"circle"}, Met(Vector3f(0, 4.4f, -1)));
    EXPECT_TRUE(Met(Vector3f(1.6f, 3, -1)).empty());
    EXPECT_TRUE(Met(Vector3f(0, 1.4f, -1)).empty());
}

TEST_F(RayIntersection2DTest, HitsComeInTheOrderTheRayReachesTheirDepths)
{
    // Enabled out of depth order, all over the origin.
    Collider<CircleCollider2D>("two", Vector3f(0, 0, 2));
    Collider<BoxCollider2D>("three", Vector3f(0, 0, 3));
    Collider<BoxCollider2D>("one", Vector3f(0, 0, 1));
    EXPECT_EQ((Names{"one", "two", "three"}), Met(Vector3f(0, 0, -10)));
    EXPECT_EQ((Names{"three", "two", "one"}), Met(Vector3f(0, 0, 10), Vector3f(0, 0, -1)));
    // Only what lies ahead and within the distance.
    EXPECT_EQ((Names{"two", "three"}), Met(Vector3f(0, 0, 1.5f)));
    EXPECT_EQ((Names{"one", "two"}), Met(Vector3f(0, 0, 0), kIntoScreen, 2.5f));

    // The record: where the ray pierces the plane, its length to there and that over the distance.
    Met(Vector3f(0, 0, 0), kIntoScreen, 4.0f);
    ASSERT_EQ(3u, m_Hits.size());
    EXPECT_FLOAT_EQ(1.0f, m_Hits[0].distance);
    EXPECT_FLOAT_EQ(0.25f, m_Hits[0].fraction);
    EXPECT_FLOAT_EQ(3.0f, m_Hits[2].distance);
    EXPECT_FLOAT_EQ(0.75f, m_Hits[2].fraction);
    // An endless ray's fraction is the length itself.
    Met(Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(2.0f, m_Hits[1].fraction);
}

TEST_F(RayIntersection2DTest, ASlantedRayMeetsEachColliderWhereItPiercesItsPlane)
{
    // From (0, 0, 0) along (1, 0, 1): x = z at every depth.
    Collider<BoxCollider2D>("near", Vector3f(1, 0, 1));
    Collider<BoxCollider2D>("missed", Vector3f(0, 0, 2));
    Collider<BoxCollider2D>("far", Vector3f(3, 0, 3));
    EXPECT_EQ((Names{"near", "far"}), Met(Vector3f(0, 0, 0), Vector3f(1, 0, 1)));
    ASSERT_EQ(2u, m_Hits.size());
    EXPECT_FLOAT_EQ(3.0f, m_Hits[1].point.x);
    EXPECT_NEAR(3.0f * std::sqrt(2.0f), m_Hits[1].distance, 1e-4f);
    // A ray that keeps its depth meets nothing, even over a collider.
    EXPECT_TRUE(Met(Vector3f(0, 0, 1), Vector3f(1, 0, 0)).empty());
    EXPECT_TRUE(Met(Vector3f(0, 0, 1), Vector3f(0, 0, 0)).empty());

    // A box a hair deeper than the origin: over 0.05 the ray's depth changes by 5e-7, too little to meet it;
    // over 0.2 it changes by 2e-6 and meets it.
    Collider<BoxCollider2D>("thin", Vector3f(0, 0, 4e-7f));
    EXPECT_TRUE(Met(Vector3f(0, 0, 0), Vector3f(1, 0, 1e-5f), 0.05f).empty());
    EXPECT_EQ(Names{"thin"}, Met(Vector3f(0, 0, 0), Vector3f(1, 0, 1e-5f), 0.2f));
}

TEST_F(RayIntersection2DTest, DisabledInactiveAndMaskedCollidersAreNotMet)
{
    BoxCollider2D& disabled = Collider<BoxCollider2D>("disabled", Vector3f(0, 0, 1));
    BoxCollider2D& inactive = Collider<BoxCollider2D>("inactive", Vector3f(0, 0, 2));
    BoxCollider2D& ignoring = Collider<BoxCollider2D>("ignoring", Vector3f(0, 0, 3));
    Collider<BoxCollider2D>("kept", Vector3f(0, 0, 4));
    disabled.SetEnabled(false);
    inactive.GetGameObject().SetActive(false);
    ignoring.GetGameObject().SetLayer(2);
    EXPECT_EQ(Names{"kept"}, Met(Vector3f(0, 0, -1)));
    // A mask with layer 2 meets the ignoring one; a mask without layer 0 meets none of the others.
    EXPECT_EQ((Names{"ignoring", "kept"}), Met(Vector3f(0, 0, -1), kIntoScreen, kEndless, -1));
    EXPECT_EQ(Names{"ignoring"}, Met(Vector3f(0, 0, -1), kIntoScreen, kEndless, 1 << 2));
    // Back on, in depth order again.
    disabled.SetEnabled(true);
    inactive.GetGameObject().SetActive(true);
    EXPECT_EQ((Names{"disabled", "inactive", "kept"}), Met(Vector3f(0, 0, -1)));
}

TEST_F(RayIntersection2DTest, ReadSizesAndRadiiAreKeptWithinTheirLimits)
{
    BoxCollider2D& box = Collider<BoxCollider2D>("box", Vector3f(0, 0, 0));
    box.SetSize(Vector2f(-3, std::nanf("")));
    EXPECT_EQ(Vector2f(1, 1), box.GetSize()) << "a size that is not finite is the default";
    box.SetSize(Vector2f(-3, 0));
    EXPECT_EQ(Vector2f(0.0001f, 0.0001f), box.GetSize());
    CircleCollider2D& circle = Collider<CircleCollider2D>("circle", Vector3f(0, 0, 0));
    circle.SetRadius(-1);
    EXPECT_FLOAT_EQ(0.0001f, circle.GetRadius());
    circle.SetOffset(Vector2f(std::numeric_limits<float>::infinity(), 0));
    circle.CheckConsistency();
    EXPECT_EQ(Vector2f(0, 0), circle.GetOffset());
}
} // namespace
