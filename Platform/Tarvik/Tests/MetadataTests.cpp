/*
 * Checks the runtime's type records: how classes, methods, fields, arrays, generic instances and
 * attributes are found and described, and how records are made and indexed by name. The first
 * tests query the sample classes, mostly through tables of cases that each give a query and its
 * expected answer. The later ones create classes at run time under image names of their own, so
 * that class counts and registration order can be checked exactly. They compare the name index
 * with a plain walk over the image, then exercise look-up and creation from several threads.
 * Records live on after a test, so a test that changes a shared record has to restore it.
 */
#include "Samples.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Tarvik;
using namespace Samples;

TEST(Metadata, ClassesAreFoundByImageNamespaceAndName)
{
    // Images are found by file name with its extension, but report their name without it.
    Image* image = FindImage("Samples.dll");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Name(), "Samples");
    EXPECT_EQ(image->ClassFromName("Samples", "Dog"), Dog::StaticClass());
    // A nested class is found by its path, with a slash between the names, in the namespace of its
    // outer class.
    EXPECT_EQ(image->ClassFromName("Samples", "Outer/Inner"), Outer::Inner::StaticClass());
    EXPECT_EQ(image->ClassFromName("Samples", "dog"), nullptr); // exact
    EXPECT_EQ(image->ClassFromName("Other", "Dog"), nullptr);
    EXPECT_EQ(FindImage("Samples"), nullptr); // by file name only
    EXPECT_EQ(CorlibImage()->ClassFromName("System", "String"), String::StaticClass());

    bool listed = false;
    for (int32_t i = 0; i < image->ClassCount(); ++i)
        listed |= image->ClassAt(i) == Point::StaticClass();
    EXPECT_TRUE(listed);
    // An index equal to the count is one past the end and gives null, so a walk may also stop on
    // null.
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
    // Goes straight to class creation, with no C++ type behind the record, so the same name can be
    // registered more than once.
    const auto make = [](const char* nameSpace)
    {
        detail::ClassDescription description;
        description.image = "ShadowedNames.dll";
        description.nameSpace = nameSpace;
        description.name = "Twin";
        return detail::CreateClass(description);
    };
    // The order matters: the second "One" must come last for it to shadow the first.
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
    // Shadowing affects look-up by name only. The earlier class stays in the list at position 0,
    // so there are three classes, not two.
    ASSERT_EQ(image->ClassCount(), 3);
    EXPECT_EQ(image->ClassAt(0), first);
    EXPECT_EQ(image->ClassAt(2), later);
}

TEST(Metadata, SubclassAndDerivation)
{
    // The two questions differ on interfaces: IsSubclassOf counts them and DerivesFrom follows
    // base classes alone, so each case states both answers.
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
        // A null other has no name to print, so the trace supplies a word for it.
        SCOPED_TRACE(std::string(c.klass->Name()) + " / " + (c.other ? c.other->Name() : "null"));
        EXPECT_EQ(c.klass->IsSubclassOf(c.other), c.subclass);
        EXPECT_EQ(c.klass->DerivesFrom(c.other), c.derives);
    }
}

TEST(Metadata, MethodSearch)
{
    Class* dog = Dog::StaticClass();
    Class* animal = Animal::StaticClass();
    // Type lists are compared by position: the second one agrees on the first parameter and
    // differs on the second.
    const Type* twoInts[] = {ClassOf<int32_t>()->GetType(), ClassOf<int32_t>()->GetType()};
    const Type* wrong[] = {ClassOf<int32_t>()->GetType(), ClassOf<double>()->GetType()};
    // A count of -1 accepts any number of parameters, and null types means that parameter types
    // are not compared.
    struct Case
    {
        const char* what;
        Class* klass;
        const char* name;
        int32_t count;
        int flags;
        const Type* const* types;
        Class* foundIn; // null: nothing found
        // Dog and its base both have an "Add", with 3 and 2 parameters, so the count found tells
        // which of them the search chose.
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
            // A case that expects nothing ends here, as there is no method to inspect.
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetClass(), c.foundIn);
        EXPECT_EQ(m->ParamCount(), c.foundCount);
    }
    // Starts as true, so that the false below must have been written by the call.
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
    // TryGetLegs has one parameter, at index 0; asking for the next index gives null.
    EXPECT_EQ(tryGet->ParamType(1), nullptr);
    EXPECT_EQ(tryGet->ReturnType()->GetClass(), ClassOf<bool>());
    // A by-reference type keeps the class of the value it refers to, and only its name gains the
    // ampersand.
    EXPECT_EQ(tryGet->ParamType(0)->Name(), "System.Int32&");

    Method* speak = Animal::StaticClass()->FindMethod("Speak", 1);
    EXPECT_TRUE(speak->IsVirtual());
    EXPECT_TRUE(speak->IsInstance());
    Method* add = Animal::StaticClass()->FindMethod("Add", 2);
    EXPECT_TRUE(add->IsStatic());
    EXPECT_FALSE(Animal::StaticClass()->FindMethod("Rename", 1)->IsVirtual());
    EXPECT_EQ(Animal::StaticClass()->FindMethod("Walk", 1)->ReturnType()->GetClass(), IEnumerator::StaticClass());
    EXPECT_NE(Animal::StaticClass()->FindMethod(".ctor", 0, MethodSearch::ThisClassOnly), nullptr);
    // An abstract class has no constructor to find, even when the search is limited to the class
    // itself.
    EXPECT_EQ(Shape::StaticClass()->FindMethod(".ctor", 0, MethodSearch::ThisClassOnly), nullptr); // abstract
}

TEST(Metadata, FieldsAndSizes)
{
    Field* legs = Dog::StaticClass()->FindField("legs"); // found in the base
    ASSERT_NE(legs, nullptr);
    // Offsets count from the start of the object, so a first field lies after the 16 header bytes.
    EXPECT_EQ(legs->Offset(), 16);
    EXPECT_EQ(legs->GetParent(), Animal::StaticClass());
    EXPECT_EQ(Animal::StaticClass()->FindField("name")->Offset(), 24);
    EXPECT_EQ(Point::StaticClass()->FindField("y")->Offset(), 16 + 4); // counted as in a boxed value
    EXPECT_EQ(Dog::StaticClass()->Fields().size(), 0u);                // declared fields only

    // For value types the instance size is the 16-byte header plus the value: 16 + 4 = 20 for
    // int32_t, 16 + 8 = 24 for Point. For classes the value size is 8, the size of a reference.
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
    // The int16_t underneath accounts for Color's value size of 2 and boxed size of 18 in the
    // table above.
    EXPECT_EQ(color->GetEnumUnderlying(), ClassOf<int16_t>());
}

TEST(Metadata, ArraysAndGenericInstances)
{
    // Asking through the element's class and through the C++ template must give the same record,
    // since classes are compared by address.
    Class* array = ArrayClassOf(Node::StaticClass());
    EXPECT_EQ(array, Array<Node*>::StaticClass());
    EXPECT_EQ(array->GetElementClass(), Node::StaticClass());
    EXPECT_EQ(array->Rank(), 1);
    EXPECT_EQ(array->FullName(), "Samples.Node[]");
    EXPECT_EQ(array->Code(), TypeCode::SzArray);
    EXPECT_EQ(array->GetType()->GetClassOrElementClass(), Node::StaticClass());
    EXPECT_TRUE(array->HasReferences());
    // An array of floats holds no references, unlike an array of nodes, whose elements are object
    // pointers.
    EXPECT_FALSE(ArrayClassOf(ClassOf<float>())->HasReferences());

    Class* list = List<int32_t>::StaticClass();
    EXPECT_STREQ(list->Name(), "List`1");
    EXPECT_EQ(list->GetImage(), CorlibImage());
    EXPECT_TRUE(list->IsGenericInstance());
    // The instance and its definition are separate records, and only the definition counts as
    // generic in the open sense.
    EXPECT_TRUE(list->GetGenericDefinition()->IsGenericDefinition());
    EXPECT_EQ(list->GenericArguments()[0], ClassOf<int32_t>());
    EXPECT_NE(List<float>::StaticClass(), list);
    // The 8-byte pointer at 16 puts _size at 24, and the 4-byte size puts _version at 28.
    EXPECT_EQ(list->FindField("_items")->Offset(), 16);
    EXPECT_EQ(list->FindField("_size")->Offset(), 24);
    EXPECT_EQ(list->FindField("_version")->Offset(), 28);
    EXPECT_EQ(list->FindField("_items")->GetType()->GetClass(), Array<int32_t>::StaticClass());
    EXPECT_EQ(list->FullName(), "System.Collections.Generic.List`1<System.Int32>");
    // The full name puts arguments in angle brackets; the qualified name uses double square
    // brackets and adds the image to both the argument and the list.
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
    // A class without attributes answers null, not an empty collection, so callers must check
    // before using it.
    EXPECT_EQ(Dog::StaticClass()->Attributes(), nullptr);
    EXPECT_NE(Animal::StaticClass()->FindField("name")->Attributes(), nullptr);
    EXPECT_EQ(Animal::StaticClass()->FindField("legs")->Attributes(), nullptr);

    SystemType* type = Dog::StaticClass()->GetSystemType();
    // Asking twice gives the same object, so system types can be compared by address.
    EXPECT_EQ(type, Dog::StaticClass()->GetSystemType());
    EXPECT_EQ(ClassFromSystemType(type), Dog::StaticClass());
    EXPECT_EQ(ClassFromSystemType(nullptr), nullptr);
    // An object that is not a system type is recognised and answered with null, as a null argument
    // is.
    EXPECT_EQ(ClassFromSystemType(New<Dog>()), nullptr);

    Class* k = Point::StaticClass();
    int marker = 0;
    k->userData = &marker;
    void* slot;
    // Reads the slot by its published byte offset, to prove that the constant and the member
    // agree. Copying the bytes avoids reading the record through a pointer of an unrelated type.
    std::memcpy(&slot, reinterpret_cast<char*>(k) + Class::kUserDataOffset, sizeof(slot));
    EXPECT_EQ(slot, &marker);
    // Point's record is shared with the rest of the process, and marker is a local, so the pointer
    // must not outlive this test.
    k->userData = nullptr;

    EXPECT_TRUE(Shape::StaticClass()->IsAbstract());
    EXPECT_TRUE(IGreeter::StaticClass()->IsInterface());
    EXPECT_NE(Dog::StaticClass()->Flags() & TypeAttributes::Sealed, 0u);
    EXPECT_EQ(Dog::StaticClass()->GetType()->AssemblyQualifiedName(), "Samples.Dog, Samples");
    // The qualified name joins a nested class with a plus sign, where the full name uses a slash.
    EXPECT_EQ(Outer::Inner::StaticClass()->GetType()->AssemblyQualifiedName(), "Samples.Outer+Inner, Samples");
}

namespace
{
// Names for records made by the tests below: a record keeps the pointers it is given, and a deque never moves
// what it holds.
const char* KeptTestName(std::string text)
{
    // Static, so the texts outlive the records that point to them. Nothing locks it, so names are
    // made on one thread, before any readers start.
    static std::deque<std::string> kept;
    // Appending leaves earlier strings where they are. That matters for short ones, whose
    // characters may lie inside the string object itself.
    return kept.emplace_back(std::move(text)).c_str();
}

// The default size of 16 is that of an object with a header and no fields.
Class* MakeIndexedClass(const char* image, const char* nameSpace, const char* name, Class* declaringType = nullptr,
                        int32_t instanceSize = 16)
{
    detail::ClassDescription description;
    description.image = image;
    description.nameSpace = nameSpace;
    description.name = name;
    description.declaringType = declaringType;
    description.instanceSize = instanceSize;
    return detail::CreateClass(description);
}

// The eager form of a look-up by name: every class of the image, newest first, compared by the namespace of
// its outermost class and its path "Outer/Inner".
Class* EagerLookup(const Image* image, std::string_view nameSpace, std::string_view name)
{
    // Walking backwards makes the latest registration win, which is the shadowing rule the index
    // has to follow.
    for (int32_t i = image->ClassCount() - 1; i >= 0; --i)
    {
        Class* k = image->ClassAt(i);
        std::string path = k->Name();
        const Class* outermost = k;
        // Climbs to the outermost class, putting each outer name in front: "Inner" declared in
        // "Outer" becomes "Outer/Inner".
        for (; outermost->GetDeclaringType() != nullptr; outermost = outermost->GetDeclaringType())
            path = std::string(outermost->GetDeclaringType()->Name()) + "/" + path;
        // The namespace is taken from the outermost class, because nested classes are registered
        // here with an empty one.
        if (path == name && outermost->Namespace() == nameSpace)
            return k;
    }
    return nullptr;
}
} // namespace

// The name index is built on the first look-up and catches up with each later registration, growing as it
// fills: every answer, before and after it grows, is the walk's, and the image lists its classes in
// registration order.
TEST(Metadata, NameIndexAgreesWithAWalkOverTheImage)
{
    // No other test uses this image, so its class count must equal the number made here.
    const char* image = "IndexedNames.dll";
    const char* spaces[] = {"A", "B", "", "A.B"};
    std::vector<Class*> made;
    std::vector<std::pair<std::string, std::string>> queries;
    // Runs the queries collected so far, so each stage repeats the earlier ones against the larger
    // index.
    const auto check = [&](const char* when)
    {
        const Image* img = FindImage(image);
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(img->ClassCount(), static_cast<int32_t>(made.size())) << when;
        for (std::size_t i = 0; i < made.size(); ++i)
            ASSERT_EQ(img->ClassAt(static_cast<int32_t>(i)), made[i]) << when << " position " << i;
        for (const auto& [nameSpace, name] : queries)
            ASSERT_EQ(img->ClassFromName(nameSpace, name), EagerLookup(img, nameSpace, name))
                << when << ": " << nameSpace << "." << name;
    };
    // Names repeat across namespaces and within one (a later registration shadows), some classes nest.
    const auto registerRound = [&](int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            // The 4 namespaces and 37 names repeat together after 4 * 37 = 148 steps: steps 0 and
            // 148 both make "A.K0", and the later one shadows the first.
            const char* nameSpace = spaces[i % 4];
            const char* name = KeptTestName("K" + std::to_string(i % 37));
            Class* outer = MakeIndexedClass(image, nameSpace, name);
            made.push_back(outer);
            // Every fifth class gets a nested one. Step 0 makes "K0/In0" in "A"; step 148 brings a
            // new K0 without one, yet the path must still lead to the first K0's nested class.
            if (i % 5 == 0)
            {
                made.push_back(MakeIndexedClass(image, "", KeptTestName("In" + std::to_string(i % 3)), outer));
                queries.emplace_back(nameSpace, std::string(name) + "/In" + std::to_string(i % 3));
            }
            queries.emplace_back(nameSpace, name);
        }
    };
    // These queries have no match: an unused name, an unused namespace, two differences of case
    // and a nested name without its path.
    queries.emplace_back("A", "K999");
    queries.emplace_back("C", "K1");
    queries.emplace_back("a", "K1");
    queries.emplace_back("A", "k1");
    queries.emplace_back("", "In0"); // a nested class is not found by its own name alone
    registerRound(0, 20);
    check("first look-ups");
    // A single registration after the index exists checks that it catches up, apart from any
    // growth.
    registerRound(20, 21);
    check("one registration later");
    // With the nested classes, the image ends up holding 480 records, far more than the 24 present
    // at the first look-up.
    registerRound(21, 400);
    check("after the index grew");
}

// Look-ups from several threads while another thread registers classes (so that the index grows under them):
// each finds the class registered before it started, and a class being registered is either not found yet or
// found as itself.
TEST(Metadata, NameLookupsFromSeveralThreadsWhileClassesAreRegistered)
{
    const char* image = "ThreadedNames.dll";
    constexpr int kEarly = 64;
    constexpr int kLate = 600;
    std::vector<Class*> early;
    // These exist before any reader starts, so a reader must find each one at every attempt.
    for (int i = 0; i < kEarly; ++i)
        early.push_back(MakeIndexedClass(image, "N", KeptTestName("Early" + std::to_string(i))));
    // Names are prepared here because KeptTestName is not guarded, and because the readers need
    // them before the classes exist.
    std::vector<const char*> lateNames;
    for (int i = 0; i < kLate; ++i)
        lateNames.push_back(KeptTestName("Late" + std::to_string(i)));
    const Image* img = FindImage(image);
    ASSERT_NE(img, nullptr);

    std::atomic<bool> registering{true};
    // Readers count mismatches in an atomic and leave the checking to the main thread after the
    // join.
    std::atomic<int> wrong{0};
    std::atomic<long> lookups{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back(
            [&, t]
            {
                // The second condition gives each reader at least two full rounds even if
                // registration ends before it gets going.
                for (int round = 0; registering.load() || round < 2; ++round)
                {
                    for (int i = 0; i < kEarly; ++i)
                        wrong += img->ClassFromName("N", early[i]->Name()) != early[i];
                    // Four readers share the late names by stepping in fours from their own
                    // number, 150 names each.
                    for (int i = t; i < kLate; i += 4)
                    {
                        Class* found = img->ClassFromName("N", lateNames[i]);
                        // Null is accepted, as the class may not be registered yet. The name is
                        // compared rather than the pointer, because the main thread is still
                        // filling late.
                        wrong += found != nullptr && std::strcmp(found->Name(), lateNames[i]) != 0;
                    }
                    // One round makes 64 + 150 = 214 look-ups.
                    lookups += kEarly + kLate / 4;
                }
            });
    std::vector<Class*> late;
    for (int i = 0; i < kLate; ++i)
        late.push_back(MakeIndexedClass(image, "N", lateNames[i]));
    // Cleared only after the last registration, so the readers' work covers the whole time the
    // index grows.
    registering = false;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << lookups.load() << " look-ups";
    // With registration finished, null is no longer acceptable: each late name must give exactly
    // its own class.
    for (int i = 0; i < kLate; ++i)
        EXPECT_EQ(img->ClassFromName("N", lateNames[i]), late[i]) << lateNames[i];
}

// Records cut from shared blocks, and names made at run time packed into shared blocks, each keep their own
// state across block boundaries; a name too long for a shared block gets one of its own.
TEST(Metadata, RecordsAndRunTimeNamesInSharedBlocksStayApart)
{
    const char* image = "PackedRecords.dll";
    std::vector<Class*> made;
    for (int i = 0; i < 300; ++i)
    {
        std::string name = "Packed" + std::to_string(i);
        // Classes 7, 107 and 207 get more than 3000 characters, with ordinary names before and
        // after them to show any damage to neighbours.
        if (i % 100 == 7)
            name += std::string(3000, 'x');
        // Each class has a different instance size, from 16 up to 16 + 8 * 299 = 2408, so state
        // copied from another record would show.
        made.push_back(MakeIndexedClass(image, "P", KeptTestName(name), nullptr, 16 + 8 * i));
    }
    // Array classes add records and names composed at run time. They are made before any checking,
    // so that overwriting an earlier record would be seen.
    for (Class* k : made)
        k->GetArrayClass();
    std::vector<Class*> nested;
    for (int i = 0; i < 40; ++i)
        nested.push_back(
            MakeIndexedClass(image, "", KeptTestName("Inner" + std::to_string(i)), made[static_cast<std::size_t>(i)]));

    // A copy is sorted by address, since made has to stay in creation order for the checks by
    // index.
    std::vector<Class*> sorted = made;
    std::sort(sorted.begin(), sorted.end());
    // Neighbours in address order must be at least one record apart; a smaller gap would mean that
    // two records overlap.
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_GE(reinterpret_cast<uintptr_t>(sorted[i]) - reinterpret_cast<uintptr_t>(sorted[i - 1]), sizeof(Class));
    for (std::size_t i = 0; i < made.size(); ++i)
    {
        Class* k = made[i];
        const std::string name = k->Name();
        // Compares only "Packed" and the digits, because the long names go on after them.
        EXPECT_EQ(name.substr(0, 6 + std::to_string(i).size()), "Packed" + std::to_string(i));
        EXPECT_STREQ(k->Namespace(), "P");
        EXPECT_EQ(k->InstanceSize(), static_cast<int32_t>(16 + 8 * i));
        EXPECT_EQ(k->GetType()->GetClass(), k);
        EXPECT_TRUE(k->GetOutType()->IsOut());
        EXPECT_EQ(k->FullName(), "P." + name);
        EXPECT_EQ(std::string(k->GetArrayClass()->Name()), name + "[]");
        EXPECT_EQ(k->GetArrayClass()->GetElementClass(), k);
    }
    const Image* img = FindImage(image);
    ASSERT_NE(img, nullptr);
    for (std::size_t i = 0; i < nested.size(); ++i)
    {
        const std::string path = std::string(made[i]->Name()) + "/Inner" + std::to_string(i);
        // The path of class 7's nested class is over 3000 characters long, so the failure message
        // shows only its beginning.
        EXPECT_EQ(img->ClassFromName("P", path), nested[i]) << path.substr(0, 40);
        EXPECT_EQ(nested[i]->FullName(), "P." + path);
    }
}

// A registered class's record is made by the first thread that asks for it; threads asking meanwhile wait for
// that one record, as they would for a function's static.
TEST(Metadata, ARecordAskedForFromSeveralThreadsAtOnceIsMadeOnce)
{
    // Constant initialisation has the slot ready, with no start-up code to run, before any thread
    // reaches it.
    constinit static detail::ClassSlot slot;
    std::atomic<int> made{0};
    std::atomic<int> waiting{0};
    constexpr int kThreads = 6;
    // Sized in advance, so each thread can store into its own element without a lock.
    std::vector<Class*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                ++waiting;
                // Holds each thread until all six have arrived, so that they reach MakeOnce at
                // nearly the same time.
                while (waiting.load() < kThreads)
                    std::this_thread::yield();
                seen[static_cast<std::size_t>(t)] =
                    detail::MakeOnce(slot,
                                     [&]
                                     {
                                         // Runs inside the making function, so it counts the
                                         // records made and not the threads that asked.
                                         ++made;
                                         // Long enough for every other thread to find the record being made.
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                         return MakeIndexedClass("OnceMade.dll", "O", "Once");
                                     });
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(made.load(), 1);
    // Checked first, because six null results would agree with one another and pass the loop
    // below.
    ASSERT_NE(seen[0], nullptr);
    for (Class* k : seen)
        EXPECT_EQ(k, seen[0]);
    EXPECT_EQ(slot.klass.load(), seen[0]);
    // A second view of the same rule: had two threads created the class, the image would list two.
    EXPECT_EQ(FindImage("OnceMade.dll")->ClassCount(), 1);
}
