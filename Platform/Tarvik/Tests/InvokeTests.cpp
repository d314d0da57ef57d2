#include "Samples.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace Tarvik;
using namespace Samples;

namespace
{
Method* Find(Class* k, const char* name, int32_t count)
{
    return k->FindMethod(name, count);
}
Method* Declared(Class* k, const char* name)
{
    for (Method* m : k->Methods())
    {
        if (std::string_view(m->Name()) == name)
            return m;
    }
    return nullptr;
}
} // namespace

TEST(Invoke, CallsThroughMethodRecords)
{
    Dog* dog = New<Dog>();
    Exception* error = reinterpret_cast<Exception*>(1);

    // A virtual method called through the base's record reaches the override.
    int32_t times = 3;
    void* speakArgs[] = {&times};
    Object* result = Invoke(Find(Animal::StaticClass(), "Speak", 1), dog, speakArgs, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(Unbox<int32_t>(result), 300);

    int32_t a = 2, b = 5;
    void* addArgs[] = {&a, &b};
    EXPECT_EQ(Unbox<int32_t>(Invoke(Find(Animal::StaticClass(), "Add", 2), nullptr, addArgs, &error)), 7);

    double v = 3.0;
    void* halfArgs[] = {&v};
    EXPECT_DOUBLE_EQ(Unbox<double>(Invoke(Find(Animal::StaticClass(), "Half", 1), nullptr, halfArgs, &error)), 1.5);

    // Reference arguments are the objects themselves; void gives null.
    String* name = String::New("Rex");
    void* renameArgs[] = {name};
    EXPECT_EQ(Invoke(Find(Animal::StaticClass(), "Rename", 1), dog, renameArgs, &error), nullptr);
    EXPECT_EQ(dog->name, name);

    // By-reference arguments are written through.
    int32_t legs = 0;
    void* tryArgs[] = {&legs};
    Object* ok = Invoke(Find(Animal::StaticClass(), "TryGetLegs", 1), dog, tryArgs, &error);
    EXPECT_TRUE(Unbox<bool>(ok));
    EXPECT_EQ(legs, 4);
    Animal* slot = nullptr;
    void* replaceArgs[] = {&slot};
    Invoke(Find(Animal::StaticClass(), "Replace", 1), dog, replaceArgs, &error);
    EXPECT_EQ(slot, dog);

    // Value-type instance methods take the address of the value.
    Point p{2, 3};
    EXPECT_EQ(Unbox<int32_t>(Invoke(Find(Point::StaticClass(), "Sum", 0), &p, nullptr, &error)), 5);
    int32_t k = 10;
    void* scaleArgs[] = {&k};
    Invoke(Find(Point::StaticClass(), "Scale", 1), &p, scaleArgs, &error);
    EXPECT_EQ(p.y, 30);

    // Interface methods dispatch to the implementation.
    Greeter* greeter = New<Greeter>();
    auto* greeting = static_cast<String*>(Invoke(Find(IGreeter::StaticClass(), "Greet", 0), greeter, nullptr, &error));
    EXPECT_EQ(greeting->ToUtf8(), "hello");
}

namespace
{
// A C++ override with no class record of its own: its objects are of Animal's script class, so a call
// through Animal's record passes the inline class test and must still reach the override.
class Parrot : public Animal
{
public:
    int32_t Speak(int32_t times) override { return times * 7; }
};
} // namespace

TEST(Invoke, VirtualMethodsReachTheObjectsOwnFunction)
{
    const Method* speak = Find(Animal::StaticClass(), "Speak", 1);
    struct Case
    {
        const char* what;
        Animal* target;
        int32_t expected;
    };
    const Case cases[] = {
        {"the class's own function", New<Animal>(), 12},
        {"a registered class's override", New<Dog>(), 300},
        {"an override in a C++ class of the same script class", New<Parrot>(), 21},
    };
    int32_t times = 3;
    void* args[] = {&times};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Exception* error = reinterpret_cast<Exception*>(1);
        EXPECT_EQ(Unbox<int32_t>(Invoke(speak, c.target, args, &error)), c.expected);
        EXPECT_EQ(error, nullptr);
        error = reinterpret_cast<Exception*>(1);
        EXPECT_EQ(Unbox<int32_t>(InvokeInline(speak, c.target, args, &error)), c.expected);
        EXPECT_EQ(error, nullptr);
    }
}

namespace InvokeSamples
{
// A void virtual method with a by-reference and a reference parameter, and a C++ override of the same
// script class: the wrapper calls the class's own function directly and the override through its slot.
class Tally : public Object
{
    TARVIK_CLASS(Tally, Object)

public:
    virtual void Add(int32_t step, int32_t& total, String* label)
    {
        total += step;
        last = label;
    }
    String* last = nullptr;
};
class DoubleTally : public Tally
{
public:
    void Add(int32_t step, int32_t& total, String* label) override
    {
        total += 2 * step;
        last = label;
    }
};
} // namespace InvokeSamples

TARVIK_REGISTER(InvokeSamples::Tally, "TarvikTests.dll", "InvokeTest", "Tally")
{
    r.Method("Add", &InvokeSamples::Tally::Add);
}

TEST(Invoke, VoidVirtualMethodsPassEveryArgumentToTheObjectsOwnFunction)
{
    using InvokeSamples::Tally;
    const Method* add = Find(Tally::StaticClass(), "Add", 3);
    ASSERT_NE(add, nullptr);
    struct Case
    {
        const char* what;
        Tally* target;
        int32_t expected; // the total after adding 5 to 10; 0 for the null target
    };
    const Case cases[] = {
        {"the class's own function", New<Tally>(), 15},
        {"an override in a C++ class of the same script class", New<InvokeSamples::DoubleTally>(), 20},
        {"a null target", nullptr, 0},
    };
    String* label = String::New("step");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (bool inlineCall : {false, true})
        {
            int32_t step = 5;
            int32_t total = 10;
            void* args[] = {&step, &total, label};
            Exception* error = reinterpret_cast<Exception*>(1);
            Object* result =
                inlineCall ? InvokeInline(add, c.target, args, &error) : Invoke(add, c.target, args, &error);
            EXPECT_EQ(result, nullptr);
            if (c.target == nullptr)
            {
                ASSERT_NE(error, nullptr);
                EXPECT_EQ(error->GetClass(), NullReferenceException::StaticClass());
                EXPECT_EQ(total, 10);
                continue;
            }
            EXPECT_EQ(error, nullptr);
            EXPECT_EQ(total, c.expected);
            EXPECT_EQ(c.target->last, label);
        }
    }
}

TEST(Invoke, ScriptExceptionsLandInTheSlot)
{
    Dog* dog = New<Dog>();
    struct Case
    {
        const char* what;
        const Method* method;
        void* target;
        Class* expected;
    };
    const Case cases[] = {
        {"thrown by the method", Find(Animal::StaticClass(), "Fail", 0), dog, ArgumentException::StaticClass()},
        {"null target", Find(Animal::StaticClass(), "Speak", 1), nullptr, NullReferenceException::StaticClass()},
        {"target of another class", Find(Greeter::StaticClass(), "Greet", 0), dog, InvalidCastException::StaticClass()},
        {"open generic method", Declared(Animal::StaticClass(), "Make"), dog, InvalidOperationException::StaticClass()},
    };
    int32_t one = 1;
    void* args[] = {&one};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Exception* error = nullptr;
        Object* result = Invoke(c.method, c.target, args, &error);
        EXPECT_EQ(result, nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetClass(), c.expected);
    }
    // The caller goes on; the exception carries its message and parameter name.
    Exception* error = nullptr;
    Invoke(Find(Animal::StaticClass(), "Fail", 0), dog, nullptr, &error);
    EXPECT_EQ(error->GetMessage()->ToUtf8(), "bad animal\nParameter name: name");
    EXPECT_EQ(error->GetHResult(), static_cast<int32_t>(0x80070057));
    EXPECT_EQ(Unbox<int32_t>(Invoke(Find(Animal::StaticClass(), "Speak", 1), dog, args, &error)), 100);
    EXPECT_EQ(error, nullptr);
}

TEST(Invoke, ConvertedArguments)
{
    Dog* dog = New<Dog>();
    Exception* error = nullptr;
    Object* args[] = {Box(int32_t{4}), Box(int32_t{6})};
    EXPECT_EQ(Unbox<int32_t>(InvokeConverted(Find(Animal::StaticClass(), "Add", 2), nullptr, args, 2, &error)), 10);

    Object* nullArg[] = {nullptr, Box(int32_t{6})}; // null is the zero value
    EXPECT_EQ(Unbox<int32_t>(InvokeConverted(Find(Animal::StaticClass(), "Add", 2), nullptr, nullArg, 2, &error)), 6);

    Object* byRef[] = {Box(int32_t{0})};
    InvokeConverted(Find(Animal::StaticClass(), "TryGetLegs", 1), dog, byRef, 1, &error);
    EXPECT_EQ(Unbox<int32_t>(byRef[0]), 4); // written into the box

    Object* wrongClass[] = {Box(1.5), Box(int32_t{6})};
    EXPECT_EQ(InvokeConverted(Find(Animal::StaticClass(), "Add", 2), nullptr, wrongClass, 2, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetClass(), ArgumentException::StaticClass());
    InvokeConverted(Find(Animal::StaticClass(), "Add", 2), nullptr, args, 1, &error);
    EXPECT_NE(error, nullptr);
}

TEST(Invoke, CreationAndConstructors)
{
    Exception* error = nullptr;
    auto* animal = static_cast<Animal*>(NewObjectAndConstruct(Animal::StaticClass(), &error));
    ASSERT_NE(animal, nullptr);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(animal->classDuringConstruction, Animal::StaticClass());

    // A constructor's exception goes to the slot and the object is still returned.
    Object* throwing = NewObjectAndConstruct(Throwing::StaticClass(), &error);
    EXPECT_NE(throwing, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetClass(), InvalidOperationException::StaticClass());

    // A value type's object is a boxed zero value.
    Object* point = NewObject(Point::StaticClass());
    EXPECT_EQ(Unbox<Point>(point).x, 0);

    // Linking before constructing: the constructor keeps fields it does not initialise.
    auto* node = static_cast<Node*>(NewObject(Node::StaticClass()));
    node->value = 9;
    EXPECT_TRUE(RunDefaultConstructor(node, &error));
    EXPECT_EQ(node->value, 0); // this one has an initialiser
    EXPECT_EQ(node->GetClass(), Node::StaticClass());

    EXPECT_EQ(CreateException("System", "InvalidOperationException", "boom")->GetMessage()->ToUtf8(), "boom");
    EXPECT_EQ(CreateException(Dog::StaticClass(), "no"), nullptr);
}

TEST(Invoke, StaticConstructorRunsOnceAndFailuresRepeat)
{
    WithStatics::s_runs = 0;
    Exception* error = nullptr;
    Method* get = Find(WithStatics::StaticClass(), "Get", 0);
    EXPECT_EQ(Unbox<int32_t>(Invoke(get, nullptr, nullptr, &error)), 42);
    Invoke(get, nullptr, nullptr, &error);
    NewObject(WithStatics::StaticClass());
    EXPECT_EQ(WithStatics::s_runs, 1);

    // A failing static constructor reports its exception on every use, and runs only once.
    BrokenStatics::s_runs = 0;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(NewObject(BrokenStatics::StaticClass()), nullptr);
        EXPECT_FALSE(RunClassConstructor(BrokenStatics::StaticClass(), &error));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetMessage()->ToUtf8(), "static constructor failed");
    }
    // A constructor record initialises its class first, before looking at the target.
    Method* ctor = Find(BrokenStatics::StaticClass(), ".ctor", 0);
    ASSERT_NE(ctor, nullptr);
    EXPECT_TRUE(ctor->IsConstructor());
    EXPECT_FALSE(Find(Animal::StaticClass(), "Speak", 1)->IsConstructor());
    Invoke(ctor, New<Dog>(), nullptr, &error);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetMessage()->ToUtf8(), "static constructor failed");
    EXPECT_EQ(BrokenStatics::s_runs, 1);
    EXPECT_THROW(EnsureClassInitialized<BrokenStatics>(), ThrownException);
}

TEST(Invoke, VirtualMethodLookup)
{
    Dog* dog = New<Dog>();
    Method* base = Find(Animal::StaticClass(), "Speak", 1);
    const Method* resolved = GetVirtualMethod(dog, base);
    EXPECT_EQ(resolved->GetClass(), Dog::StaticClass());
    EXPECT_EQ(GetVirtualMethod(New<Animal>(), base), base);
    Method* moveNext = Find(IEnumerator::StaticClass(), "MoveNext", 0);
    int32_t steps = 2;
    void* args[] = {&steps};
    Object* walk = Invoke(Find(Animal::StaticClass(), "Walk", 1), dog, args, nullptr);
    EXPECT_EQ(GetVirtualMethod(walk, moveNext)->GetClass(), CoroutineEnumerator::StaticClass());
}

namespace BoxedAdjustorTests
{
// A value type with its own System.Object members; they compare and print the value's first field only.
struct Tagged
{
    TARVIK_STRUCT(Tagged)
    int32_t tag;
    int32_t ignored;

    bool Equals(Object* other) const
    {
        return As<Object>(other) != nullptr && other->GetClass() == StaticClass() &&
               static_cast<const Tagged*>(Unbox(other))->tag == tag;
    }
    int32_t GetHashCode() const { return tag * 7; }
    String* ToString() const { return String::New(("tag " + std::to_string(tag)).c_str()); }
};
} // namespace BoxedAdjustorTests

TARVIK_REGISTER(BoxedAdjustorTests::Tagged, "TarvikTests.dll", "Tests", "Tagged")
{
    using BoxedAdjustorTests::Tagged;
    r.Field("tag", &Tagged::tag);
    r.Field("ignored", &Tagged::ignored);
    r.Method("Equals", &Tagged::Equals);
    r.Method("GetHashCode", &Tagged::GetHashCode);
    r.Method("ToString", &Tagged::ToString);
}

TEST(Invoke, SystemObjectMembersOfABoxedValueRunTheValueTypesOwnMethodsOnTheValue)
{
    using BoxedAdjustorTests::Tagged;
    Object* a = Box(Tagged{3, 1});
    Object* b = Box(Tagged{3, 2});
    Object* c = Box(Tagged{4, 1});
    EXPECT_TRUE(a->Equals(b)) << "the value type's Equals, not a byte comparison";
    EXPECT_FALSE(a->Equals(c));
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_EQ(21, a->GetHashCode());
    EXPECT_EQ("tag 4", c->ToString()->ToUtf8());

    // Value types without their own members keep the box's answers.
    Object* number = Box<int32_t>(5);
    EXPECT_TRUE(number->Equals(Box<int32_t>(5)));
    EXPECT_EQ("5", number->ToString()->ToUtf8());
}
