// The constraint components: defaults, the at-rest capture when added from code, the source list with the
// parent constraint's offsets following their sources, the weight clamp, reset, the look-at roll, the
// serialized form and registration with the manager.

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Modules/Animation/Constraints/Tests/ConstraintTestSupport.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using constrainttest::ConstraintTest;
using constrainttest::ExpectVector;
using constrainttest::Source;

// Adds nothing to ConstraintTest. Its name gives these tests a gtest suite of their own, so they
// can be filtered apart from the other tests built on the same base.
class ConstraintComponentTest : public ConstraintTest
{
};

TEST_F(ConstraintComponentTest, NewConstraintsHaveTheirDefaults)
{
    GameObject& go = Place("Target");
    AimConstraint& aim = AddComponent<AimConstraint>(go);
    ExpectVector(Vector3f(0, 0, 1), aim.GetAimVector(), 0);
    ExpectVector(Vector3f(0, 1, 0), aim.GetUpVector(), 0);
    ExpectVector(Vector3f(0, 1, 0), aim.GetWorldUpVector(), 0);
    EXPECT_EQ(0, aim.GetUpType());
    // Axis masks use bit 1 for x, 2 for y and 4 for z, so 7 = 1 + 2 + 4 drives all three axes.
    EXPECT_EQ(7, aim.GetRotationAxes());
    EXPECT_EQ(1.0f, aim.GetWeight());
    EXPECT_TRUE(aim.GetSources().empty());
    // Active and enabled are separate switches: a new constraint is enabled as a component but
    // does not constrain until it is made active.
    EXPECT_FALSE(aim.GetActive());
    EXPECT_TRUE(aim.GetEnabled());

    ScaleConstraint& scale = AddComponent<ScaleConstraint>(go);
    // The rest scale is captured from the target when the component is added. The target is placed
    // at unit scale here, so the capture and the plain default agree.
    ExpectVector(Vector3f(1, 1, 1), scale.GetScaleAtRest(), 0);
    ExpectVector(Vector3f(1, 1, 1), scale.GetScaleOffset(), 0);

    ParentConstraint& parent = AddComponent<ParentConstraint>(go);
    EXPECT_EQ(7, parent.GetTranslationAxes());
    EXPECT_EQ(7, parent.GetRotationAxes());

    LookAtConstraint& lookAt = AddComponent<LookAtConstraint>(go);
    EXPECT_FALSE(lookAt.GetActive());
    ExpectVector(Vector3f(0, 1, 0), lookAt.GetRolledUpVector(), 0);
}

TEST_F(ConstraintComponentTest, AddedFromCodeCapturesTheTargetsLocalValuesAtRest)
{
    // The parent is moved and turned so that the target's world values differ from its local ones.
    // A capture that read world space would fail the checks below.
    GameObject& parent = Place("Parent", Vector3f(5, 5, 5), Vector3f(10, 20, 30));
    GameObject& go = Place("Target", Vector3f(1, 2, 3), Vector3f(0, 90, 0), Vector3f(2, 3, 4), &parent);
    const Vector3f euler(0, 90, 0);

    ExpectVector(Vector3f(1, 2, 3), AddComponent<PositionConstraint>(go).GetTranslationAtRest());
    ExpectVector(euler, AddComponent<RotationConstraint>(go).GetRotationAtRest(), 1e-3f);
    ExpectVector(euler, AddComponent<AimConstraint>(go).GetRotationAtRest(), 1e-3f);
    ExpectVector(Vector3f(2, 3, 4), AddComponent<ScaleConstraint>(go).GetScaleAtRest());
    ParentConstraint& parentConstraint = AddComponent<ParentConstraint>(go);
    ExpectVector(Vector3f(1, 2, 3), parentConstraint.GetTranslationAtRest());
    ExpectVector(euler, parentConstraint.GetRotationAtRest(), 1e-3f);
    // The look-at is the one kind here that captures nothing: its rest rotation stays exactly zero
    // although the target is turned 90 degrees about y.
    ExpectVector(Vector3f(0, 0, 0), AddComponent<LookAtConstraint>(go).GetRotationAtRest(), 0);

    // Objects read from a file keep their stored values.
    PositionConstraint& loaded = AddComponent<PositionConstraint>(go);
    // Adding the component has already captured (1, 2, 3). Overwriting that with sevens makes a
    // second capture visible, because it would put (1, 2, 3) back.
    loaded.SetTranslationAtRest(Vector3f(7, 7, 7));
    loaded.AwakeFromLoad(kDidLoadFromDisk);
    ExpectVector(Vector3f(7, 7, 7), loaded.GetTranslationAtRest(), 0);
}

TEST_F(ConstraintComponentTest, SourceListOperations)
{
    GameObject& go = Place("Target");
    Transform& a = TransformOf(Place("A"));
    Transform& b = TransformOf(Place("B"));
    PositionConstraint& c = AddComponent<PositionConstraint>(go);

    // AddSource returns the index of the new entry, so the first call gives 0 and the second 1.
    EXPECT_EQ(0, c.AddSource(Source(&a, 1)));
    EXPECT_EQ(1, c.AddSource(Source(&b, 2)));
    // Indices past the end or below zero are ignored, so both sources must still be there
    // afterwards.
    c.RemoveSource(5);
    c.RemoveSource(-1);
    ASSERT_EQ(2u, c.GetSources().size());
    // Later entries move down to fill the gap: the source for b, with its weight of 2, goes from
    // index 1 to index 0.
    c.RemoveSource(0);
    ASSERT_EQ(1u, c.GetSources().size());
    EXPECT_EQ(&b, static_cast<Transform*>(c.GetSource(0).sourceTransform));
    EXPECT_EQ(2.0f, c.GetSource(0).weight);

    // Outside the list: an empty source; writing there does nothing.
    for (int32_t index : {-1, 1, 100})
    {
        EXPECT_TRUE(c.GetSource(index).sourceTransform.IsNull());
        EXPECT_EQ(0.0f, c.GetSource(index).weight);
        c.SetSource(index, Source(&a, 9));
    }
    // The three writes with weight 9 must not have grown the list. The next call shows that a
    // write to a valid index does replace the entry.
    ASSERT_EQ(1u, c.GetSources().size());
    c.SetSource(0, Source(&a, 4));
    EXPECT_EQ(&a, static_cast<Transform*>(c.GetSource(0).sourceTransform));

    // Any weight is stored as given.
    c.SetSource(0, Source(&a, -3));
    EXPECT_EQ(-3.0f, c.GetSource(0).weight);
    // GetSources returns a reference to the constraint's own list, so this assigns the list to
    // itself. An implementation that cleared the list before copying would lose the source.
    c.SetSources(c.GetSources());
    EXPECT_EQ(1u, c.GetSources().size());
}

TEST_F(ConstraintComponentTest, ParentOffsetsFollowTheirSources)
{
    GameObject& go = Place("Target");
    Transform& a = TransformOf(Place("A"));
    Transform& b = TransformOf(Place("B"));
    // Offset i belongs to source i in both offset lists, so every change to the source list has to
    // resize or shift them in step. An added source starts with zero offsets.
    ParentConstraint& c = AddComponent<ParentConstraint>(go);
    c.AddSource(Source(&a, 1));
    c.AddSource(Source(&b, 1));
    ASSERT_EQ(2u, c.GetTranslationOffsets().size());
    ASSERT_EQ(2u, c.GetRotationOffsets().size());
    ExpectVector(Vector3f(0, 0, 0), c.GetTranslationOffsets()[1], 0);

    // Only the entry of the second source is given values, so the checks after the removal can
    // tell whose offsets survived.
    c.GetTranslationOffsets()[1] = Vector3f(1, 0, 0);
    c.GetRotationOffsets()[1] = Vector3f(0, 45, 0);
    c.RemoveSource(7);
    // Removing source 0 must take offset 0 with it and move b's offsets down. If the last offset
    // were dropped instead, index 0 would hold zeros.
    c.RemoveSource(0);
    ASSERT_EQ(1u, c.GetSources().size());
    ASSERT_EQ(1u, c.GetTranslationOffsets().size());
    ExpectVector(Vector3f(1, 0, 0), c.GetTranslationOffsets()[0], 0);
    ExpectVector(Vector3f(0, 45, 0), c.GetRotationOffsets()[0], 0);

    dynamic_array<ConstraintSource> three;
    for (Transform* t : {&a, &b, &a})
        three.push_back(Source(t, 1));
    // SetSources keeps offsets by index and not by transform. The list held only b, and index 0
    // now names a, yet (1, 0, 0) stays there; the two added entries get zeros.
    c.SetSources(three);
    ASSERT_EQ(3u, c.GetTranslationOffsets().size());
    ASSERT_EQ(3u, c.GetRotationOffsets().size());
    ExpectVector(Vector3f(1, 0, 0), c.GetTranslationOffsets()[0], 0);
    ExpectVector(Vector3f(0, 0, 0), c.GetTranslationOffsets()[2], 0);
    ExpectVector(Vector3f(0, 0, 0), c.GetRotationOffsets()[1], 0);

    dynamic_array<ConstraintSource> one;
    one.push_back(Source(&b, 1));
    // A shorter list cuts the offsets down as well, here from three to one.
    c.SetSources(one);
    EXPECT_EQ(1u, c.GetTranslationOffsets().size());
    EXPECT_EQ(1u, c.GetRotationOffsets().size());
}

TEST_F(ConstraintComponentTest, CheckConsistencyClampsTheWeightAndSetWeightDoesNot)
{
    GameObject& go = Place("Target");
    RotationConstraint& c = AddComponent<RotationConstraint>(go);
    // SetWeight stores the number as given, and only CheckConsistency brings it into 0 to 1: 1.5
    // becomes 1, -0.25 becomes 0, and 0.5 is already in range and stays.
    const struct
    {
        float stored, checked;
    } cases[] = {{1.5f, 1.0f}, {-0.25f, 0.0f}, {0.5f, 0.5f}};
    for (const auto& k : cases)
    {
        c.SetWeight(k.stored);
        EXPECT_EQ(k.stored, c.GetWeight());
        c.CheckConsistency();
        EXPECT_EQ(k.checked, c.GetWeight()) << k.stored;
    }
}

TEST_F(ConstraintComponentTest, ResetRestoresDefaultsAndKeepsSources)
{
    GameObject& go = Place("Target", Vector3f(1, 2, 3));
    Transform& a = TransformOf(Place("A"));
    ParentConstraint& parent = AddComponent<ParentConstraint>(go);
    AimConstraint& aim = AddComponent<AimConstraint>(go);
    // The two kinds have different pointer types, so the list type is spelled out to convert both
    // to IConstraint*. The shared state can then be set, and later checked, through one interface.
    for (IConstraint* c : std::initializer_list<IConstraint*>{&parent, &aim})
    {
        c->AddSource(Source(&a, 1));
        c->AddSource(Source(&a, 2));
        c->SetActive(true);
        c->SetWeight(0.25f);
        c->SetTransientFlag(true);
    }
    // Each field changed from here on moves away from its default; otherwise the checks after
    // Reset would pass even if Reset did nothing.
    parent.GetTranslationOffsets()[0] = Vector3f(1, 1, 1);
    parent.GetRotationOffsets()[1] = Vector3f(0, 90, 0);
    parent.SetTranslationAxes(2);
    aim.SetAimVector(Vector3f(1, 0, 0));
    aim.SetUpType(4);
    aim.SetRotationAxes(1);

    parent.Reset();
    aim.Reset();
    for (IConstraint* c : std::initializer_list<IConstraint*>{&parent, &aim})
    {
        EXPECT_FALSE(c->GetActive());
        EXPECT_FALSE(c->GetTransientFlag());
        EXPECT_EQ(1.0f, c->GetWeight());
        EXPECT_EQ(2u, c->GetSources().size());
    }
    // The target stands at (1, 2, 3), which was captured when the component was added. Zero here
    // shows that Reset clears the rest position and does not capture it again.
    ExpectVector(Vector3f(0, 0, 0), parent.GetTranslationAtRest(), 0);
    // Reset zeroes the offset values but keeps one entry per source, since the two sources stay in
    // the list.
    ASSERT_EQ(2u, parent.GetTranslationOffsets().size());
    ExpectVector(Vector3f(0, 0, 0), parent.GetTranslationOffsets()[0], 0);
    ExpectVector(Vector3f(0, 0, 0), parent.GetRotationOffsets()[1], 0);
    EXPECT_EQ(7, parent.GetTranslationAxes());
    ExpectVector(Vector3f(0, 0, 1), aim.GetAimVector(), 0);
    EXPECT_EQ(0, aim.GetUpType());
    EXPECT_EQ(7, aim.GetRotationAxes());
}

TEST_F(ConstraintComponentTest, RollTurnsTheUpAxisAboutForward)
{
    GameObject& go = Place("Target");
    LookAtConstraint& c = AddComponent<LookAtConstraint>(go);
    // The roll is in degrees and the up axis is (-sin, cos, 0) of it. For 30 that gives (-0.5,
    // 0.866, 0), and a positive quarter turn takes +y to -x.
    const struct
    {
        float roll;
        Vector3f up;
    } cases[] = {{0, {0, 1, 0}}, {90, {-1, 0, 0}}, {30, {-0.5f, 0.8660254f, 0}}, {-90, {1, 0, 0}}, {180, {0, -1, 0}}};
    for (const auto& k : cases)
    {
        c.SetRoll(k.roll);
        EXPECT_EQ(k.roll, c.GetRoll());
        ExpectVector(k.up, c.GetRolledUpVector());
    }
}

// Stored fields of a look-at: the roll alone.
struct StoredRoll
{
    // Differs from the default roll of 0, and its up axis (-1, 0, 0) cannot be mistaken for the
    // unrolled (0, 1, 0).
    float m_Roll = 90.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Roll, "m_Roll"); }
};

TEST_F(ConstraintComponentTest, StoredRollReachesTheUpAxisOnlyThroughCheckConsistency)
{
    GameObject& go = Place("Target");
    LookAtConstraint& c = AddComponent<LookAtConstraint>(go);
    c.SetTransientFlag(true);
    StoredRoll stored;
    // Reading fills in the roll but not the up axis derived from it, so the two disagree until
    // CheckConsistency runs. Code that loads a look-at has to call it before relying on the rolled
    // axis.
    ReadFromStoredLayout(stored, c, "LookAtConstraint");
    EXPECT_EQ(90.0f, c.GetRoll());
    ExpectVector(Vector3f(0, 1, 0), c.GetRolledUpVector(), 0);
    // The transient flag is not among the serialized fields, so a read must leave it as it was.
    EXPECT_TRUE(c.GetTransientFlag());
    c.CheckConsistency();
    ExpectVector(Vector3f(-1, 0, 0), c.GetRolledUpVector());
}

// A parent constraint written with two sources but one offset of each kind.
struct StoredShortParent
{
    // Each offset list holds a single entry while the test below stores two sources, so the second
    // source has no offsets of its own.
    dynamic_array<Vector3f> m_TranslationOffsets{Vector3f(1, 0, 0)};
    dynamic_array<Vector3f> m_RotationOffsets{Vector3f(0, 90, 0)};
    dynamic_array<ConstraintSource> m_Sources;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_TranslationOffsets, "m_TranslationOffsets");
        transfer.Transfer(m_RotationOffsets, "m_RotationOffsets");
        transfer.Transfer(m_Sources, "m_Sources");
    }
};

TEST_F(ConstraintComponentTest, ShortStoredOffsetsReadAsZeroForTheirSources)
{
    GameObject& go = Place("Target");
    Transform& a = TransformOf(Place("A", Vector3f(0, 0, 0)));
    Transform& b = TransformOf(Place("B", Vector3f(0, 0, 4)));
    ParentConstraint& c = AddComponent<ParentConstraint>(go);
    StoredShortParent stored;
    stored.m_Sources.push_back(Source(&a, 1));
    stored.m_Sources.push_back(Source(&b, 1));
    ReadFromStoredLayout(stored, c, "ParentConstraint");
    ASSERT_EQ(2u, c.GetSources().size());
    // Reading does not repair the lists: the component holds two sources and one offset until
    // CheckConsistency runs.
    ASSERT_EQ(1u, c.GetTranslationOffsets().size());

    // The job is set up before CheckConsistency on purpose. Setup has to supply zeros for the
    // missing entries itself, and after the repair there would be nothing left to fill in.
    const ConstraintJobRecord record = SetupParentConstraintJob(c);
    ASSERT_EQ(2u, record.sourceTranslationOffsets.size());
    ExpectVector(Vector3f(1, 0, 0), record.sourceTranslationOffsets[0], 0);
    ExpectVector(Vector3f(0, 0, 0), record.sourceTranslationOffsets[1], 0);
    ExpectVector(Vector3f(0, 0, 0), record.sourceRotationOffsets[1], 0);
    // Halfway between (1, 0, 0) and (0, 0, 4).
    ExpectVector(Vector3f(0.5f, 0, 2), Evaluate(record).position);

    // The repair lengthens the component's own lists to match its sources, keeping the stored
    // first entry and adding zeros behind it.
    c.CheckConsistency();
    ASSERT_EQ(2u, c.GetTranslationOffsets().size());
    ExpectVector(Vector3f(1, 0, 0), c.GetTranslationOffsets()[0], 0);
    ExpectVector(Vector3f(0, 0, 0), c.GetRotationOffsets()[1], 0);
}

std::vector<std::string> FieldNames(Object& object)
{
    // Walks only the direct children of the root, so the members of nested types such as vectors
    // and list elements are not listed. The names come out in serialized order.
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}

TEST_F(ConstraintComponentTest, SerializedFieldsInOrder)
{
    GameObject& go = Place("Target");
    const std::vector<std::string> look = FieldNames(AddComponent<LookAtConstraint>(go));
    // The comparison covers order and exact spelling, m_IsContraintActive included, because stored
    // data depends on these names. Renaming or moving a field in the component's transfer code
    // fails here.
    const std::vector<std::string> expectedLook = {
        "m_GameObject", "m_Enabled",       "m_Weight",      "m_RotationAtRest",    "m_RotationOffset",
        "m_Roll",       "m_WorldUpObject", "m_UseUpObject", "m_IsContraintActive", "m_Sources"};
    EXPECT_EQ(expectedLook, look);
    const std::vector<std::string> parent = FieldNames(AddComponent<ParentConstraint>(go));
    // An axis mask is stored as one field per axis rather than as a single number, which is why
    // the masks appear here as six entries.
    const std::vector<std::string> expectedParent = {"m_GameObject",
                                                     "m_Enabled",
                                                     "m_Weight",
                                                     "m_TranslationAtRest",
                                                     "m_RotationAtRest",
                                                     "m_TranslationOffsets",
                                                     "m_RotationOffsets",
                                                     "m_AffectTranslationX",
                                                     "m_AffectTranslationY",
                                                     "m_AffectTranslationZ",
                                                     "m_AffectRotationX",
                                                     "m_AffectRotationY",
                                                     "m_AffectRotationZ",
                                                     "m_IsContraintActive",
                                                     "m_Sources"};
    EXPECT_EQ(expectedParent, parent);

    TypeTree tree;
    GenerateTypeTree(AddComponent<AimConstraint>(go), tree, 0);
    // The path goes through the list and its Array node to the element type. The tree describes an
    // element even though this constraint has no sources.
    const TypeTreeIterator source = TypeTreeFindByPath(tree.Root(), "m_Sources.Array.data");
    ASSERT_FALSE(source.IsNull());
    EXPECT_STREQ("ConstraintSource", source.Type());
    EXPECT_STREQ("sourceTransform", source.Children().Name());
    EXPECT_STREQ("weight", source.Children().Next().Name());
    EXPECT_STREQ("Vector3f", TypeTreeFindByPath(tree.Root(), "m_AimVector").Type());
    EXPECT_FALSE(TypeTreeFindByPath(tree.Root(), "m_AimVector.z").IsNull());
}

// Writes one constraint, reads the bytes into a second of the same class and writes that again.
template <class T> void ExpectRoundTrip(T& from, T& to)
{
    dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
    WriteObjectToArray(from, first);
    // Set before the read so that the check after it can show that deserializing does not clear
    // the flag.
    to.SetTransientFlag(true);
    MemoryCacheReader cache(first);
    // The read must consume every byte that was written. A smaller count would mean that the
    // reading side skips a field the writing side emits.
    EXPECT_EQ(first.size(), ReadObjectFast(to, cache, 0, first.size()));
    EXPECT_TRUE(to.GetTransientFlag());
    WriteObjectToArray(to, second);
    // Comparing the bytes of both writes covers all serialized fields at once, so callers add
    // separate checks only for values they want to see by name.
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()));
}

TEST_F(ConstraintComponentTest, EveryKindReadsBackWhatItWrote)
{
    GameObject& go = Place("Target");
    GameObject& other = Place("Other");
    Transform& a = TransformOf(Place("A"));
    // Every value set here differs from its default, so a field lost on the way shows up. The null
    // source must survive as an entry of its own, which keeps the count at two.
    auto configure = [&](IConstraint& c)
    {
        c.AddSource(Source(&a, 0.75f));
        c.AddSource(Source(nullptr, 2));
        c.SetWeight(0.5f);
        c.SetActive(true);
    };
    PositionConstraint& p1 = AddComponent<PositionConstraint>(go);
    configure(p1);
    p1.SetTranslationOffset(Vector3f(1, 2, 3));
    p1.SetTranslationAxes(5);
    PositionConstraint& p2 = AddComponent<PositionConstraint>(other);
    ExpectRoundTrip(p1, p2);
    EXPECT_EQ(5, p2.GetTranslationAxes());
    EXPECT_TRUE(p2.GetActive());
    ASSERT_EQ(2u, p2.GetSources().size());
    EXPECT_EQ(&a, static_cast<Transform*>(p2.GetSource(0).sourceTransform));
    EXPECT_EQ(0.75f, p2.GetSource(0).weight);

    RotationConstraint& r1 = AddComponent<RotationConstraint>(go);
    configure(r1);
    r1.SetRotationOffset(Vector3f(0, 0, 30));
    r1.SetRotationAxes(2);
    ExpectRoundTrip(r1, AddComponent<RotationConstraint>(other));

    ScaleConstraint& s1 = AddComponent<ScaleConstraint>(go);
    configure(s1);
    s1.SetScaleOffset(Vector3f(2, 3, 4));
    s1.SetScalingAxes(3);
    ExpectRoundTrip(s1, AddComponent<ScaleConstraint>(other));

    AimConstraint& a1 = AddComponent<AimConstraint>(go);
    configure(a1);
    a1.SetUpType(2);
    a1.SetWorldUpObject(&a);
    a1.SetWorldUpVector(Vector3f(1, 0, 0));
    AimConstraint& a2 = AddComponent<AimConstraint>(other);
    ExpectRoundTrip(a1, a2);
    EXPECT_EQ(2, a2.GetUpType());
    EXPECT_EQ(&a, static_cast<Transform*>(a2.GetWorldUpObject()));

    LookAtConstraint& l1 = AddComponent<LookAtConstraint>(go);
    configure(l1);
    l1.SetRoll(45);
    l1.SetUseUpObject(true);
    LookAtConstraint& l2 = AddComponent<LookAtConstraint>(other);
    ExpectRoundTrip(l1, l2);
    EXPECT_TRUE(l2.GetUseUpObject());
    // The roll of 45 was read back, but ExpectRoundTrip never calls CheckConsistency, so the
    // derived up axis is still that of roll 0.
    ExpectVector(Vector3f(0, 1, 0), l2.GetRolledUpVector(), 0);

    ParentConstraint& q1 = AddComponent<ParentConstraint>(go);
    configure(q1);
    // Index 1 exists only because configure has already added two sources, each bringing its own
    // offset entry.
    q1.GetTranslationOffsets()[1] = Vector3f(4, 5, 6);
    q1.SetRotationAxes(6);
    ParentConstraint& q2 = AddComponent<ParentConstraint>(other);
    ExpectRoundTrip(q1, q2);
    ASSERT_EQ(2u, q2.GetTranslationOffsets().size());
    ExpectVector(Vector3f(4, 5, 6), q2.GetTranslationOffsets()[1], 0);
    EXPECT_EQ(6, q2.GetRotationAxes());
}

class RecordingFunctor : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags) override
    {
        seen.push_back(id);
        // Returning the id unchanged makes the remap an identity: references stay as they are and
        // only the order of visits is recorded.
        return id;
    }
    std::vector<InstanceID> seen;
};

TEST_F(ConstraintComponentTest, RemappingVisitsTheUpObjectThenEverySource)
{
    GameObject& go = Place("Target");
    Transform& up = TransformOf(Place("Up"));
    Transform& a = TransformOf(Place("A"));
    Transform& b = TransformOf(Place("B"));
    AimConstraint& c = AddComponent<AimConstraint>(go);
    c.SetWorldUpObject(&up);
    c.AddSource(Source(&a, 1));
    c.AddSource(Source(&b, 1));
    RecordingFunctor functor;
    ReferenceRemapTransfer remap(kNoTransferInstructionFlags, functor, false);
    c.TransferRemapPPtr(remap);
    // The game object comes first, as the first serialized field, and the sources come last in
    // list order. Comparing whole vectors also catches a reference visited twice or missed.
    const std::vector<InstanceID> expected = {go.GetInstanceID(), up.GetInstanceID(), a.GetInstanceID(),
                                              b.GetInstanceID()};
    EXPECT_EQ(expected, functor.seen);
}

TEST_F(ConstraintComponentTest, EnabledConstraintsLinkIntoTheManager)
{
    ASSERT_NE(nullptr, GetConstraintManager());
    GameObject& go = Place("Target");
    RotationConstraint& c = AddComponent<RotationConstraint>(go);
    EXPECT_TRUE(c.IsActiveAndEnabled());
    EXPECT_TRUE(c.GetManagerNode().IsInList());
    // The node leads back to its constraint, which lets code walking the list get from a node to
    // the component.
    EXPECT_EQ(&c, c.GetManagerNode().GetData());
    // Inactive constraints stay linked; only the enabled state and the game object decide.
    EXPECT_FALSE(c.GetActive());
    // Each condition is switched off and on by itself, first the component and then its game
    // object. Either one alone must unlink the node, and restoring it must link the node again.
    c.SetEnabled(false);
    EXPECT_FALSE(c.GetManagerNode().IsInList());
    c.SetEnabled(true);
    EXPECT_TRUE(c.GetManagerNode().IsInList());
    go.SetActive(false);
    EXPECT_FALSE(c.GetManagerNode().IsInList());
    go.SetActive(true);
    EXPECT_TRUE(c.GetManagerNode().IsInList());
    // Destroyed while still enabled and linked, so tearing down a constraint that is in the list
    // is exercised as well.
    DestroyComponent(c);
}
} // namespace
