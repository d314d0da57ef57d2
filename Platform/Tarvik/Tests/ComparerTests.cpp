// The default comparer of numbers and of comparable objects, and generic interfaces in the metadata.

#include "Tarvik/Comparer.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace comparertest
{
// Compares with its own pointer type, which is the form the default comparer of Rank* looks for.
// Plain below has no such interface and serves as the contrast.
class Rank final : public Tarvik::Object, public Tarvik::IComparable<Rank*>
{
    TARVIK_CLASS(Rank, Tarvik::Object)

public:
    // Gives a signed difference rather than just -1, 0 or 1: values 0 and 4 give -4. Callers may
    // rely on the sign only.
    int32_t CompareTo(Rank* other) override { return value - Tarvik::Ref(other)->value; }
    int32_t value = 0;
};

class Plain final : public Tarvik::Object
{
    TARVIK_CLASS(Plain, Tarvik::Object)
};
} // namespace comparertest

TARVIK_REGISTER(comparertest::Rank, "TarvikTests.dll", "ComparerTest", "Rank")
{
    // Enters the interface in the class record, where the last test asks for it through
    // Implements.
    r.Implements<Tarvik::IComparable<comparertest::Rank*>>();
}
TARVIK_REGISTER(comparertest::Plain, "TarvikTests.dll", "ComparerTest", "Plain") {}

namespace
{
using namespace comparertest;

TEST(DefaultComparer, OrdersNumbersWithNaNLowest)
{
    auto* floats = Tarvik::Comparer<float>::get_Default();
    EXPECT_EQ(floats, Tarvik::Comparer<float>::get_Default()) << "one comparer per type";
    EXPECT_EQ(-1, floats->Compare(1.0f, 2.0f));
    EXPECT_EQ(1, floats->Compare(2.0f, 1.0f));
    EXPECT_EQ(0, floats->Compare(2.5f, 2.5f));
    // NaN sorts below even negative infinity and equals itself, which gives a total order. With
    // plain < and ==, every comparison with NaN would be false.
    EXPECT_EQ(-1, floats->Compare(NAN, -HUGE_VALF));
    EXPECT_EQ(1, floats->Compare(0.0f, NAN));
    EXPECT_EQ(0, floats->Compare(NAN, NAN));
    EXPECT_EQ(-1, Tarvik::Comparer<int32_t>::get_Default()->Compare(-5, 3));
}

TEST(DefaultComparer, ObjectsCompareThroughTheirComparableInterface)
{
    auto* low = Tarvik::New<Rank>();
    auto* high = Tarvik::New<Rank>();
    high->value = 4;
    auto* ranks = Tarvik::Comparer<Rank*>::get_Default();
    // Only the sign is checked, since CompareTo answers 0 - 4 = -4 here.
    EXPECT_LT(ranks->Compare(low, high), 0);
    EXPECT_GT(ranks->Compare(high, low), 0);
    // A null is settled before CompareTo could be called on it, so the result is exactly -1.
    EXPECT_EQ(-1, ranks->Compare(nullptr, low)) << "null sorts first";
    EXPECT_EQ(0, ranks->Compare(nullptr, nullptr));
    auto* plain = Tarvik::Comparer<Plain*>::get_Default();
    // Getting the comparer for a type without the interface succeeds; comparing two objects with
    // it is what raises.
    EXPECT_THROW(plain->Compare(Tarvik::New<Plain>(), Tarvik::New<Plain>()), Tarvik::ThrownException);
}

TEST(DefaultComparer, GenericInterfacesAreInterfaceClassesOfTheirDefinition)
{
    Tarvik::Class* comparer = Tarvik::IComparer<Rank*>::StaticClass();
    EXPECT_TRUE(comparer->IsInterface());
    EXPECT_TRUE(comparer->IsGenericInstance());
    EXPECT_STREQ("IComparer`1", comparer->Name());
    ASSERT_EQ(1u, comparer->GenericArguments().size());
    EXPECT_EQ(Rank::StaticClass(), comparer->GenericArguments()[0]);
    EXPECT_TRUE(Tarvik::Comparer<Rank*>::StaticClass()->Implements(comparer));
    EXPECT_TRUE(Rank::StaticClass()->Implements(Tarvik::IComparable<Rank*>::StaticClass()));
    // Each type argument gives a class record of its own, although both share the definition's
    // name.
    EXPECT_NE(comparer, Tarvik::IComparer<Plain*>::StaticClass());
}
} // namespace
