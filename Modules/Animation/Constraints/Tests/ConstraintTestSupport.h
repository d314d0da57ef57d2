/*
 * A fixture on top of EngineTest whose Place method builds the objects a test needs and whose
 * TearDown removes them again. Place records objects created without a parent, and children are
 * left to go with the object they hang under. Evaluate runs the constraint job directly on one
 * record, so a solver can be checked with or without scene objects.
 */
#pragma once
// Scene building for the constraint tests: game objects placed by local position, Euler angles (degrees)
// and scale, optionally under a parent, destroyed after each test; and one record evaluated on its own.

#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Modules/Animation/Constraints/ConstraintSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace constrainttest
{
// Compares component by component, so a failing check names the axis that is off.
inline void ExpectVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline ConstraintSource Source(Transform* transform, float weight)
{
    ConstraintSource source;
    source.sourceTransform = transform;
    source.weight = weight;
    return source;
}

inline ConstraintSource Source(GameObject& go, float weight)
{
    return Source(go.GetTransformPtr(), weight);
}

class ConstraintTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Scene objects go before the base teardown, and the emptied list keeps no pointer to a
        // destroyed object.
        for (GameObject* root : m_Roots)
            DestroyGameObject(*root);
        m_Roots.clear();
        EngineTest::TearDown();
    }

    GameObject& Place(const char* name, const Vector3f& position = Vector3f(0, 0, 0),
                      const Vector3f& euler = Vector3f(0, 0, 0), const Vector3f& scale = Vector3f(1, 1, 1),
                      GameObject* parent = nullptr)
    {
        GameObject& go = NewGameObject(name);
        // Parenting comes before the local values are set, so those values are relative to the
        // parent and hold whatever SetParent did to them.
        if (parent != nullptr)
            SetParent(go, parent);
        else
            m_Roots.push_back(&go);
        Transform& t = *go.GetTransformPtr();
        t.SetLocalPosition(position);
        t.SetLocalEulerAngles(euler);
        t.SetLocalScale(scale);
        return go;
    }

    static Transform& TransformOf(GameObject& go) { return *go.GetTransformPtr(); }

    // The record's result and its written-components word.
    static ConstraintJobResult Evaluate(const ConstraintJobRecord& record, int32_t* written = nullptr)
    {
        JobRange range{0, 1, 1};
        ConstraintJobResult result;
        // Starts at zero, so the word handed back comes from this one evaluation.
        int32_t word = 0;
        ConstraintJobData data{&range, &record, &result, &word};
        EvaluateConstraintsJob(&data, 0);
        if (written != nullptr)
            *written = word;
        return result;
    }

private:
    std::vector<GameObject*> m_Roots;
};
} // namespace constrainttest
