/*
 * Checks the memory layout of script objects and the behaviour of checked operations against fixed
 * offsets, class records and exception classes. The layout tests read raw memory instead of going
 * through accessors, so a moved field shows up even if the accessors moved with it. The cast tests
 * extend Animal with a small hierarchy in which one class has no record, to separate what records
 * decide from what C++ types decide. The last test installs a predicate that the runtime keeps,
 * and has to remove it before it ends.
 */
#include "Samples.h"

#include "Tarvik/Array.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tarvik;
using namespace Samples;

namespace casttest
{
// Three generations with records of their own, and a C++ class without one.
class Beast : public Animal
{
    TARVIK_CLASS(Beast, Animal)
};
class Wolf final : public Beast
{
    TARVIK_CLASS(Wolf, Beast)
};
class Cub : public Beast
{
};
} // namespace casttest

// The empty bodies add no members. Cub is not registered, so its objects report Beast's record.
TARVIK_REGISTER(casttest::Beast, Samples::kImage, "Samples", "Beast") {}
TARVIK_REGISTER(casttest::Wolf, Samples::kImage, "Samples", "Wolf") {}

namespace
{
// Reads the 8-byte word at the given word index, so index 2 covers bytes 16 to 23. Copying with
// memcpy avoids the aliasing violation that dereferencing a cast pointer would be.
uintptr_t Word(const void* object, int index)
{
    uintptr_t w;
    std::memcpy(&w, static_cast<const char*>(object) + 8 * index, sizeof(w));
    return w;
}
} // namespace

TEST(ObjectModel, HeaderIsVtableThenClass)
{
    Dog* dog = New<Dog>();
    EXPECT_EQ(Word(dog, 1), reinterpret_cast<uintptr_t>(Dog::StaticClass()));
    // The same vtable word as any other Dog: the C++ part is a real Dog.
    EXPECT_EQ(Word(dog, 0), Word(New<Dog>(), 0));
    // Dog overrides Speak, so it cannot share Animal's vtable.
    EXPECT_NE(Word(dog, 0), Word(New<Animal>(), 0));
    // Fields start after the header.
    EXPECT_EQ(reinterpret_cast<char*>(&dog->legs) - reinterpret_cast<char*>(dog), 16);
    // The class record is right while the constructors run.
    EXPECT_EQ(dog->classDuringConstruction, Dog::StaticClass());
}

TEST(ObjectModel, ObjectWithoutConstructorKeepsVtable)
{
    // Creation from the record alone skips the member initialisers too, so legs is not set to 4
    // here.
    auto* dog = static_cast<Dog*>(NewObject(Dog::StaticClass()));
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->GetClass(), Dog::StaticClass());
    EXPECT_EQ(dog->classDuringConstruction, nullptr); // no constructor ran
    // Dog gives 2 * 100 = 200 without reading legs, so the result does not depend on the skipped
    // initialisers.
    EXPECT_EQ(dog->Speak(2), 200);                    // virtual dispatch reaches Dog
    EXPECT_EQ(Word(dog, 0), Word(New<Dog>(), 0));
    // Both types have a pure virtual method, so there is no complete C++ object to make; the
    // answer is null, not an exception.
    EXPECT_EQ(NewObject(Shape::StaticClass()), nullptr);
    EXPECT_EQ(NewObject(IGreeter::StaticClass()), nullptr);
}

TEST(ObjectModel, StringArrayAndBoxLayouts)
{
    String* s = String::New("abc");
    int32_t length;
    // The length takes bytes 16 to 19, right behind the header, and the characters follow at 20.
    // Index 2 is therefore at byte 24.
    std::memcpy(&length, reinterpret_cast<char*>(s) + 16, 4);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(reinterpret_cast<char16_t*>(reinterpret_cast<char*>(s) + 20)[2], u'c');

    auto* a = Array<int32_t>::New(5);
    (*a)[4] = 77;
    // The two words after the header push the elements to byte 32, which puts element 4 at 32 + 4
    // * 4 = 48.
    EXPECT_EQ(Word(a, 2), 0u); // bounds
    EXPECT_EQ(Word(a, 3), 5u); // count
    EXPECT_EQ(reinterpret_cast<int32_t*>(reinterpret_cast<char*>(a) + 32)[4], 77);
    EXPECT_EQ(a->GetClass()->GetElementClass(), ClassOf<int32_t>());

    Object* box = Box(Point{3, 4});
    EXPECT_EQ(box->GetClass(), Point::StaticClass());
    // The boxed value starts right after the 16-byte header: x at byte 16, y at byte 20.
    EXPECT_EQ(reinterpret_cast<Point*>(reinterpret_cast<char*>(box) + 16)->y, 4);
    EXPECT_EQ(Unbox<Point>(box).x, 3);
}

TEST(ObjectModel, ArraysMadeByClassHaveTheTypedDynamicType)
{
    // The element class is passed as a run-time value, yet the result must be a real typed array,
    // or dynamic_cast would give null.
    auto* base = ArrayBase::New(Node::StaticClass(), 3);
    EXPECT_NE(dynamic_cast<Array<Node*>*>(base), nullptr);
    auto* ints = ArrayBase::New(ClassOf<int32_t>(), 2);
    EXPECT_NE(dynamic_cast<Array<int32_t>*>(ints), nullptr);
}

TEST(ObjectModel, ChecksRaiseScriptExceptions)
{
    auto* a = Array<int32_t>::New(2);
    Ref<Animal> none;
    Object* dog = New<Dog>();
    struct Case
    {
        const char* name;
        void (*run)(Array<int32_t>*, Ref<Animal>, Object*);
        Class* expected;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case. With
    // length 2, index 2 is the first invalid one. The oversized length is 2147483648, one above
    // the int32_t maximum, and is shifted as int64_t so that the shift itself does not overflow.
    const Case cases[] = {
        {"index past the end", [](Array<int32_t>* arr, Ref<Animal>, Object*) { (*arr)[2] = 1; },
         IndexOutOfRangeException::StaticClass()},
        {"negative index", [](Array<int32_t>* arr, Ref<Animal>, Object*) { (void)(*arr)[-1]; },
         IndexOutOfRangeException::StaticClass()},
        {"call through null", [](Array<int32_t>*, Ref<Animal> r, Object*) { r->Speak(1); },
         NullReferenceException::StaticClass()},
        {"bad cast", [](Array<int32_t>*, Ref<Animal>, Object* o) { Cast<Greeter>(o); },
         InvalidCastException::StaticClass()},
        {"unbox of another class", [](Array<int32_t>*, Ref<Animal>, Object* o) { Unbox<int32_t>(o); },
         InvalidCastException::StaticClass()},
        {"array too long", [](Array<int32_t>*, Ref<Animal>, Object*) { Array<int32_t>::New(int64_t{1} << 31); },
         OverflowException::StaticClass()},
        {"negative length", [](Array<int32_t>*, Ref<Animal>, Object*) { Array<int32_t>::New(-1); },
         OverflowException::StaticClass()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.run(a, none, dog);
            ADD_FAILURE() << "no exception";
        }
        catch (const ThrownException& e)
        {
            // Comparing records by pointer demands the exact class; a derived exception would not
            // match.
            EXPECT_EQ(e.Get()->GetClass(), c.expected);
        }
    }
    EXPECT_EQ(Cast<Animal>(dog), dog);
    // As reports a mismatch with null where Cast raises.
    EXPECT_EQ(As<Greeter>(dog), nullptr);
}

TEST(ObjectModel, CastsToClassesWithRecordsOfTheirOwnFollowTheRecordsAsTheCppCastWould)
{
    using namespace casttest;
    Object* animal = New<Animal>();
    Object* beast = New<Beast>();
    Object* wolf = New<Wolf>();
    Object* cub = New<Cub>();
    Object* dog = New<Dog>();
    EXPECT_EQ(cub->GetClass(), Beast::StaticClass()) << "a class without a record of its own takes its base's";
    const struct
    {
        const char* what;
        Object* object;
        bool animal, beast, wolf, cub;
    } cases[] = {
        {"animal", animal, true, false, false, false},
        {"beast", beast, true, true, false, false},
        {"wolf (sealed)", wolf, true, true, true, false},
        {"cub (the C++ cast decides for its own class)", cub, true, true, false, true},
        {"dog (another branch)", dog, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.animal, As<Animal>(c.object) != nullptr) << c.what;
        EXPECT_EQ(c.beast, As<Beast>(c.object) != nullptr) << c.what;
        EXPECT_EQ(c.wolf, As<Wolf>(c.object) != nullptr) << c.what;
        // The beast and cub objects carry the same record, so the record alone cannot tell them
        // apart; the beast row must still fail here.
        EXPECT_EQ(c.cub, As<Cub>(c.object) != nullptr) << c.what;
        // The static_cast is valid only for objects that really are Beasts, hence the guard.
        if (c.beast)
        {
            EXPECT_EQ(static_cast<Beast*>(c.object), As<Beast>(c.object)) << c.what;
        }
    }
    EXPECT_EQ(nullptr, As<Wolf>(static_cast<Object*>(nullptr)));
}

TEST(ObjectModel, DestroyedObjectsRaiseThroughCheckedReferences)
{
    // The engine marks objects it destroyed; here: animals without legs.
    SetDestroyedTest(Animal::StaticClass(), [](const Object* o) { return static_cast<const Animal*>(o)->legs == 0; });
    Ref<Animal> dog = New<Dog>();
    EXPECT_EQ(dog->Speak(1), 100);
    // Zeroing legs makes the predicate true while the object's memory stays valid. The predicate
    // was set for Animal and applies to this Dog as well.
    dog.Get()->legs = 0;
    EXPECT_THROW(dog->Speak(1), ThrownException);
    EXPECT_TRUE(IsNullOrDestroyed(dog));
    // Without this, later tests would still run the predicate on their animals. legs is still 0
    // below, but Dog's Speak ignores it and returns 100 again.
    SetDestroyedTest(Animal::StaticClass(), nullptr);
    EXPECT_EQ(dog->Speak(1), 100);
}
