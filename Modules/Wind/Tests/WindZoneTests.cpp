// Wind zones and the wind manager: the force and direction of directional and spherical zones, the reach of
// a spherical zone, the list order, and the service's withdrawal at clean-up.

#include "Modules/Wind/WindManager.h"
#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/InjectedClockTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kTolerance = 1e-4f;

AABB Box(float x, float y, float z, float extent = 0.0f)
{
    return AABB(Vector3f(x, y, z), Vector3f(extent, extent, extent));
}

// Makes zones on their own game objects and destroys those objects before the base class tears the
// engine down. Tests that set no other values lean on the defaults of WindZone::Reset: radius 20,
// main 1, turbulence 1, pulse magnitude 0.5.
class WindZoneTest : public EngineTest
{
protected:
    WindZone& NewZone(int mode, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject& object = NewGameObject("Wind");
        object.QueryComponent<Transform>()->SetPosition(position);
        WindZone& zone = AddComponent<WindZone>(object);
        zone.SetMode(mode);
        m_Objects.push_back(&object);
        return zone;
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyGameObject(*object);
        EngineTest::TearDown();
    }
    static void ExpectForce(const Vector4f& expected, const Vector4f& actual)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[i], actual[i], kTolerance) << "component " << i;
    }
    std::vector<GameObject*> m_Objects;
};

TEST_F(WindZoneTest, ADirectionalZoneBlowsAlongItsTurnedForwardAxisWithThePulse)
{
    WindZone& zone = NewZone(0);
    const float half = std::sqrt(0.5f);
    // A quarter turn about y takes the forward axis from +z to +x. At the origin and time 0 the
    // phase is 0, so the three cosines give 0.5 * 3 * 0.333 + 1 = 1.4995; w is that pulse times
    // the turbulence of 1.
    zone.GetGameObject().QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, half, 0.0f, half));
    ExpectForce(Vector4f(1.4995f, 0.0f, 0.0f, 1.4995f), zone.ComputeWindForce(Box(0, 0, 0), 0.0f));
    EXPECT_STREQ("Wind", zone.GetType()->module);
    EXPECT_EQ(182, zone.GetType()->persistentTypeID);
}

// The falloff is 1 - d²/r² to the nearest point of the box; at the zone's reach the zone gives nothing.
TEST_F(WindZoneTest, ASphericalZoneFadesToNothingAtItsRadius)
{
    // The zone sits at the origin with radius 20, so a point 10 away has falloff 1 - 100/400 =
    // 0.75.
    WindZone& zone = NewZone(1);
    // Height does not enter the pulse's phase: full pulse 1.4995 at falloff 0.75.
    ExpectForce(Vector4f(0.0f, 1.124625f, 0.0f, 1.124625f), zone.ComputeWindForce(Box(0, 10, 0), 0.0f));
    // Ten units along z move the phase to 1.
    const float pulse = 0.5f * ((std::cos(1.0f) + std::cos(0.375f) + std::cos(0.05f)) * 0.333f) + 1.0f;
    ExpectForce(Vector4f(0.0f, 0.0f, pulse * 0.75f, pulse * 0.75f), zone.ComputeWindForce(Box(0, 0, 10), 0.0f));
    // At distance 20 the falloff is exactly 0, which counts as out of reach. At 19.9 it is 1 -
    // 396.01/400, about 0.01, so a small force of about 0.012 remains.
    ExpectForce(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), zone.ComputeWindForce(Box(0, 0, 20), 0.0f));
    const Vector4f near = zone.ComputeWindForce(Box(0, 0, 19.9f), 0.0f);
    EXPECT_GT(near.z, 0.0f);
    EXPECT_LT(near.z, 0.02f);
    Vector3f direction;
    float strength = 0.0f;
    EXPECT_FALSE(zone.ComputeWindDirection(Box(0, 0, 20), direction, strength));
    ASSERT_TRUE(zone.ComputeWindDirection(Box(0, 0, 19.9f), direction, strength));
    EXPECT_NEAR(1.0f, direction.z, kTolerance);
}

// Degenerate zones give no wind rather than a value that is not a number.
TEST_F(WindZoneTest, ZonesWithoutADirectionOrReachGiveNoWind)
{
    // Distance 0 over radius 0 is 0/0, not a number; the zone's falloff test has to reject that as
    // well as zero.
    WindZone& zeroRadius = NewZone(1);
    zeroRadius.SetRadius(0.0f);
    ExpectForce(Vector4f(0, 0, 0, 0), zeroRadius.ComputeWindForce(Box(0, 0, 0, 1.0f), 0.0f));

    // Here the falloff is a full 1, but the box centre lies on the zone, so the vector between
    // them has no length to normalise.
    WindZone& atPoint = NewZone(1, Vector3f(3.0f, 0.0f, 0.0f));
    const Vector4f force = atPoint.ComputeWindForce(Box(3, 0, 0), 0.0f);
    ExpectForce(Vector4f(0, 0, 0, 0), force);
    Vector3f direction;
    float strength = 0.0f;
    EXPECT_FALSE(atPoint.ComputeWindDirection(Box(3, 0, 0), direction, strength));

    IWind* wind = GetIWind();
    ASSERT_NE(nullptr, wind);
    const Vector4f sum = wind->ComputeWindForce(Box(3, 0, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(std::isnan(sum[i]));
}

TEST_F(WindZoneTest, TheWindVectorTakesOnlyZonesOfTheModeWithoutPulseOrTurbulence)
{
    WindZone& directional = NewZone(0);
    directional.SetWindMain(2.0f);
    directional.SetWindTurbulence(5.0f);
    // Five units behind the origin the falloff would be 0.9375, yet the expected vector is the
    // full 3: distance decides only whether the zone counts, not how strongly.
    WindZone& spherical = NewZone(1, Vector3f(0.0f, 0.0f, -5.0f));
    spherical.SetWindMain(3.0f);
    spherical.SetWindPulseMagnitude(4.0f);
    IWind* wind = GetIWind();
    ASSERT_NE(nullptr, wind);
    const Vector3f d = wind->ComputeWindVector(Box(0, 0, 0), 0);
    EXPECT_NEAR(2.0f, d.z, kTolerance);
    const Vector3f s = wind->ComputeWindVector(Box(0, 0, 0), 1);
    EXPECT_NEAR(3.0f, s.z, kTolerance);
    EXPECT_NEAR(0.0f, s.x, kTolerance);
}

TEST_F(WindZoneTest, ZonesAreListedAndSummedInActivationOrder)
{
    IWind* wind = GetIWind();
    ASSERT_NE(nullptr, wind);
    WindZone& first = NewZone(0);
    WindZone& second = NewZone(0);
    // A pulse magnitude of 0 holds the pulse at 1, so the sum below is steady: z is 1 + 2 = 3, and
    // w is the two default turbulences, 1 + 1 = 2.
    first.SetWindPulseMagnitude(0.0f);
    second.SetWindPulseMagnitude(0.0f);
    second.SetWindMain(2.0f);
    auto order = [&] {
        std::vector<IWindZone*> zones;
        const WindZoneListNode& root = wind->GetActiveWindZones();
        // The list is a ring through the root, which carries no zone itself; the walk ends on
        // coming back to it.
        for (const WindZoneListNode* node = root.next; node != &root; node = node->next)
            zones.push_back(node->zone);
        return zones;
    };
    EXPECT_EQ((std::vector<IWindZone*>{&first, &second}), order());
    ExpectForce(Vector4f(0.0f, 0.0f, 3.0f, 2.0f), wind->ComputeWindForce(Box(0, 0, 0)));

    first.SetEnabled(false);
    EXPECT_EQ((std::vector<IWindZone*>{&second}), order());
    // Enabling again appends at the tail, so a zone does not get its old place back.
    first.SetEnabled(true);
    EXPECT_EQ((std::vector<IWindZone*>{&second, &first}), order());

    EXPECT_EQ(&first, wind->GetWindZone(first.GetGameObject()));
    GameObject& plain = NewGameObject("Plain");
    m_Objects.push_back(&plain);
    EXPECT_EQ(nullptr, wind->GetWindZone(plain));
}

TEST_F(WindZoneTest, TheManagersPulseRunsOnTheTimeSinceTheLastSceneLoad)
{
    InjectedClockTime clock;
    TimeManager* time = clock.Install();
    for (int frame = 0; frame < 40; ++frame)
    {
        InjectedClockTime::Advance(4);
        time->Update();
    }
    time->DidLoadScene();
    for (int frame = 0; frame < 3; ++frame)
    {
        InjectedClockTime::Advance(4);
        time->Update();
    }
    const double sinceLoad = time->GetCurTime() + time->GetSceneLoadOffset();
    ASSERT_GT(time->GetCurTime(), 2.0) << "the game has run for a while";
    ASSERT_LT(sinceLoad, 0.5) << "the scene has not";
    WindZone& zone = NewZone(0);
    // The defaults would hide a mix-up of the two times: at frequency 0.01, two seconds move the
    // pulse by only about 0.0004, under the 0.001 margin asserted below.
    zone.SetWindPulseFrequency(0.7f);
    zone.SetWindPulseMagnitude(0.9f);
    const Vector4f force = GetIWind()->ComputeWindForce(Box(0, 0, 0));
    ExpectForce(zone.ComputeWindForce(Box(0, 0, 0), float(sinceLoad)), force);
    const Vector4f byGameTime = zone.ComputeWindForce(Box(0, 0, 0), float(time->GetCurTime()));
    EXPECT_GT(std::fabs(byGameTime.z - force.z), 10.0f * kTolerance) << "the two times pulse differently";
    clock.Remove();
}

TEST_F(WindZoneTest, CleanUpWithdrawsTheServiceBeforeFreeingIt)
{
    WindZone& zone = NewZone(0);
    ASSERT_NE(nullptr, GetIWind());
    DestroyWindManager();
    EXPECT_EQ(nullptr, GetIWind());
    // The manager's destructor unlinks the zone that is still alive, so its node holds no pointers
    // into the freed list.
    EXPECT_FALSE(zone.GetListNode().IsInList());
    CreateWindManager();
    ASSERT_NE(nullptr, GetIWind());
    // A new manager starts with an empty list and does not look for existing zones; the zone joins
    // it when it is enabled again.
    zone.SetEnabled(false);
    zone.SetEnabled(true);
    EXPECT_EQ(&zone, GetIWind()->GetActiveWindZones().next->zone);
}
} // namespace
