#include "Samples.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"
#include "Tarvik/Metadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tarvik;
using namespace Samples;

TEST(Metadata, ClassesAreFoundByImageNamespaceAndName)
{
    Image* image = FindImage("Samples.dll");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Name(), "Samples");
    EXPECT_EQ(image->ClassFromName("Samples", "Dog"), Dog::StaticClass());
    EXPECT_EQ(image->ClassFromName("Samples", "Outer/Inner"), Outer::Inner::StaticClass());
    EXPECT_EQ(image->ClassFromName("Samples", "dog"), nullptr); // exact
    EXPECT_EQ(image->ClassFromName("Other", "Dog"), nullptr);
    EXPECT_EQ(FindImage("Samples"), nullptr); // by file name only
    EXPECT_EQ(CorlibImage()->ClassFromName("System", "String"), String::StaticClass());

    bool listed = false;
    for (int32_t i = 0; i < image->ClassCount(); ++i)
        listed |= image->ClassAt(i) == Point::StaticClass();
    EXPECT_TRUE(listed);
    EXPECT_EQ(image->ClassAt(image->ClassCount()), nullptr);

    Class* inner = Outer::Inner::StaticClass();
    EXPECT_EQ(inner->GetDeclaringType(), Outer::StaticClass());
    EXPECT_EQ(inner->FullName(), "Samples.Outer/Inner");
    ASSERT_EQ(Outer::StaticClass()->NestedTypes().size(), 1u);
    EXPECT_EQ(Outer::StaticClass()->NestedTypes()[0], inner);
}

// One name in two namespaces of an image, then registered again in the first: each namespace finds its own
// class, and the later registration shadows the earlier one.
TEST(Metadata, ANameRegisteredTwiceFindsTheLaterClassOfItsNamespace)
{
    const auto make = [](const char* nameSpace)
    {
        detail::ClassDescription description;
        description.image = "ShadowedNames.dll";
        description.nameSpace = nameSpace;
        description.name = "Twin";
        return detail::CreateClass(description);
    };
    Class* first = make("One");
    Class* other = make("Two");
    Class* later = make("One");
    Image* image = FindImage("ShadowedNames.dll");
    ASSERT_NE(image, nullptr);
    const struct
    {
        const char* nameSpace;
        const char* name;
        Class* found;
    } cases[] = {
        {"One", "Twin", later},   {"Two", "Twin", other}, {"Three", "Twin", nullptr},
        {"One", "twin", nullptr}, {"", "Twin", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(image->ClassFromName(c.nameSpace, c.name), c.found) << c.nameSpace << "." << c.name;
    ASSERT_EQ(image->ClassCount(), 3);
    EXPECT_EQ(image->ClassAt(0), first);
    EXPECT_EQ(image->ClassAt(2), later);
}

TEST(Metadata, SubclassAndDerivation)
{
    struct Case
    {
        Class* klass;
        Class* other;
        bool subclass;
        bool derives;
    };
    Class* object = Object::StaticClass();
    const Case cases[] = {
        {Dog::StaticClass(), Dog::StaticClass(), true, true},
        {Dog::StaticClass(), Animal::StaticClass(), true, true},
        {Animal::StaticClass(), Dog::StaticClass(), false, false},
        {Greeter::StaticClass(), IGreeter::StaticClass(), true, false}, // interfaces count only for IsSubclassOf
        {Dog::StaticClass(), IGreeter::StaticClass(), false, false},
        {IGreeter::StaticClass(), object, true, false}, // everything is a System.Object
        {ClassOf<int32_t>(), object, true, true},
        {Point::StaticClass(), nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.klass->Name()) + " / " + (c.other ? c.other->Name() : "null"));
        EXPECT_EQ(c.klass->IsSubclassOf(c.other), c.subclass);
        EXPECT_EQ(c.klass->DerivesFrom(c.other), c.derives);
    }
}

TEST(Metadata, MethodSearch)
{
    Class* dog = Dog::StaticClass();
    Class* animal = Animal::StaticClass();
    const Type* twoInts[] = {ClassOf<int32_t>()->GetType(), ClassOf<int32_t>()->GetType()};
    const Type* wrong[] = {ClassOf<int32_t>()->GetType(), ClassOf<double>()->GetType()};
    struct Case
    {
        const char* what;
        Class* klass;
        const char* name;
        int32_t count;
        int flags;
        const Type* const* types;
        Class* foundIn; // null: nothing found
        int32_t foundCount;
    };
    const Case cases[] = {
        {"any count finds the first of the name", dog, "Add", -1, 0, nullptr, dog, 3},
        {"exact count goes to the base", dog, "Add", 2, 0, nullptr, animal, 2},
        {"types are not compared in the base", dog, "Add", 2, 0, wrong, animal, 2},
        {"types compared in the class", animal, "Add", 2, 0, twoInts, animal, 2},
        {"a type mismatch skips", animal, "Add", 2, 0, wrong, nullptr, 0},
        {"this class only", dog, "Rename", 1, MethodSearch::ThisClassOnly, nullptr, nullptr, 0},
        {"base classes otherwise", dog, "Rename", 1, 0, nullptr, animal, 1},
        {"open generic skipped", animal, "Make", -1, 0, nullptr, nullptr, 0},
        {"static only", dog, "Speak", -1, MethodSearch::Static, nullptr, nullptr, 0},
        {"instance only", dog, "Speak", -1, MethodSearch::Instance, nullptr, dog, 1},
        {"without parameters", dog, "Fetch", -1, MethodSearch::NoParameters, nullptr, dog, 0},
        {"without parameters refuses", dog, "Speak", -1, MethodSearch::NoParameters, nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Method* m = c.klass->FindMethod(c.name, c.count, c.flags, c.types);
        if (c.foundIn == nullptr)
        {
            EXPECT_EQ(m, nullptr);
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetClass(), c.foundIn);
        EXPECT_EQ(m->ParamCount(), c.foundCount);
    }
    bool instance = true;
    ASSERT_NE(dog->FindMethod("Speak", 1, 0, nullptr, &instance), nullptr);
    EXPECT_FALSE(instance); // without flags the instance flag is not reported
    ASSERT_NE(dog->FindMethod("Speak", 1, MethodSearch::Instance, nullptr, &instance), nullptr);
    EXPECT_TRUE(instance);
}

TEST(Metadata, MethodDescriptions)
{
    Method* tryGet = Animal::StaticClass()->FindMethod("TryGetLegs", 1);
    ASSERT_NE(tryGet, nullptr);
    EXPECT_TRUE(tryGet->ParamType(0)->IsByRef());
    EXPECT_TRUE(tryGet->ParamType(0)->IsOut());
    EXPECT_EQ(tryGet->ParamType(0)->GetClass(), ClassOf<int32_t>());
    EXPECT_EQ(tryGet->ParamType(1), nullptr);
    EXPECT_EQ(tryGet->ReturnType()->GetClass(), ClassOf<bool>());
    EXPECT_EQ(tryGet->ParamType(0)->Name(), "System.Int32&");

    Method* speak = Animal::StaticClass()->FindMethod("Speak", 1);
    EXPECT_TRUE(speak->IsVirtual());
    EXPECT_TRUE(speak->IsInstance());
    Method* add = Animal::StaticClass()->FindMethod("Add", 2);
    EXPECT_TRUE(add->IsStatic());
    EXPECT_FALSE(Animal::StaticClass()->FindMethod("Rename", 1)->IsVirtual());
    EXPECT_EQ(Animal::StaticClass()->FindMethod("Walk", 1)->ReturnType()->GetClass(), IEnumerator::StaticClass());
    EXPECT_NE(Animal::StaticClass()->FindMethod(".ctor", 0, MethodSearch::ThisClassOnly), nullptr);
    EXPECT_EQ(Shape::StaticClass()->FindMethod(".ctor", 0, MethodSearch::ThisClassOnly), nullptr); // abstract
}

TEST(Metadata, FieldsAndSizes)
{
    Field* legs = Dog::StaticClass()->FindField("legs"); // found in the base
    ASSERT_NE(legs, nullptr);
    EXPECT_EQ(legs->Offset(), 16);
    EXPECT_EQ(legs->GetParent(), Animal::StaticClass());
    EXPECT_EQ(Animal::StaticClass()->FindField("name")->Offset(), 24);
    EXPECT_EQ(Point::StaticClass()->FindField("y")->Offset(), 16 + 4); // counted as in a boxed value
    EXPECT_EQ(Dog::StaticClass()->Fields().size(), 0u);                // declared fields only

    struct Case
    {
        Class* klass;
        int32_t valueSize;
        int32_t instanceSize;
    };
    const Case cases[] = {
        {ClassOf<bool>(), 1, 17},
        {ClassOf<char16_t>(), 2, 18},
        {ClassOf<int32_t>(), 4, 20},
        {ClassOf<double>(), 8, 24},
        {PrimitiveClass(TypeCode::Void), 0, 16},
        {Point::StaticClass(), 8, 24},
        {ClassOf<Color>(), 2, 18},
        {Dog::StaticClass(), 8, static_cast<int32_t>(sizeof(Dog))},
        {String::StaticClass(), 8, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.klass->FullName());
        EXPECT_EQ(c.klass->ValueSize(), c.valueSize);
        EXPECT_EQ(c.klass->InstanceSize(), c.instanceSize);
    }
    Class* color = ClassOf<Color>();
    EXPECT_TRUE(color->IsEnum());
    EXPECT_TRUE(color->IsValueType());
    EXPECT_EQ(color->GetEnumUnderlying(), ClassOf<int16_t>());
}

TEST(Metadata, ArraysAndGenericInstances)
{
    Class* array = ArrayClassOf(Node::StaticClass());
    EXPECT_EQ(array, Array<Node*>::StaticClass());
    EXPECT_EQ(array->GetElementClass(), Node::StaticClass());
    EXPECT_EQ(array->Rank(), 1);
    EXPECT_EQ(array->FullName(), "Samples.Node[]");
    EXPECT_EQ(array->Code(), TypeCode::SzArray);
    EXPECT_EQ(array->GetType()->GetClassOrElementClass(), Node::StaticClass());
    EXPECT_TRUE(array->HasReferences());
    EXPECT_FALSE(ArrayClassOf(ClassOf<float>())->HasReferences());

    Class* list = List<int32_t>::StaticClass();
    EXPECT_STREQ(list->Name(), "List`1");
    EXPECT_EQ(list->GetImage(), CorlibImage());
    EXPECT_TRUE(list->IsGenericInstance());
    EXPECT_TRUE(list->GetGenericDefinition()->IsGenericDefinition());
    EXPECT_EQ(list->GenericArguments()[0], ClassOf<int32_t>());
    EXPECT_NE(List<float>::StaticClass(), list);
    EXPECT_EQ(list->FindField("_items")->Offset(), 16);
    EXPECT_EQ(list->FindField("_size")->Offset(), 24);
    EXPECT_EQ(list->FindField("_version")->Offset(), 28);
    EXPECT_EQ(list->FindField("_items")->GetType()->GetClass(), Array<int32_t>::StaticClass());
    EXPECT_EQ(list->FullName(), "System.Collections.Generic.List`1<System.Int32>");
    EXPECT_EQ(list->GetType()->AssemblyQualifiedName(),
              "System.Collections.Generic.List`1[[System.Int32, mscorlib]], mscorlib");
}

TEST(Metadata, AttributesTypesAndUserData)
{
    const CustomAttributes* attrs = Animal::StaticClass()->Attributes();
    ASSERT_NE(attrs, nullptr);
    EXPECT_TRUE(attrs->Has(Marker::StaticClass()));
    EXPECT_TRUE(attrs->Has(Attribute::StaticClass())); // a derived attribute class counts
    EXPECT_FALSE(attrs->Has(Dog::StaticClass()));
    EXPECT_EQ(static_cast<Marker*>(attrs->Get(Marker::StaticClass()))->value, 7);
    EXPECT_EQ(attrs->Construct()->Length(), 1);
    EXPECT_EQ(Dog::StaticClass()->Attributes(), nullptr);
    EXPECT_NE(Animal::StaticClass()->FindField("name")->Attributes(), nullptr);
    EXPECT_EQ(Animal::StaticClass()->FindField("legs")->Attributes(), nullptr);

    SystemType* type = Dog::StaticClass()->GetSystemType();
    EXPECT_EQ(type, Dog::StaticClass()->GetSystemType());
    EXPECT_EQ(ClassFromSystemType(type), Dog::StaticClass());
    EXPECT_EQ(ClassFromSystemType(nullptr), nullptr);
    EXPECT_EQ(ClassFromSystemType(New<Dog>()), nullptr);

    Class* k = Point::StaticClass();
    int marker = 0;
    k->userData = &marker;
    void* slot;
    std::memcpy(&slot, reinterpret_cast<char*>(k) + Class::kUserDataOffset, sizeof(slot));
    EXPECT_EQ(slot, &marker);
    k->userData = nullptr;

    EXPECT_TRUE(Shape::StaticClass()->IsAbstract());
    EXPECT_TRUE(IGreeter::StaticClass()->IsInterface());
    EXPECT_NE(Dog::StaticClass()->Flags() & TypeAttributes::Sealed, 0u);
    EXPECT_EQ(Dog::StaticClass()->GetType()->AssemblyQualifiedName(), "Samples.Dog, Samples");
    EXPECT_EQ(Outer::Inner::StaticClass()->GetType()->AssemblyQualifiedName(), "Samples.Outer+Inner, Samples");
}
