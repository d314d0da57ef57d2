/*
 * Keeps the kerning pairs of old-format font assets in a plain list and registers the pair and
 * table types with the runtime. The two checked add methods and RemovePair use the same linear
 * search, so neither add method puts in a pair of code points that is already there; AddEmptyPair
 * appends without that search. SortPairs builds a new list and swaps it in, while the other
 * methods change the list in place. The order of the two code points counts: (65, 86) and (86, 65)
 * are different pairs.
 */
#include "packages/text/assets/RGX_LegacyKerningTable.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <vector>

namespace Zorva::Text
{
RGX_LegacyKerningPair* RGX_LegacyKerningPair::s_emptyPair = nullptr;

// Registered below as the pair type's static constructor; s_emptyPair is null until it has run.
// The pair is one shared object, so a write through one user shows up for all the others.
void RGX_LegacyKerningPair::InitializeClass()
{
    s_emptyPair = Tarvik::New<RGX_LegacyKerningPair>();
}

RGX_LegacyKerningTable::RGX_LegacyKerningTable() : m_pairs(Tarvik::New<Tarvik::List<RGX_LegacyKerningPair*>>()) {}

// The first match wins and null entries are skipped. With (65, 86) at positions 0 and 3 the result
// is 0, so RemovePair takes out the earlier one and leaves the later.
int32_t RGX_LegacyKerningTable::IndexOf(int32_t first, int32_t second) const
{
    for (int32_t i = 0; i < m_pairs->Count(); ++i)
    {
        const RGX_LegacyKerningPair* pair = (*m_pairs)[i];
        if (pair != nullptr && pair->m_firstCodePoint == first && pair->m_secondCodePoint == second)
            return i;
    }
    return -1;
}

void RGX_LegacyKerningTable::AddEmptyPair()
{
    if (m_pairs->Count() == 0)
    {
        m_pairs->Add(Tarvik::New<RGX_LegacyKerningPair>(0, 0, 0.0f));
        return;
    }
    // The new entry repeats the last one, so after (65, 86, -2) the table holds that pair twice.
    // The value records start at zero and are not copied.
    const RGX_LegacyKerningPair* last = (*m_pairs)[m_pairs->Count() - 1];
    if (last == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    m_pairs->Add(Tarvik::New<RGX_LegacyKerningPair>(last->m_firstCodePoint, last->m_secondCodePoint, last->m_xOffset));
}

int32_t RGX_LegacyKerningTable::AddPair(int32_t first, int32_t second, float xOffset)
{
    if (IndexOf(first, second) >= 0)
        return -1;
    m_pairs->Add(Tarvik::New<RGX_LegacyKerningPair>(first, second, xOffset));
    return 0;
}

// The offset stays 0 because the records carry the adjustment. Calling MoveOffsetToAdvance on such
// a pair would overwrite the first record's advance with that 0.
int32_t RGX_LegacyKerningTable::AddPairWithValues(int32_t first, RGX_GlyphValueRecord firstValues, int32_t second,
                                                  RGX_GlyphValueRecord secondValues)
{
    if (IndexOf(first, second) >= 0)
        return -1;
    m_pairs->Add(Tarvik::New<RGX_LegacyKerningPair>(first, firstValues, second, secondValues));
    return 0;
}

// A pair that is not in the table is no error: the index is -1 and nothing changes. At most one
// entry goes per call.
void RGX_LegacyKerningTable::RemovePair(int32_t first, int32_t second)
{
    const int32_t index = IndexOf(first, second);
    if (index >= 0)
        m_pairs->RemoveAt(index);
}

void RGX_LegacyKerningTable::RemovePairAt(int32_t index)
{
    m_pairs->RemoveAt(index);
}

void RGX_LegacyKerningTable::SortPairs()
{
    if (m_pairs->Count() == 0)
        return;
    std::vector<RGX_LegacyKerningPair*, Tarvik::GcAllocator<RGX_LegacyKerningPair*>> sorted;
    for (RGX_LegacyKerningPair* pair : *m_pairs)
        sorted.push_back(pair);
    // A null pair sorts as (0, 0); the stored lists are not expected to hold one.
    auto keyOf = [](const RGX_LegacyKerningPair* p)
    { return p == nullptr ? std::pair<int32_t, int32_t>(0, 0) : std::pair(p->m_firstCodePoint, p->m_secondCodePoint); };
    // Keys compare by first code point, then second: (86, 65), (65, 86), (65, 84) become (65, 84),
    // (65, 86), (86, 65). Duplicates keep their order, so IndexOf still finds the same one of
    // them.
    std::stable_sort(sorted.begin(), sorted.end(), [&](auto* a, auto* b) { return keyOf(a) < keyOf(b); });
    auto* list = Tarvik::New<Tarvik::List<RGX_LegacyKerningPair*>>(int32_t(sorted.size()));
    for (RGX_LegacyKerningPair* pair : sorted)
        list->Add(pair);
    // The old list object is left as it was, so code that kept a pointer to it still sees the
    // unsorted order.
    m_pairs = list;
}
} // namespace Zorva::Text

using namespace Zorva::Text;

namespace
{
// The names the pair's fields had in the old format.
template <const char* Name> Tarvik::Object* FormerlyNamed()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(Tarvik::String::New(Name));
}
// Named arrays are needed because a string literal cannot be the template argument of
// FormerlyNamed.
constexpr char kAscIILeft[] = "AscII_Left";
constexpr char kAscIIRight[] = "AscII_Right";
constexpr char kXadvanceOffset[] = "XadvanceOffset";
} // namespace

TARVIK_REGISTER(RGX_LegacyKerningPair, kTextImage, "Zorva.Text", "RGX_LegacyKerningPair")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.StaticConstructor(&RGX_LegacyKerningPair::InitializeClass);
    r.StaticField("s_emptyPair", &RGX_LegacyKerningPair::s_emptyPair);
    r.Field("m_firstCodePoint", &RGX_LegacyKerningPair::m_firstCodePoint)
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyNamed<kAscIILeft>);
    r.Field("m_firstValues", &RGX_LegacyKerningPair::m_firstValues);
    r.Field("m_secondCodePoint", &RGX_LegacyKerningPair::m_secondCodePoint)
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyNamed<kAscIIRight>);
    r.Field("m_secondValues", &RGX_LegacyKerningPair::m_secondValues);
    r.Field("m_xOffset", &RGX_LegacyKerningPair::m_xOffset)
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyNamed<kXadvanceOffset>);
    r.Field("m_pairFlag", &RGX_LegacyKerningPair::m_pairFlag);
    r.Constructor<int32_t, int32_t, float>();
    r.Method("MoveOffsetToAdvance", &RGX_LegacyKerningPair::MoveOffsetToAdvance);
}

TARVIK_REGISTER(RGX_LegacyKerningTable, kTextImage, "Zorva.Text", "RGX_LegacyKerningTable")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_pairs", &RGX_LegacyKerningTable::m_pairs);
    r.Method("AddEmptyPair", &RGX_LegacyKerningTable::AddEmptyPair);
    r.Method("AddPair", &RGX_LegacyKerningTable::AddPair);
    r.Method("RemovePair", &RGX_LegacyKerningTable::RemovePair);
    r.Method("RemovePairAt", &RGX_LegacyKerningTable::RemovePairAt);
    r.Method("SortPairs", &RGX_LegacyKerningTable::SortPairs);
}
