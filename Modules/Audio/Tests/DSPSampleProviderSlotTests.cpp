// A node's sample-provider slots on their own: set, insert and remove at every kind of index, the references
// and in-use flags they hold, and a provider destroyed by the remove that drops its last reference.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/csas/DSPSampleProviderSlots.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dspslottest
{
// Drives the slot functions directly on a bare node, without a graph or a mix, and checks the
// entries, the reference counts and the in-use flags after each change. SetUp registers three
// providers and keeps plain pointers to them, so the registry holds the only reference until a
// slot takes one. Slot sizes the single slot and fills it from the front. TearDown empties the
// slots before it removes the providers from the registry.
class DSPSampleProviderSlotTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (int i = 0; i < 3; ++i)
        {
            m_Ids.push_back(AudioSampleProvider::Create(2, 48000));
            // This reference ends with the loop body. Only the registry's remains, which
            // HeldBySlots counts on.
            AudioSampleProvider::Ref reference;
            AudioSampleProvider::Acquire(m_Ids.back(), reference);
            m_Providers.push_back(reference.Get());
        }
    }
    void TearDown() override
    {
        csas::ReleaseAllSampleProviders(m_Node);
        for (AudioSampleProvider::ProviderId id : m_Ids)
            AudioSampleProvider::Remove(id);
        EngineTest::TearDown();
    }
    // One array slot of `size` entries, holding the first providers in order.
    DSPSampleProviderSlot& Slot(int32_t size, int filled)
    {
        // The first field marks an array slot and the second gives its size.
        const DSPSampleProviderSlotDescription description{1, size};
        csas::ResizeProviderSlots(m_Node, &description, 1);
        // filled may exceed neither size nor the three providers that exist.
        for (int i = 0; i < filled; ++i)
            csas::SetSampleProvider(m_Node, 0, i, m_Providers[size_t(i)]);
        return m_Node.providerSlots[0];
    }
    // References besides the registry's.
    static int HeldBySlots(AudioSampleProvider* provider)
    {
        // A provider held by one slot entry has a count of 2, one of them the registry's, which
        // gives 1. This holds only while the provider is registered and no test keeps a Ref.
        return provider->GetRefCount() - 1;
    }

    DSPNode m_Node;
    std::vector<AudioSampleProvider::ProviderId> m_Ids;
    std::vector<AudioSampleProvider*> m_Providers;
};

TEST_F(DSPSampleProviderSlotTest, SlotsTakeTheirDescribedSizes)
{
    // An array slot takes its size, with a negative one giving 0 entries. A slot that is not an
    // array has one entry whatever its size says, so {0, 9} gives 1.
    const DSPSampleProviderSlotDescription descriptions[4] = {{1, 3}, {1, 0}, {1, -2}, {0, 9}};
    csas::ResizeProviderSlots(m_Node, descriptions, 4);
    ASSERT_EQ(4u, m_Node.providerSlots.size());
    EXPECT_EQ(3u, m_Node.providerSlots[0].size());
    EXPECT_EQ(0u, m_Node.providerSlots[1].size());
    EXPECT_EQ(0u, m_Node.providerSlots[2].size());
    EXPECT_EQ(1u, m_Node.providerSlots[3].size());
    EXPECT_EQ(nullptr, m_Node.providerSlots[0][2]);
}

TEST_F(DSPSampleProviderSlotTest, InsertAppendsShiftsOrRefusesByIndex)
{
    struct Case
    {
        int32_t index;
        std::vector<int> expected; // provider numbers by entry; -1 for none
        std::string message;
    };
    // Inserting provider 2 into {0, 1}: only -1 appends. Index 2, equal to the size, is refused,
    // while 0 and 1 move the later entries up.
    const Case cases[] = {
        {-1, {0, 1, 2}, ""},
        {2, {0, 1}, "Trying to insert provider at index 2 in array of size 2"},
        {0, {2, 0, 1}, ""},
        {1, {0, 2, 1}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Drops what the previous case left in the slots; otherwise its references would be
        // counted in this one.
        csas::ReleaseAllSampleProviders(m_Node);
        Slot(2, 2);
        LogCapture capture;
        csas::InsertSampleProvider(m_Node, 0, c.index, m_Providers[2]);
        const DSPSampleProviderSlot& slot = m_Node.providerSlots[0];
        ASSERT_EQ(c.expected.size(), slot.size());
        for (size_t i = 0; i < slot.size(); ++i)
            EXPECT_EQ(m_Providers[size_t(c.expected[i])], slot[i]);
        std::vector<LogCapture::Entry> entries = capture.Entries();
        if (c.message.empty())
        {
            EXPECT_TRUE(entries.empty());
            EXPECT_EQ(1, HeldBySlots(m_Providers[2]));
            EXPECT_TRUE(m_Providers[2]->IsInUse());
        }
        else
        {
            ASSERT_EQ(1u, entries.size());
            EXPECT_EQ(c.message, entries[0].message);
            // A refused insert must leave neither a reference nor the in-use flag behind.
            EXPECT_EQ(0, HeldBySlots(m_Providers[2]));
            EXPECT_FALSE(m_Providers[2]->IsInUse());
        }
    }
}

TEST_F(DSPSampleProviderSlotTest, SetReplacesInPlaceAndRefusesOutsideTheSlot)
{
    LogCapture capture;
    Slot(0, 0);
    csas::SetSampleProvider(m_Node, 0, 0, m_Providers[0]);
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ("Trying to set provider at index 0 in array of size 0", capture.Entries()[0].message);
    EXPECT_EQ(0, HeldBySlots(m_Providers[0]));

    Slot(2, 2);
    // Replacing entry 1 gives up provider 1's reference and takes one on provider 2.
    csas::SetSampleProvider(m_Node, 0, 1, m_Providers[2]);
    EXPECT_EQ(m_Providers[2], m_Node.providerSlots[0][1]);
    EXPECT_EQ(0, HeldBySlots(m_Providers[1]));
    EXPECT_EQ(1, HeldBySlots(m_Providers[2]));
    // Setting null empties the entry but keeps its place, so the slot still has two entries, as
    // the message below confirms.
    csas::SetSampleProvider(m_Node, 0, 1, nullptr);
    EXPECT_EQ(nullptr, m_Node.providerSlots[0][1]);
    EXPECT_EQ(0, HeldBySlots(m_Providers[2]));
    capture.Clear();
    // Unlike in an insert, -1 has no special meaning here and is refused as out of range.
    csas::SetSampleProvider(m_Node, 0, -1, m_Providers[2]);
    EXPECT_EQ("Trying to set provider at index -1 in array of size 2", capture.Entries()[0].message);
}

TEST_F(DSPSampleProviderSlotTest, RemoveEmptiesOrTakesOneEntryAndIgnoresIndicesOutsideTheSlot)
{
    Slot(3, 3);
    // Index 3 is one past the last of three entries, so nothing changes.
    csas::RemoveSampleProvider(m_Node, 0, 3);
    EXPECT_EQ(3u, m_Node.providerSlots[0].size());
    // Taking entry 1 from {0, 1, 2} closes the gap and leaves {0, 2}.
    csas::RemoveSampleProvider(m_Node, 0, 1);
    ASSERT_EQ(2u, m_Node.providerSlots[0].size());
    EXPECT_EQ(m_Providers[2], m_Node.providerSlots[0][1]);
    EXPECT_FALSE(m_Providers[1]->IsInUse());
    EXPECT_EQ(0, HeldBySlots(m_Providers[1]));

    // For a remove, -1 means the whole slot.
    csas::RemoveSampleProvider(m_Node, 0, -1);
    EXPECT_EQ(0u, m_Node.providerSlots[0].size());
    for (AudioSampleProvider* provider : m_Providers)
    {
        EXPECT_FALSE(provider->IsInUse());
        EXPECT_EQ(0, HeldBySlots(provider));
    }
}

namespace
{
void CountDestroyed(void* count, AudioSampleProvider*)
{
    ++*static_cast<int*>(count);
}
} // namespace

TEST_F(DSPSampleProviderSlotTest, ARemoveThatDropsTheLastReferenceDestroysTheProvider)
{
    int destroyed = 0;
    m_Providers[0]->SetDestroyedHandler(&CountDestroyed, &destroyed);
    Slot(1, 1);
    // Gives up the registry's reference while the slot still holds its own, so the provider
    // outlives its registration.
    ASSERT_TRUE(AudioSampleProvider::Remove(m_Ids[0]));
    EXPECT_EQ(0, destroyed);
    csas::RemoveSampleProvider(m_Node, 0, 0);
    EXPECT_EQ(1, destroyed);
    // The provider is gone and its id already removed, so TearDown must not remove it a second
    // time.
    m_Ids.erase(m_Ids.begin());
}
} // namespace dspslottest
