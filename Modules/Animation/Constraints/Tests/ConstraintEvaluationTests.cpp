// The evaluation of constraint records: weights normalised over the sources that resolve, the at-rest path,
// the weight blend and axis selection, incremental rotation blends, geometric scale means through the fast
// base-2 functions, the parent kind's per-source offsets, and aims with their world-up modes.

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Modules/Animation/Constraints/Tests/ConstraintTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using constrainttest::ConstraintTest;
using constrainttest::ExpectVector;
using constrainttest::Source;

// Equal as rotations (q and -q alike).
void ExpectRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(1.0f, std::fabs(Dot(expected, actual)), tolerance)
        << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w << ") got ("
        << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}

Quaternionf Euler(float x, float y, float z)
{
    return EulerToQuaternion(Vector3f(x, y, z) * 0.017453292f, kOrderZXY);
}

class ConstraintEvaluationTest : public ConstraintTest
{
protected:
    // Evaluates the records together as one job's range, and each alone from a copy taken before: every record must
    // give in its group what it gives by itself, bit for bit (its written word and its rotation, and with allValues
    // its position and scale too). Returns the words written together.
    static std::vector<int32_t> ExpectTogetherAsAlone(std::vector<ConstraintJobRecord>& records, bool allValues)
    {
        // Copies taken before anything was evaluated: what a record keeps from its evaluation is not shared.
        const std::vector<ConstraintJobRecord> alone = records;
        std::vector<ConstraintJobResult> results(records.size());
        std::vector<int32_t> written(records.size(), -1);
        const JobRange range{0, records.size(), 1};
        ConstraintJobData data{&range, records.data(), results.data(), written.data()};
        EvaluateConstraintsJob(&data, 0);
        for (size_t i = 0; i < records.size(); ++i)
        {
            SCOPED_TRACE(i);
            int32_t expectedWritten = -1;
            const ConstraintJobResult expected = Evaluate(alone[i], &expectedWritten);
            EXPECT_EQ(expectedWritten, written[i]);
            EXPECT_EQ(0, std::memcmp(&expected.rotation, &results[i].rotation, sizeof expected.rotation));
            if (allValues)
            {
                EXPECT_EQ(0, std::memcmp(&expected.position, &results[i].position, sizeof expected.position));
                EXPECT_EQ(0, std::memcmp(&expected.scale, &results[i].scale, sizeof expected.scale));
            }
        }
        return written;
    }
};

TEST_F(ConstraintEvaluationTest, PositionWeightsRestAndAxes)
{
    const struct
    {
        const char* name;
        std::vector<float> sourceWeights;
        float weight;
        int32_t axes;
        Vector3f expected;
    } cases[] = {
        // Sources at (2, 4, 6) and (10, 20, 30); the target at (1, 1, 1), at rest (-1, -2, -3).
        {"one source counts fully", {0.5f}, 1.0f, 7, {2, 4, 6}},
        {"weights 1 and 3", {1, 3}, 1.0f, 7, {0.25f * 2 + 0.75f * 10, 0.25f * 4 + 0.75f * 20, 0.25f * 6 + 0.75f * 30}},
        {"weights summing to 0 rest on every axis", {0, 0}, 0.0f, 1, {-1, -2, -3}},
        {"opposite weights summing to 0", {1, -1}, 1.0f, 2, {-1, -2, -3}},
        {"constraint weight 0 rests on driven axes", {1}, 0.0f, 5, {-1, 1, -3}},
        {"half weight", {1}, 0.5f, 7, {0.5f, 1, 1.5f}},
        {"undriven axes keep the current value", {1}, 1.0f, 2, {1, 4, 1}},
    };
    GameObject& target = Place("Target", Vector3f(1, 1, 1));
    GameObject& a = Place("A", Vector3f(2, 4, 6));
    GameObject& b = Place("B", Vector3f(10, 20, 30));
    PositionConstraint& c = AddComponent<PositionConstraint>(target);
    c.SetTranslationAtRest(Vector3f(-1, -2, -3));
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        dynamic_array<ConstraintSource> sources;
        for (size_t i = 0; i < k.sourceWeights.size(); ++i)
            sources.push_back(Source(i == 0 ? a : b, k.sourceWeights[i]));
        c.SetSources(sources);
        c.SetWeight(k.weight);
        c.SetTranslationAxes(k.axes);
        int32_t written = 0;
        const ConstraintJobResult result = Evaluate(SetupPositionConstraintJob(c), &written);
        EXPECT_EQ(kConstraintWrotePosition, written);
        ExpectVector(k.expected, result.position);
    }
}

TEST_F(ConstraintEvaluationTest, SourcesThatDoNotResolveAreDroppedWithTheirWeights)
{
    GameObject& target = Place("Target");
    GameObject& a = Place("A", Vector3f(3, 0, 0));
    PositionConstraint& c = AddComponent<PositionConstraint>(target);
    c.SetTranslationAtRest(Vector3f(9, 9, 9));
    ConstraintSource none;
    none.weight = 100;
    c.AddSource(none);
    c.AddSource(Source(a, 1));
    const ConstraintJobRecord record = SetupPositionConstraintJob(c);
    ASSERT_EQ(1u, record.sources.size());
    EXPECT_EQ(1.0f, record.sourceWeights[0]);
    ExpectVector(Vector3f(3, 0, 0), Evaluate(record).position);

    c.RemoveSource(1);
    ExpectVector(Vector3f(9, 9, 9), Evaluate(SetupPositionConstraintJob(c)).position);
}

TEST_F(ConstraintEvaluationTest, RecordWeightIsClampedExceptForALookAt)
{
    GameObject& target = Place("Target");
    PositionConstraint& position = AddComponent<PositionConstraint>(target);
    LookAtConstraint& lookAt = AddComponent<LookAtConstraint>(target);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float stored, clamped;
    } cases[] = {{nan, 0.0f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& k : cases)
    {
        position.SetWeight(k.stored);
        EXPECT_EQ(k.clamped, SetupPositionConstraintJob(position).weight) << k.stored;
    }
    lookAt.SetWeight(1.5f);
    EXPECT_EQ(1.5f, SetupLookAtConstraintJob(lookAt).weight);
}

TEST_F(ConstraintEvaluationTest, ARootTargetTakesWorldValuesAsLocal)
{
    GameObject& parent = Place("Parent", Vector3f(10, 0, 0), Vector3f(0, 90, 0), Vector3f(2, 2, 2));
    GameObject& child = Place("Child", Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), &parent);
    GameObject& root = Place("Root");
    GameObject& source = Place("Source", Vector3f(10, 0, -4), Vector3f(0, 90, 0));
    for (GameObject* target : {&root, &child})
    {
        PositionConstraint& p = AddComponent<PositionConstraint>(*target);
        RotationConstraint& r = AddComponent<RotationConstraint>(*target);
        p.AddSource(Source(source, 1));
        r.AddSource(Source(source, 1));
        const ConstraintJobResult position = Evaluate(SetupPositionConstraintJob(p));
        const ConstraintJobResult rotation = Evaluate(SetupRotationConstraintJob(r));
        // The child's local point maps back to the source's world point through its parent.
        const Vector3f world =
            target == &root ? position.position : TransformOf(parent).TransformPoint(position.position);
        ExpectVector(Vector3f(10, 0, -4), world);
        ExpectRotation(target == &root ? Euler(0, 90, 0) : Quaternionf::identity(), rotation.rotation);
    }
    // The child's local position: 4 units along the parent's x (world -z), halved by its scale.
    PositionConstraint& p = *child.QueryComponent<PositionConstraint>();
    ExpectVector(Vector3f(2, 0, 0), Evaluate(SetupPositionConstraintJob(p)).position);
}

TEST_F(ConstraintEvaluationTest, RotationBlendsIncrementally)
{
    GameObject& target = Place("Target");
    GameObject& s1 = Place("S1", Vector3f(0, 0, 0), Vector3f(0, 0, 30));
    GameObject& s2 = Place("S2", Vector3f(0, 0, 0), Vector3f(0, 90, 0));
    GameObject& s3 = Place("S3", Vector3f(0, 0, 0), Vector3f(90, 0, 0));
    RotationConstraint& c = AddComponent<RotationConstraint>(target);
    for (GameObject* s : {&s1, &s2, &s3})
        c.AddSource(Source(*s, 1));
    int32_t written = 0;
    const Quaternionf result = Evaluate(SetupRotationConstraintJob(c), &written).rotation;
    EXPECT_EQ(kConstraintWroteRotation, written);

    auto towards = [](Quaternionf a, Quaternionf b, float t)
    {
        if (Dot(a, b) < 0)
            b = -b;
        return Normalize(a + (b - a) * t);
    };
    const Quaternionf q1 = Euler(0, 0, 30), q2 = Euler(0, 90, 0), q3 = Euler(90, 0, 0);
    const Quaternionf incremental = towards(towards(q1, q2, 1.0f / 3), q3, 1.0f / 3);
    ExpectRotation(incremental, result);
    // Not the symmetric average.
    const Quaternionf symmetric = Normalize(q1 + q2 + q3);
    EXPECT_LT(std::fabs(Dot(symmetric, result)), 0.9999f);

    // A source below the threshold is ignored; with every weight unusable the blend is the identity.
    dynamic_array<ConstraintSource> sources;
    sources.push_back(Source(s2, 1));
    sources.push_back(Source(s3, 1e-7f));
    c.SetSources(sources);
    ExpectRotation(q2, Evaluate(SetupRotationConstraintJob(c)).rotation, 1e-6f);
    sources[1].weight = std::numeric_limits<float>::quiet_NaN();
    c.SetSources(sources);
    ExpectRotation(Quaternionf::identity(), Evaluate(SetupRotationConstraintJob(c)).rotation, 1e-6f);
}

TEST_F(ConstraintEvaluationTest, RotationOffsetRestWeightAndAxes)
{
    GameObject& target = Place("Target", Vector3f(0, 0, 0), Vector3f(30, 0, 0));
    GameObject& source = Place("Source", Vector3f(0, 0, 0), Vector3f(0, 60, 0));
    RotationConstraint& c = AddComponent<RotationConstraint>(target);
    c.SetRotationAtRest(Vector3f(0, 0, 0));
    c.AddSource(Source(source, 1));
    c.SetRotationOffset(Vector3f(0, 30, 0));
    ExpectRotation(Euler(0, 90, 0), Evaluate(SetupRotationConstraintJob(c)).rotation);
    // Y driven, X and Z kept from the target's current Euler angles.
    c.SetRotationAxes(2);
    ExpectRotation(Euler(30, 90, 0), Evaluate(SetupRotationConstraintJob(c)).rotation);
    c.SetRotationAxes(7);
    c.SetWeight(0);
    c.SetRotationAtRest(Vector3f(0, 0, 45));
    ExpectRotation(Euler(0, 0, 45), Evaluate(SetupRotationConstraintJob(c)).rotation);
    // All weights 0: the rest value whatever the axes.
    c.SetRotationAxes(0);
    c.GetSources()[0].weight = 0;
    int32_t written = 0;
    ExpectRotation(Euler(0, 0, 45), Evaluate(SetupRotationConstraintJob(c), &written).rotation);
    EXPECT_EQ(kConstraintWroteRotation, written);
}

// A record set up again each frame keeps what it converted from angles that stayed the same: whatever
// changes between frames (rest and offset angles, one of them back to an earlier value, the weight, the
// axes, the kind), it must give bit for bit what a fresh record gives.
TEST_F(ConstraintEvaluationTest, AKeptRecordEvaluatesAsAFreshOne)
{
    GameObject& target = Place("Target", Vector3f(0, 0, 0), Vector3f(30, 0, 0));
    GameObject& source = Place("Source", Vector3f(0, 0, 5), Vector3f(0, 60, 10));
    RotationConstraint& r = AddComponent<RotationConstraint>(target);
    r.AddSource(Source(source, 1));
    AimConstraint& a = AddComponent<AimConstraint>(target);
    a.AddSource(Source(source, 1));
    const struct
    {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"as made", [] {}},
        {"the rest angles", [&] { r.SetRotationAtRest(Vector3f(10, 20, 30)); }},
        {"the offset angles", [&] { r.SetRotationOffset(Vector3f(0, 45, 5)); }},
        {"the rest angles back", [&] { r.SetRotationAtRest(Vector3f(0, 0, 0)); }},
        {"half the weight", [&] { r.SetWeight(0.5f); }},
        {"Y driven only", [&] { r.SetRotationAxes(2); }},
        {"no source weight", [&] { r.GetSources()[0].weight = 0; }},
        {"the rest angles again", [&] { r.SetRotationAtRest(Vector3f(-40, 5, 90)); }},
    };
    ConstraintJobRecord kept;
    for (const auto& step : steps)
    {
        step.apply();
        SCOPED_TRACE(step.change);
        for (int kind = 0; kind < 2; ++kind)
        {
            // The same record serves both kinds in turn, as a slot of the manager's serves any constraint.
            if (kind == 0)
                SetupRotationConstraintJob(r, kept);
            else
                SetupAimConstraintJob(a, kept);
            const ConstraintJobRecord fresh = kind == 0 ? SetupRotationConstraintJob(r) : SetupAimConstraintJob(a);
            int32_t keptWritten = 0, freshWritten = 0;
            const Quaternionf fromKept = Evaluate(kept, &keptWritten).rotation;
            const Quaternionf fromFresh = Evaluate(fresh, &freshWritten).rotation;
            EXPECT_EQ(freshWritten, keptWritten);
            EXPECT_TRUE(fromKept.x == fromFresh.x && fromKept.y == fromFresh.y && fromKept.z == fromFresh.z &&
                        fromKept.w == fromFresh.w)
                << "kind " << kind;
        }
        a.SetRotationOffset(a.GetRotationOffset() + Vector3f(3, 0, 0));
    }
}

TEST_F(ConstraintEvaluationTest, FastBaseTwoFunctions)
{
    EXPECT_FLOAT_EQ(1.0f, ConstraintFastLog2(2.0f));
    EXPECT_FLOAT_EQ(3.0f, ConstraintFastLog2(-8.0f));
    EXPECT_FLOAT_EQ(1.4205675f, ConstraintFastPow2(0.5f));
    EXPECT_FLOAT_EQ(2.8411350f, ConstraintFastPow2(1.5f));
    EXPECT_FLOAT_EQ(0.25f, ConstraintFastPow2(-2.0f));
    EXPECT_EQ(0.0f, ConstraintFastPow2(-500.0f));
    EXPECT_TRUE(std::isinf(ConstraintFastPow2(1000.0f)));
    EXPECT_NEAR(std::log2(5.0f), ConstraintFastLog2(5.0f), 0.01f);
}

TEST_F(ConstraintEvaluationTest, ScaleIsAGeometricMeanWithOffsetsAndSigns)
{
    const struct
    {
        const char* name;
        Vector3f scaleA, scaleB;
        float weightA, weightB;
        Vector3f offset;
        Vector3f expected;
    } cases[] = {
        {"2 and 8 with equal weights", {2, 2, 2}, {8, 8, 8}, 1, 1, {1, 1, 1}, Vector3f(1, 1, 1) * 4.036024f},
        {"a negative axis flips unweighted",
         {-2, 2, 2},
         {8, 8, 8},
         1,
         1,
         {1, 1, 1},
         {-4.036024f, 4.036024f, 4.036024f}},
        {"offset 2 with weights 1 and 1", {4, 4, 4}, {4, 4, 4}, 1, 1, {2, 2, 2}, {8, 8, 8}},
        {"offset 2 with weights 0.5 and 0.5", {4, 4, 4}, {4, 4, 4}, 0.5f, 0.5f, {2, 2, 2}, {16, 16, 16}},
        {"an even count keeps the offset's sign off", {4, 4, 4}, {4, 4, 4}, 1, 1, {-2, 2, 2}, {8, 8, 8}},
    };
    GameObject& target = Place("Target");
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        GameObject& a = Place("A", Vector3f(0, 0, 0), Vector3f(0, 0, 0), k.scaleA);
        GameObject& b = Place("B", Vector3f(0, 0, 0), Vector3f(0, 0, 0), k.scaleB);
        ScaleConstraint& c = AddComponent<ScaleConstraint>(target);
        c.AddSource(Source(a, k.weightA));
        c.AddSource(Source(b, k.weightB));
        c.SetScaleOffset(k.offset);
        int32_t written = 0;
        const ConstraintJobResult result = Evaluate(SetupScaleConstraintJob(c), &written);
        EXPECT_EQ(kConstraintWroteScale, written);
        ExpectVector(k.expected, result.scale);
        DestroyComponent(c);
    }
}

TEST_F(ConstraintEvaluationTest, ScaleThroughHierarchies)
{
    // A source under a turned, scaled parent: its lossy scale is the parent's scale carried onto its axes.
    GameObject& parent = Place("Parent", Vector3f(0, 0, 0), Vector3f(0, 90, 0), Vector3f(2, 3, 4));
    GameObject& source = Place("Source", Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), &parent);
    GameObject& targetParent = Place("TargetParent", Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 0, 1));
    GameObject& target = Place("Target", Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(5, 5, 5), &targetParent);
    ScaleConstraint& c = AddComponent<ScaleConstraint>(target);
    c.AddSource(Source(source, 3));
    c.SetScalingAxes(5);
    // The source's world scale (2, 3, 4) in the target parent's space: x halved, y under a zero scale, z
    // kept; y undriven keeps the target's 5.
    ExpectVector(Vector3f(1, 5, 4), Evaluate(SetupScaleConstraintJob(c)).scale);
    c.SetScalingAxes(7);
    ExpectVector(Vector3f(1, 0, 4), Evaluate(SetupScaleConstraintJob(c)).scale);
}

TEST_F(ConstraintEvaluationTest, ParentCarriesPerSourceOffsets)
{
    GameObject& target = Place("Target", Vector3f(7, 7, 7));
    GameObject& a = Place("A", Vector3f(1, 2, 3), Vector3f(0, 90, 0));
    GameObject& b = Place("B", Vector3f(-1, 0, 0), Vector3f(0, 90, 0));
    ParentConstraint& c = AddComponent<ParentConstraint>(target);
    c.AddSource(Source(a, 1));
    // Forward of a source turned 90 degrees about y is world +x.
    c.GetTranslationOffsets()[0] = Vector3f(0, 0, 1);
    c.GetRotationOffsets()[0] = Vector3f(0, 0, 90);
    int32_t written = 0;
    ConstraintJobResult result = Evaluate(SetupParentConstraintJob(c), &written);
    EXPECT_EQ(kConstraintWrotePosition | kConstraintWroteRotation, written);
    ExpectVector(Vector3f(2, 2, 3), result.position);
    ExpectRotation(Euler(0, 90, 0) * Euler(0, 0, 90), result.rotation);

    c.AddSource(Source(b, 1));
    result = Evaluate(SetupParentConstraintJob(c));
    ExpectVector(Vector3f(0.5f, 1, 1.5f), result.position);
    // The first accepted rotation counts fully, the second pulls by its normalised weight.
    Quaternionf expected = Euler(0, 90, 0) * Euler(0, 0, 90), second = Euler(0, 90, 0);
    if (Dot(expected, second) < 0)
        second = -second;
    ExpectRotation(Normalize(expected + (second - expected) * 0.5f), result.rotation);

    // Translation on y only; the others keep the target's 7.
    c.SetTranslationAxes(2);
    ExpectVector(Vector3f(7, 1, 7), Evaluate(SetupParentConstraintJob(c)).position);
}

TEST_F(ConstraintEvaluationTest, AimUpModes)
{
    // The target at (0, 0, -4) aims its forward axis at a source one unit along +x; its local up axis is x,
    // which the first turn carries to world -z.
    const struct
    {
        const char* name;
        int32_t upType;
        Vector3f worldUpVector;
        bool withUpObject;
        Vector3f upAxisGoesTo;
    } cases[] = {
        {"world Y", 0, {0, 1, 0}, false, {0, 1, 0}},
        {"unknown modes count as world Y", 9, {0, 0, 1}, false, {0, 1, 0}},
        {"no world up", 4, {0, 1, 0}, false, {0, 0, -1}},
        {"world up parallel to the aim", 3, {1, 0, 0}, false, {0, 0, -1}},
        {"fixed vector", 3, {0, -1, 0}, false, {0, -1, 0}},
        {"toward the origin without an up object", 1, {0, 1, 0}, false, {0, 0, 1}},
        {"toward the up object", 1, {0, 1, 0}, true, {0, -1, 0}},
        {"vector turned by the up object", 2, {1, 0, 0}, true, {0, -1, 0}},
        {"vector unturned without an up object", 2, {0, 1, 0}, false, {0, 1, 0}},
    };
    GameObject& target = Place("Target", Vector3f(0, 0, -4));
    GameObject& source = Place("Source", Vector3f(1, 0, -4));
    // Below the target, turned so that its x axis points down.
    GameObject& up = Place("Up", Vector3f(0, -5, -4), Vector3f(0, 0, -90));
    AimConstraint& c = AddComponent<AimConstraint>(target);
    c.AddSource(Source(source, 1));
    c.SetUpVector(Vector3f(1, 0, 0));
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        c.SetUpType(k.upType);
        c.SetWorldUpVector(k.worldUpVector);
        c.SetWorldUpObject(k.withUpObject ? up.GetTransformPtr() : nullptr);
        int32_t written = 0;
        const Quaternionf q = Evaluate(SetupAimConstraintJob(c), &written).rotation;
        EXPECT_EQ(kConstraintWroteRotation, written);
        ExpectVector(Vector3f(1, 0, 0), RotateVectorByQuat(q, Vector3f(0, 0, 1)));
        ExpectVector(k.upAxisGoesTo, RotateVectorByQuat(q, Vector3f(1, 0, 0)));
    }
}

TEST_F(ConstraintEvaluationTest, AimDegenerateCasesGiveTheRestOrIdentity)
{
    GameObject& target = Place("Target", Vector3f(1, 0, 0));
    GameObject& source = Place("Source", Vector3f(1, 0, 0));
    AimConstraint& c = AddComponent<AimConstraint>(target);
    c.AddSource(Source(source, 1));
    // The source on the target: no direction, the identity.
    ExpectRotation(Quaternionf::identity(), Evaluate(SetupAimConstraintJob(c)).rotation);
    // A zero aim axis: the identity too.
    TransformOf(source).SetLocalPosition(Vector3f(5, 0, 0));
    c.SetAimVector(Vector3f(0, 0, 0));
    ExpectRotation(Quaternionf::identity(), Evaluate(SetupAimConstraintJob(c)).rotation);
    // Aiming straight backward takes a half turn.
    c.SetAimVector(Vector3f(-1, 0, 0));
    const Quaternionf q = Evaluate(SetupAimConstraintJob(c)).rotation;
    ExpectVector(Vector3f(1, 0, 0), RotateVectorByQuat(q, Vector3f(-1, 0, 0)));
    ExpectVector(Vector3f(0, 1, 0), RotateVectorByQuat(q, Vector3f(0, 1, 0)));
}

TEST_F(ConstraintEvaluationTest, LookAtRollTurnsAboutForward)
{
    GameObject& target = Place("Target");
    GameObject& source = Place("Source", Vector3f(3, 0, 3));
    LookAtConstraint& c = AddComponent<LookAtConstraint>(target);
    c.AddSource(Source(source, 1));
    const ConstraintJobRecord record = SetupLookAtConstraintJob(c);
    EXPECT_EQ(kConstraintJobAim, record.kind);
    EXPECT_EQ(7, record.rotationAxes);
    const Quaternionf roll0 = Evaluate(record).rotation;
    c.SetRoll(90);
    const Quaternionf roll90 = Evaluate(SetupLookAtConstraintJob(c)).rotation;
    const Vector3f forward = Normalize(Vector3f(1, 0, 1));
    ExpectVector(forward, RotateVectorByQuat(roll0, Vector3f(0, 0, 1)));
    ExpectVector(forward, RotateVectorByQuat(roll90, Vector3f(0, 0, 1)));
    EXPECT_NEAR(3.1415927f / 2, AngleBetween(roll0, roll90), 1e-3f);
    // Roll 0 keeps the local up on world Y; roll 90 puts the local -x there.
    ExpectVector(Vector3f(0, 1, 0), RotateVectorByQuat(roll0, Vector3f(0, 1, 0)));
    ExpectVector(Vector3f(0, 1, 0), RotateVectorByQuat(roll90, Vector3f(-1, 0, 0)));
}

// A range evaluates its rotation records in groups, the others as they come and those left over at its end
// one by one: every record's result and written word must be bit for bit its own evaluation's, whichever
// records share its group (a parent, driven axes, an offset, a record at rest, one without a target).
TEST_F(ConstraintEvaluationTest, GroupedRotationsEvaluateAsAlone)
{
    GameObject& parent = Place("Parent", Vector3f(1, 2, 3), Vector3f(10, 20, 30), Vector3f(1, -2, 1));
    GameObject& a = Place("A", Vector3f(0, 0, 5), Vector3f(0, 60, 10));
    GameObject& b = Place("B", Vector3f(2, 0, 0), Vector3f(-70, 5, 120));
    std::vector<ConstraintJobRecord> records;
    const struct
    {
        const char* name;
        GameObject* parent;
        int32_t axes;
        Vector3f offset;
        float weightB;
    } rotations[] = {
        {"plain", nullptr, 7, Vector3f(0, 0, 0), 1.0f},
        {"under a mirroring parent", &parent, 7, Vector3f(0, 0, 0), 2.0f},
        {"Y driven", nullptr, 2, Vector3f(0, 0, 0), 0.5f},
        {"offset", &parent, 5, Vector3f(15, -30, 45), 1.0f},
        {"at rest", nullptr, 7, Vector3f(0, 0, 0), -1.0f},
        {"tiny weights", nullptr, 3, Vector3f(5, 0, 0), 1e-7f},
        {"left over", &parent, 7, Vector3f(0, 90, 0), 3.0f},
    };
    for (const auto& r : rotations)
    {
        GameObject& target = Place(r.name, Vector3f(0, 0, 0), Vector3f(30, 40, 50), Vector3f(1, 1, 1), r.parent);
        RotationConstraint& c = AddComponent<RotationConstraint>(target);
        c.AddSource(Source(a, r.weightB < 0 ? 1.0f : 1e-7f));
        c.AddSource(Source(b, r.weightB < 0 ? -1.0f : r.weightB));
        c.SetRotationAxes(r.axes);
        c.SetRotationOffset(r.offset);
        c.SetRotationAtRest(Vector3f(5, 10, 15));
        c.SetWeight(0.75f);
        records.push_back(SetupRotationConstraintJob(c));
        // Other kinds between them are evaluated as they come.
        if (records.size() % 3 == 1)
        {
            PositionConstraint& p = AddComponent<PositionConstraint>(Place("Position"));
            p.AddSource(Source(b, 1));
            records.push_back(SetupPositionConstraintJob(p));
        }
    }
    ConstraintJobRecord noTarget = records[0];
    noTarget.target = TransformAccess::Null();
    records.insert(records.begin() + 2, noTarget);

    ExpectTogetherAsAlone(records, true);
}

// Groups whose records all get past the first steps are evaluated four to a register: a score of them, under
// parents and not, with two sources or three, every axis driven in some groups and not in others, turned near and
// through the lock of the middle angle and blended across the far side of the sphere, must each give bit for bit
// its own evaluation.
TEST_F(ConstraintEvaluationTest, RotationsEvaluatedFourAtATimeEvaluateAsAlone)
{
    GameObject& parent = Place("Parent", Vector3f(1, 2, 3), Vector3f(10, 20, 30), Vector3f(1, -2, 1));
    const Vector3f turns[] = {{0, 0, 0},         {90, 0, 0},   {-90, 30, 10},  {89.9f, 45, -20},
                              {-89.95f, 0, 170}, {180, 0, 0},  {0, 180, 0},    {45, -135, 90},
                              {89.89f, 5, 5},    {10, 20, 30}, {-60, 200, 15}, {0, 0, -179.9f}};
    std::vector<GameObject*> sources;
    for (size_t i = 0; i < std::size(turns); ++i)
        sources.push_back(&Place("Source", Vector3f(float(i), 0, 0), turns[i]));
    std::vector<RotationConstraint*> constraints;
    std::vector<ConstraintJobRecord> records;
    for (int i = 0; i < 40; ++i)
    {
        GameObject& target = Place("Target", Vector3f(0, 0, 0), Vector3f(float(i) * 7.0f, 40, -50), Vector3f(1, 1, 1),
                                   i % 5 == 3 ? &parent : nullptr);
        RotationConstraint& c = AddComponent<RotationConstraint>(target);
        // Some first sources weigh too little to count: the next one blends in fully.
        c.AddSource(Source(*sources[size_t(i) % sources.size()], i % 9 == 4 || i == 25 ? 1e-7f : 1.0f + float(i % 3)));
        c.AddSource(Source(*sources[size_t(i * 7 + 3) % sources.size()], 0.5f + float(i % 4)));
        // Three sources in one group of four and here and there elsewhere.
        if (i % 6 == 1 || (i >= 24 && i < 28))
            c.AddSource(Source(*sources[size_t(i * 5 + 1) % sources.size()], 2.0f));
        // The first two groups of eight drive every axis; the others mix in records that keep one.
        c.SetRotationAxes(i < 16 || i % 4 != 2 ? 7 : 5);
        c.SetRotationOffset(i % 3 == 0 ? Vector3f(0, 0, 0) : Vector3f(15, -30, 45));
        c.SetRotationAtRest(i % 2 == 0 ? Vector3f(5, 10, 15) : Vector3f(90, 0, 0));
        c.SetWeight(i % 7 == 0 ? 1.0f : 0.6f);
        constraints.push_back(&c);
    }
    // Set up once every object stands: a new child moves its parent's block.
    for (RotationConstraint* c : constraints)
        records.push_back(SetupRotationConstraintJob(*c));
    const std::vector<int32_t> written = ExpectTogetherAsAlone(records, false);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(kConstraintWroteRotation, written[i]) << i;
}

TEST_F(ConstraintEvaluationTest, RangesEvaluateOnlyTheirRecords)
{
    GameObject& target = Place("Target");
    GameObject& a = Place("A", Vector3f(1, 0, 0));
    PositionConstraint& c = AddComponent<PositionConstraint>(target);
    c.AddSource(Source(a, 1));
    std::vector<ConstraintJobRecord> records(3, SetupPositionConstraintJob(c));
    std::vector<ConstraintJobResult> results(3);
    std::vector<int32_t> written(3, 0);
    const JobRange ranges[2] = {{0, 0, 2}, {1, 2, 2}};
    ConstraintJobData data{ranges, records.data(), results.data(), written.data()};
    EvaluateConstraintsJob(&data, 0);
    EXPECT_EQ(std::vector<int32_t>({0, 0, 0}), written);
    EvaluateConstraintsJob(&data, 1);
    EXPECT_EQ(std::vector<int32_t>({0, 1, 1}), written);
    ExpectVector(Vector3f(1, 0, 0), results[2].position);
}
} // namespace
