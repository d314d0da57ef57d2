/*
 * Checks how a transform's stored data is written, read and repaired, and how transforms are found
 * by name or path. The tests build small trees of game objects, or one bare transform from raw
 * bytes, act on them and destroy them at the end. The repair tests plant bad values or links
 * straight into a transform and then run CheckConsistency. The serialization tests compare exact
 * byte counts, so a change to the stored layout fails here.
 */
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class TransformPersistenceTest : public EngineTest
{
protected:
    // The pointer is dereferenced without a test, so the game object must already own a transform.
    Transform& T(GameObject& go) { return *go.GetTransformPtr(); }
};

// Each case stores raw values, repairs them and compares exactly. A rotation of (0, 0, 2, 0) must
// become (0, 0, 1, 0), which shows that it is scaled to unit length and not replaced by the
// identity, while w 1.000001 is close enough to stay untouched. In a position only the NaN or
// infinite component turns into 0: (nan, 1, 2) gives (0, 1, 2).
TEST_F(TransformPersistenceTest, CheckConsistencyRepairsValues)
{
    GameObject& go = NewGameObject("values");
    Transform& t = T(go);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Quaternionf rotation;
        Vector3f position;
        Quaternionf expectedRotation;
        Vector3f expectedPosition;
    } cases[] = {
        {Quaternionf(0, 0, 0, 0.5f), Vector3f(nan, 1, 2), Quaternionf(0, 0, 0, 1), Vector3f(0, 1, 2)},
        {Quaternionf(0, 0, 0, 1e-6f), Vector3f(1, INFINITY, 2), Quaternionf(0, 0, 0, 1), Vector3f(1, 0, 2)},
        {Quaternionf(0, 0, 0, 1.000001f), Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1.000001f), Vector3f(1, 2, 3)},
        {Quaternionf(0, 0, 2, 0), Vector3f(1, 2, 3), Quaternionf(0, 0, 1, 0), Vector3f(1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        // One transform serves all the cases, so this call has to overwrite both values before
        // each repair.
        t.SetSerializedTRS(c.position, c.rotation, Vector3f(1, 1, 1));
        t.CheckConsistency();
        const Quaternionf& q = t.GetSerializedLocalRotation();
        const Vector3f& p = t.GetSerializedLocalPosition();
        EXPECT_EQ(c.expectedRotation.x, q.x);
        EXPECT_EQ(c.expectedRotation.z, q.z);
        EXPECT_EQ(c.expectedRotation.w, q.w);
        EXPECT_EQ(c.expectedPosition.x, p.x);
        EXPECT_EQ(c.expectedPosition.y, p.y);
        EXPECT_EQ(c.expectedPosition.z, p.z);
    }
    DestroyGameObject(go);
}

TEST_F(TransformPersistenceTest, FindRelativeTransformWithPathMatchesWholeComponents)
{
    GameObject& root = NewGameObject("root");
    GameObject& a1 = NewGameObject("a");
    GameObject& a2 = NewGameObject("a");
    GameObject& ab = NewGameObject("ab");
    GameObject& target = NewGameObject("b");
    GameObject& sibling = NewGameObject("sibling");
    SetParent(a1, &root);
    SetParent(ab, &root);
    // Parented after the first "a", so the search for "a/b" meets the childless one first and has
    // to go on to this one.
    SetParent(a2, &root);
    SetParent(target, &a2);
    SetParent(sibling, &root);

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    } cases[] = {
        {&T(root), "", &T(root)},
        {&T(root), "a/b", &T(target)}, // the first "a" has no "b": the second one is tried
        {&T(root), "ab", &T(ab)},
        {&T(root), "a", &T(a1)},
        {&T(root), "b", nullptr},
        {&T(a1), "../sibling", &T(sibling)},
        {&T(a1), "..", &T(root)},
        {&T(root), "..", nullptr},
        {&T(root), "a/b/c", nullptr},
    };
    // Results are compared by address because two of the objects share the name "a".
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Transform::FindRelativeTransformWithPath(*c.from, c.path, false)) << c.path;
    DestroyGameObject(root);
}

TEST_F(TransformPersistenceTest, RelationshipsNamesAndPaths)
{
    GameObject& root = NewGameObject("root");
    GameObject& mid = NewGameObject("mid");
    GameObject& leaf = NewGameObject("leaf");
    GameObject& other = NewGameObject("other");
    SetParent(mid, &root);
    SetParent(leaf, &mid);
    EXPECT_TRUE(T(leaf).IsChildOf(T(root)));
    // A transform counts as its own child here, and the name search further down likewise
    // considers its starting point.
    EXPECT_TRUE(T(leaf).IsChildOf(T(leaf)));
    EXPECT_FALSE(T(root).IsChildOf(T(leaf)));
    // The ancestor count leaves the transform itself out (mid and root make 2), but the subtree
    // count includes it (root, mid and leaf make 3).
    EXPECT_EQ(2, T(leaf).GetAncestorCount());
    EXPECT_EQ(3, T(root).CountSubtree());
    EXPECT_EQ(&T(leaf), T(root).FindDescendantByName("leaf"));
    EXPECT_EQ(&T(root), T(root).FindDescendantByName("root"));
    EXPECT_EQ(nullptr, T(root).FindDescendantByName("other"));
    // The name of the transform the path is relative to is left out, so root does not appear.
    EXPECT_EQ(core::string("mid/leaf"), T(leaf).CalculateTransformPath(&T(root)));
    EXPECT_EQ(core::string(""), T(leaf).CalculateTransformPath(&T(leaf)));
    // No ancestor of leaf is other, so the climb runs to the top of the tree and the root's name
    // is included.
    EXPECT_EQ(core::string("root/mid/leaf"), T(leaf).CalculateTransformPath(&T(other)));
    core::string path;
    // A separator goes in only between names: the first append gives "a" and the second "a/b".
    Transform::AppendTransformPath(path, "a");
    Transform::AppendTransformPath(path, "b");
    EXPECT_EQ(core::string("a/b"), path);
    DestroyGameObject(root);
    DestroyGameObject(other);
}

TEST_F(TransformPersistenceTest, FindActiveTransformWithPathMatchesWholeNamesOnly)
{
    // The name starts with "Player", so a lookup that compared only a prefix would find x under
    // "Player/x".
    GameObject& player2 = NewGameObject("Player2");
    GameObject& x = NewGameObject("x");
    SetParent(x, &player2);
    GameObject& unnamed = NewGameObject("");
    GameObject& child = NewGameObject("Player");
    GameObject& holder = NewGameObject("holder");
    SetParent(child, &holder);

    EXPECT_EQ(nullptr, Transform::FindActiveTransformWithPath("Player/x"));
    EXPECT_EQ(&T(x), Transform::FindActiveTransformWithPath("Player2/x"));
    EXPECT_EQ(nullptr, Transform::FindActiveTransformWithPath("/Player")); // absolute: roots only
    // Without a leading slash the first name may match below the roots, here under holder.
    EXPECT_EQ(&T(child), Transform::FindActiveTransformWithPath("Player"));
    EXPECT_EQ(nullptr, Transform::FindActiveTransformWithPath("nothing/x"));
    EXPECT_EQ(nullptr, Transform::FindActiveTransformWithPath("/"));
    DestroyGameObject(player2);
    DestroyGameObject(unnamed);
    DestroyGameObject(holder);
}

TEST_F(TransformPersistenceTest, CheckConsistencyCleansChildLists)
{
    GameObject& parent = NewGameObject("parent");
    GameObject& child = NewGameObject("child");
    GameObject& stranger = NewGameObject("stranger");
    SetParent(child, &parent);
    Transform& p = T(parent);
    // What a crafted file could leave behind: a duplicated child, a null entry and another's child.
    dynamic_array<Transform*>& children = const_cast<dynamic_array<Transform*>&>(p.GetChildrenInternal());
    // With these four additions the list reads child, child, child, null, stranger, and the repair
    // has to bring it down to one entry. Editing the array directly leaves the stranger's own
    // father link alone, so the two sides disagree.
    children.push_back(&T(child));
    children.push_back(&T(child));
    children.push_back(nullptr);
    children.push_back(&T(stranger));
    // Capturing starts after the set-up, so only messages from the repair are counted.
    LogCapture log;
    p.CheckConsistency();
    ASSERT_EQ(1, p.GetChildrenCount());
    EXPECT_EQ(&T(child), p.GetChild(0));
    // The list holds two surplus entries of the child, yet a single message is expected.
    EXPECT_EQ(1, log.Count("CheckConsistency: Transform child is linked multiple times to parent"));
    EXPECT_EQ(1, log.Count("CheckConsistency: Transform child can't be loaded"));
    EXPECT_EQ(1, log.Count("CheckConsistency: Transform child has another parent"));
    DestroyGameObject(parent);
    // Dropped from the list by the repair, the stranger is still the root of its own tree and has
    // to be destroyed separately.
    DestroyGameObject(stranger);
}

TEST_F(TransformPersistenceTest, TransformWhoseChildDidNotResolveCanBeDestroyed)
{
    // The stream is built by hand in field order: game object reference, ten floats, child count,
    // one child reference and father reference, which makes 12 + 40 + 4 + 12 + 12 = 80 bytes.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    auto put = [&bytes](const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(static_cast<const uint8_t*>(data)[i]);
    };
    const uint8_t reference[12] = {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
    const float values[10] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    const int32_t one = 1;
    put(reference, 12); // game object
    put(values, sizeof(values));
    put(&one, 4);
    put(reference, 12); // a child that names nothing loaded
    put(reference, 12); // father
    Transform* t = static_cast<Transform*>(
        Object::Produce(TypeOf<Transform>(), TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    MemoryCacheReader cache(bytes);
    // The read has to consume all 80 bytes; another result means that the field layout and this
    // stream disagree.
    EXPECT_EQ(bytes.size(), ReadObjectFast(*t, cache, 0, bytes.size(), TransferFromSerializedFile));
    // The count must be checked first, because GetChild returns null both for a null entry and for
    // an index out of range.
    ASSERT_EQ(1, t->GetChildrenCount());
    EXPECT_EQ(nullptr, t->GetChild(0));
    // The destructor walks m_Children and has to step over the null entry.
    DeleteObjectAndUnregister(t);
}

TEST_F(TransformPersistenceTest, WritesLiveValuesAndSkipsLinksWhenAsked)
{
    GameObject& go = NewGameObject("saved");
    Transform& t = T(go);
    t.SetLocalPosition(Vector3f(4, 5, 6));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(t, bytes, TransferCopyInMemory);
    // Component link and hierarchy links left out: ten floats only.
    ASSERT_EQ(40u, bytes.size());
    float values[10];
    memcpy(values, bytes.data(), sizeof(values));
    // Four rotation floats come first, so indices 4 to 6 hold the position's x, y and z.
    EXPECT_EQ(4.0f, values[4]);
    EXPECT_EQ(6.0f, values[6]);

    dynamic_array<uint8_t> full(kMemTempAlloc);
    WriteObjectToArray(t, full, 0);
    // The links add a 12-byte game object reference, a 4-byte child count with no entries after it
    // and a 12-byte father reference, 68 bytes in all.
    EXPECT_EQ(12u + 40u + 4u + 12u, full.size());

    TypeTree tree;
    GenerateTypeTree(t, tree, 0);
    const TypeTreeIterator position = TypeTreeFindByPath(tree.Root(), "m_LocalPosition");
    ASSERT_FALSE(position.IsNull());
    EXPECT_NE(0u, position.GetNode().m_MetaFlag & MetaInlineStyle);
    EXPECT_FALSE(TypeTreeFindByPath(tree.Root(), "m_Children").IsNull());
    DestroyGameObject(go);
}
} // namespace
