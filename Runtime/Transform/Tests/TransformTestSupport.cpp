/*
 * Backs the transform tests with a message journal, test component classes and a checker that
 * compares a tree's links with its block. The recorder's handlers append to one journal shared by
 * the whole process, so a test has to clear it before relying on its contents. The checker takes
 * the pre-order of the child lists as the truth and walks the block's used and free lists against
 * it, collecting the differences as text.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include <sstream>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Tests/Support/EngineTestHarness.h"

std::vector<std::string>& TransformJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TransformMessageRecorder, 900101, kTypeNoFlags,
                                      &TransformMessageRecorder::InitializeClass, nullptr, nullptr)
ZORVA_IMPLEMENT_OBJECT(TransformInterestComponent, 900102, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(TransformInterestDerived, 900103, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(TransformMessageRecorder)
ZORVA_REGISTER_TEST_CLASS(TransformInterestComponent)
ZORVA_REGISTER_TEST_CLASS(TransformInterestDerived)

void TransformMessageRecorder::InitializeClass()
{
    RegisterMessageCallback<&TransformMessageRecorder::OnBeforeParentChanged>(kBeforeTransformParentChanged);
    RegisterMessageCallback<&TransformMessageRecorder::OnParentChanged>(kTransformParentChanged);
    RegisterMessageCallback<&TransformMessageRecorder::OnChildrenChanged>(kTransformChildrenChanged);
}

namespace
{
// Visits a parent before its children and the children in list order. Null children are not
// expected: each entry is dereferenced.
void PreOrder(Transform& t, std::vector<Transform*>& out)
{
    out.push_back(&t);
    for (int i = 0; i < t.GetChildrenCount(); ++i)
        PreOrder(*t.GetChild(i), out);
}
} // namespace

std::string CheckTreeInvariants(Transform& root)
{
    std::ostringstream error;
    // This call completes the block's fence once, so the reads below can use the variant without a
    // fence.
    const TransformAccess rootAccess = root.GetTransformAccess();
    const TransformHierarchy* h = rootAccess.hierarchy;
    if (h == nullptr || rootAccess.index != 0 || root.GetParent() != nullptr)
        return "root is not element 0 of a block";

    std::vector<Transform*> expected;
    PreOrder(root, expected);
    // A count includes the element itself: a root with one child that has one child gives 3, 2 and
    // 1.
    if (h->deepChildCount[0] != expected.size())
        error << "deep child count of the root " << h->deepChildCount[0] << " for " << expected.size() << "; ";

    // The used list from 0 is the pre-order of m_Children, with consistent links and counts.
    int32_t i = 0, previous = -1;
    for (size_t k = 0; k < expected.size(); ++k)
    {
        // Has to come before the array reads below, which use i as an index.
        if (i < 0 || static_cast<uint32_t>(i) >= h->capacity)
            return error.str() + "used list ends early";
        Transform* t = expected[k];
        const TransformAccess a = t->GetTransformAccessNoFence();
        if (h->mainThreadOnlyTransformPointers[i] != t || a.hierarchy != h || a.index != static_cast<uint32_t>(i))
            error << "element " << i << " is not the transform at pre-order position " << k << "; ";
        if (h->prevIndices[i] != previous)
            error << "previous link of " << i << "; ";
        const int32_t parent =
            t->GetParent() != nullptr ? static_cast<int32_t>(t->GetParent()->GetTransformAccessNoFence().index) : -1;
        if (h->parentIndices[i] != parent)
            error << "parent index of " << i << "; ";
        std::vector<Transform*> subtree;
        PreOrder(*t, subtree);
        if (h->deepChildCount[i] != subtree.size())
            error << "deep child count of " << i << "; ";
        // Changed bits must be a subset of the interested ones: changed 101 with interest 001
        // leaves 100 and is reported.
        if ((h->systemChanged[i] & ~h->systemInterested[i]) != 0)
            error << "changed outside interest at " << i << "; ";
        previous = i;
        i = h->nextIndices[i];
    }
    if (i != -1)
        error << "used list runs past the tree; ";

    // The free list holds every other element exactly once.
    uint32_t freeCount = 0;
    previous = -1;
    for (int32_t f = h->firstFree; f >= 0; f = h->nextIndices[f])
    {
        // A list without a loop cannot have more steps than the block has elements, so passing the
        // capacity ends the walk.
        if (++freeCount > h->capacity)
            return error.str() + "free list loops";
        if (h->prevIndices[f] != previous)
            error << "free list previous link of " << f << "; ";
        previous = f;
    }
    // Catches elements that are in neither list: with a capacity of 8 and 3 transforms, 5 must be
    // free.
    if (freeCount + expected.size() != h->capacity)
        error << "free " << freeCount << " + used " << expected.size() << " != capacity " << h->capacity << "; ";
    return error.str();
}
