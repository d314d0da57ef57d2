/*
 * Exercises the tolerant read path, in which a stored type tree, not the running class, says where
 * each member lies in the bytes. A typical test fills a struct, gets its tree from BuildTree and
 * its bytes from WriteFast, and reads them back through ReadTolerant into a struct with another
 * layout, or drives SafeBinaryRead by hand with nested BeginTransfer and EndTransfer calls. Other
 * tests craft trees or bytes by hand to reach conversions, byte swapping and bad counts. The plan
 * tests keep a reader and a match plan across several objects and compare the values with a read
 * that has no plan. The fixture registers the basic conversions before each test, while renames
 * are registered by the tests that need them.
 */
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using transfertest::BuildTree;
using transfertest::ReadTolerant;
using transfertest::WriteFast;

// The layout on disk. Against NewLayout it differs in member order, in one name (m_Speed), in one
// type (m_Count is an int here) and in lacking m_Added.
struct OldLayout
{
    int32_t m_Speed = 0;
    core::string m_Title;
    int32_t m_Count = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Title, "m_Title");
        transfer.Transfer(m_Count, "m_Count");
    }
};
struct NewLayout
{
    core::string m_Title;
    // The starting values of these members differ from what the tests store, so a member that was
    // not read can be told from one that was: -1 means nothing was found.
    int32_t m_Velocity = -1;
    float m_Count = -1;
    uint8_t m_Added = 42;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Title, "m_Title");
        transfer.Transfer(m_Velocity, "m_Velocity");
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Added, "m_Added");
    }
};

class SafeBinaryReadTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first. Without the registration after it, lookups between
        // differing basic types would find no converter and members would keep their initial
        // values.
        EngineTest::SetUp();
        RegisterBasicConversions();
    }
};
} // namespace

// Takes one object through a complete serialized file: the tree is written into the file, parsed
// back, and only then used to read the object into the newer struct.
TEST_F(SafeBinaryReadTest, FileWrittenWithAnOldLayoutReadsRenamedAndConvertedFields)
{
    OldLayout old;
    old.m_Speed = 12;
    old.m_Title = "level one";
    old.m_Count = -7;
    const TypeTree oldTree = BuildTree(old, "SerializeTestThing");

    SerializedFileWriter writer;
    SerializedFileWriter::Type type;
    type.classID = 1001;
    // The writer holds a pointer to the tree, not a copy made here, so oldTree has to stay alive
    // until Write has run.
    type.tree = &oldTree;
    writer.types.push_back(type);
    writer.objects.push_back({5, 0, WriteFast(old)});
    SerializedFileWriter::Layout layout;
    const std::vector<uint8_t> file = writer.Write(&layout);
    // Header: big-endian metadata size, file size, format 19, data offset, little-endian data.
    EXPECT_EQ(19u, (uint32_t)file[11]);
    // The file size is rebuilt most significant byte first from bytes 4 to 7. The version check
    // above looks only at the last byte of its big-endian word, which is enough for a value below
    // 256.
    EXPECT_EQ(file.size(), (size_t)(file[4] << 24 | file[5] << 16 | file[6] << 8 | file[7]));
    // Zero at this byte marks little-endian data, which is why the tree below is parsed with the
    // swap argument false and the object is read with flags 0.
    EXPECT_EQ(0, file[16]);

    TypeTree stored;
    const uint8_t* cursor = file.data() + layout.typeTreeOffsets[0];
    // A fatal assertion, because the reads below depend on this tree. The version passed has to be
    // the one found in the header, since it tells the parser which blob format to expect.
    ASSERT_TRUE(ReadTypeTreeBlob(stored, cursor, file.data() + file.size(), 19, false));
    EXPECT_TRUE(TypeTreesEqual(oldTree.Root(), stored.Root()));

    // The rename is registered before the read, as the lookup of m_Velocity consults it when the
    // stored tree has no member of that name. The stored 12 of m_Speed then lands in m_Velocity.
    RegisterAllowNameConversion("SerializeTestThing", "m_Speed", "m_Velocity");
    NewLayout now;
    // The offset and size select the object's bytes inside the whole file, so positions in the
    // tree are relative to the object and not to the file header.
    ReadTolerant(now, "SerializeTestThing", file, stored, 0, layout.objectOffsets[0], writer.objects[0].bytes.size());
    EXPECT_EQ(12, now.m_Velocity);
    EXPECT_STREQ("level one", now.m_Title.c_str());
    // The stored int -7 goes through the int to float converter. Copying its four bytes unchanged
    // would give a NaN instead.
    EXPECT_EQ(-7.0f, now.m_Count);
    EXPECT_EQ(42, now.m_Added); // not stored: keeps its value

    // The older name applies only to the type it was registered for.
    NewLayout other;
    ReadTolerant(other, "SomeOtherThing", file, stored, 0, layout.objectOffsets[0], writer.objects[0].bytes.size());
    EXPECT_EQ(-1, other.m_Velocity);
    EXPECT_STREQ("level one", other.m_Title.c_str());
}

namespace
{
// Three floats without padding, 12 bytes stored. The type string has to be the name that lookups
// ask for, since types are compared by name: the struct is Vector3 but the stored name is
// Vector3f.
struct Vector3
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};
// Fixed-size members stand between variable-sized ones, so the offset of m_A depends on the length
// of m_Name, and that of m_Tags on the number of points.
struct Mixed
{
    core::string m_Name;
    int32_t m_A = 0;
    int32_t m_B = 0;
    dynamic_array<Vector3> m_Points;
    std::vector<core::string> m_Tags;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the tree built from this struct. MixedReader declares 2 instead,
        // which is what makes its version queries give different answers.
        transfer.SetVersion(3);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_A, "m_A");
        transfer.Transfer(m_B, "m_B");
        transfer.Transfer(m_Points, "m_Points");
        transfer.Transfer(m_Tags, "m_Tags");
    }
};
// Reads the members in another order, one as another type, and asks about versions.
struct MixedReader
{
    int32_t m_B = 0;
    int32_t m_A = 0;
    // Starts at non-zero values so that a failed conversion can be seen to leave it alone.
    Vector3 m_AAsVector{1, 2, 3};
    std::vector<Vector3> m_Points;
    std::vector<core::string> m_Tags;
    core::string m_Name;
    // Each flag starts at the opposite of the expected answer, so a query that was not made would
    // fail the test.
    bool currentVersion = true, atMost2 = true, is3 = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The queries come after SetVersion because the current version is the one just declared.
        // With 3 stored and 2 declared, the data is not current, is not at most 2, and is exactly
        // 3.
        currentVersion = transfer.IsCurrentVersion();
        atMost2 = transfer.IsVersionAtMost(2);
        is3 = transfer.IsVersion(3);
        transfer.Transfer(m_B, "m_B");
        transfer.Transfer(m_A, "m_A");
        // Asks for m_A a second time under another type. The stored member is an int, so this
        // lookup finds the name but no way to turn it into a vector.
        transfer.Transfer(m_AAsVector, "m_A");
        transfer.Transfer(m_Tags, "m_Tags");
        transfer.Transfer(m_Points, "m_Points");
        transfer.Transfer(m_Name, "m_Name");
    }
};
} // namespace

// Reads backwards as well as forwards through one object: m_B comes before m_A, and m_Name, stored
// first, is asked for last. Points stored from a dynamic_array are also read into a std::vector,
// as both are stored as the same kind of array.
TEST_F(SafeBinaryReadTest, MembersAreFoundByNameInAnyOrderPastVariableSizedNeighbours)
{
    Mixed mixed;
    mixed.m_Name = "abcde";
    mixed.m_A = 11;
    mixed.m_B = 22;
    mixed.m_Points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    mixed.m_Tags = {"x", "longer tag", "zz"};
    const TypeTree tree = BuildTree(mixed, "Mixed");
    const std::vector<uint8_t> bytes = WriteFast(mixed);

    MixedReader reader;
    ReadTolerant(reader, "Mixed", bytes, tree);
    EXPECT_EQ(22, reader.m_B);
    EXPECT_EQ(11, reader.m_A);
    EXPECT_EQ(1.0f, reader.m_AAsVector.x); // "int" as "Vector3f": no converter, value kept
    ASSERT_EQ(3u, reader.m_Points.size());
    EXPECT_EQ(9.0f, reader.m_Points[2].z);
    EXPECT_EQ(4.0f, reader.m_Points[1].x);
    ASSERT_EQ(3u, reader.m_Tags.size());
    EXPECT_STREQ("zz", reader.m_Tags[2].c_str());
    EXPECT_STREQ("longer tag", reader.m_Tags[1].c_str());
    EXPECT_STREQ("abcde", reader.m_Name.c_str());
    EXPECT_FALSE(reader.currentVersion);
    EXPECT_FALSE(reader.atMost2);
    EXPECT_TRUE(reader.is3);
}

// Drives the reader by hand to pin down what BeginTransfer returns and where it places the cursor.
// Each successful BeginTransfer needs its EndTransfer, while a lookup that gives kNotFound opens
// nothing and must not be closed.
TEST_F(SafeBinaryReadTest, LookupResultsAndElementPositions)
{
    Mixed mixed;
    mixed.m_Name = "abcde";
    mixed.m_Points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    mixed.m_Tags = {"x", "longer tag", "zz"};
    const TypeTree tree = BuildTree(mixed, "Mixed");
    const std::vector<uint8_t> bytes = WriteFast(mixed);
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    SafeBinaryRead read;
    read.InitSafeRead(cache, 0, data.size(), tree.Root());
    // Opens the root, and the member lookups below search among its children. AcceptAnyType lets
    // the root match whatever type name is stored, and the last EndTransfer of the test closes it.
    read.BeginTransfer("Base", "Mixed", nullptr, AcceptAnyType);

    ConversionFunction converter = nullptr;
    // A type of fixed size whose name matches gives the fast-path result here, as int and Vector3f
    // do. The string and vector members give the plain match instead.
    EXPECT_EQ(SafeBinaryRead::kFastPathMatchesType, read.BeginTransfer("m_A", "int", &converter, 0));
    EXPECT_EQ(4 + 5 + 3, read.GetCurrentPosition()); // after the string's length, bytes and padding
    read.EndTransfer();
    // The int member is found, but as a float it needs converting. The reader only hands back the
    // converter and leaves it to the caller to run it.
    EXPECT_EQ(SafeBinaryRead::kNeedConversion, read.BeginTransfer("m_B", "float", &converter, 0));
    EXPECT_EQ(FindConverter("int", "float"), converter);
    ASSERT_NE(nullptr, converter);
    read.EndTransfer();
    EXPECT_EQ(SafeBinaryRead::kNotFound, read.BeginTransfer("m_Missing", "int", &converter, 0));
    EXPECT_EQ(SafeBinaryRead::kMatchesType, read.BeginTransfer("m_Name", "string", &converter, 0));
    read.EndTransfer();

    int32_t count = 0;
    ASSERT_EQ(SafeBinaryRead::kMatchesType, read.BeginTransfer("m_Points", "vector", &converter, 0));
    ASSERT_TRUE(read.BeginArrayTransfer("Array", "Array", count));
    EXPECT_EQ(3, count);
    // The cursor still stands on the array's count after BeginArrayTransfer, so the first element
    // lies 4 bytes further on.
    const int64_t first = read.GetCurrentPosition() + 4;
    // The index is not set here: each BeginTransfer and EndTransfer pair moves on to the next
    // element by itself. Elements of 12 bytes give offsets 0, 12 and 24 from the first.
    for (int element = 0; element < 3; ++element)
    {
        ASSERT_EQ(SafeBinaryRead::kFastPathMatchesType, read.BeginTransfer("data", "Vector3f", &converter, 0));
        EXPECT_EQ(first + 12 * element, read.GetCurrentPosition());
        read.EndTransfer();
    }
    read.EndArrayTransfer();
    read.EndTransfer();

    ASSERT_EQ(SafeBinaryRead::kMatchesType, read.BeginTransfer("m_Tags", "vector", &converter, 0));
    ASSERT_TRUE(read.BeginArrayTransfer("Array", "Array", count));
    const int64_t firstTag = read.GetCurrentPosition() + 4;
    // A string takes 4 bytes of length plus its text, padded to a multiple of 4. "x" takes 4 + 1 +
    // 3 = 8 bytes and "longer tag" 4 + 10 + 2 = 16, so "zz" starts 24 bytes after the first tag.
    const int64_t expected[] = {firstTag, firstTag + 8, firstTag + 8 + 16};
    // Jumps ahead over an element, back by one and then to the start. Variable-sized elements have
    // no fixed stride, so this shows that positions are right in any order and not only when
    // walking forwards.
    for (int element : {0, 2, 1, 0})
    {
        // Setting the index on the active array record picks the element that the next lookup of
        // "data" opens.
        read.GetActiveArrayRecord()->index = element;
        read.BeginTransfer("data", "string", &converter, 0);
        EXPECT_EQ(expected[element], read.GetCurrentPosition());
        read.EndTransfer();
    }
    read.EndArrayTransfer();
    read.EndTransfer();
    read.EndTransfer();
}

// Swapping has to cover lengths and counts as well as values: an unswapped points count of 2 would
// be read as 0x02000000.
TEST_F(SafeBinaryReadTest, ByteSwappedDataIsReversedBeforeUse)
{
    Mixed mixed;
    mixed.m_A = 0x01020304;
    mixed.m_Points = {{1, 0, 0}, {0, 0, 2}};
    const TypeTree tree = BuildTree(mixed, "Mixed");
    // The same object written big-endian by hand.
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 2};
    for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f})
    {
        uint32_t word;
        memcpy(&word, &f, 4);
        // Shifting the value instead of copying its memory puts the highest byte first on any
        // host: 1.0f is 0x3F800000 and gives 3F 80 00 00.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back((uint8_t)(word >> shift));
    }
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    Mixed back;
    ReadTolerant(back, "Mixed", bytes, tree, TransferSwapBytes);
    EXPECT_EQ(0x01020304, back.m_A);
    ASSERT_EQ(2u, back.m_Points.size());
    EXPECT_EQ(2.0f, back.m_Points[1].z);
}

// A damaged count must end in a logged failure and an empty array, not in a huge allocation or a
// read past the object. It is tried both when the array is read and when it only has to be stepped
// over.
TEST_F(SafeBinaryReadTest, CountsBeyondTheObjectFailTheRead)
{
    Mixed mixed;
    mixed.m_Tags = {"a"};
    const TypeTree tree = BuildTree(mixed, "Mixed");
    std::vector<uint8_t> bytes = WriteFast(mixed);
    // The points count (after name, m_A and m_B) claims far more elements than the object holds.
    const int32_t huge = 0x7FFFFFF0;
    // Offset 12 is 4 bytes for the empty name's length plus 4 each for m_A and m_B.
    memcpy(bytes.data() + 12, &huge, 4);
    LogCapture log;
    Mixed back;
    back.m_Tags = {"kept"};
    ReadTolerant(back, "Mixed", bytes, tree);
    EXPECT_TRUE(back.m_Points.empty());
    EXPECT_GE(log.Count("[Position out of bounds!]"), 1);
    // The walk over the same count (when the member is skipped) fails the same way.
    log.Clear();
    // MixedReader asks for m_Tags before m_Points, so the reader must walk the damaged points
    // array to learn where the tags begin.
    MixedReader skipping;
    ReadTolerant(skipping, "Mixed", bytes, tree);
    EXPECT_GE(log.Count("[Position out of bounds!]"), 1);
}

namespace
{
// Wraps a single value so that it can be read as a named member, the level at which conversions
// are chosen.
template <class T> struct Holder
{
    T v;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(v, "v"); }
};

// One stored scalar member "v" of the given type, read as T.
template <class T> T ConvertStored(const char* storedType, std::vector<uint8_t> bytes, T initial, bool swap = false)
{
    TypeTree tree;
    tree.InternString(tree.Nodes()[0].m_Type, "Holder");
    tree.InternString(tree.Nodes()[0].m_Name, "Base");
    const int child = tree.AddChild(0);
    tree.InternString(tree.Nodes()[child].m_Type, storedType);
    tree.InternString(tree.Nodes()[child].m_Name, "v");
    // The byte vector sets the stored size of both the member and the root, so callers must pass
    // exactly as many bytes as the stored type has.
    tree.Nodes()[child].m_ByteSize = (int32_t)bytes.size();
    tree.Nodes()[0].m_ByteSize = (int32_t)bytes.size();
    Holder<T> holder{initial};
    ReadTolerant(holder, "Holder", bytes, tree, swap ? (TransferInstructionFlags)TransferSwapBytes : 0u);
    return holder.v;
}
struct TypePointer
{
    const RuntimeType* type;
    static const char* GetTypeString() { return "Type*"; }
    // Reads nothing on its own, so the pointer can change only through a converter registered for
    // the target "Type*".
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};
} // namespace

// Checks the rules case by case: signed sources sign-extend, larger integers are cut to their low
// bytes, and pairs without an entry leave the target alone.
TEST_F(SafeBinaryReadTest, BasicConversionsFollowTheTable)
{
    // The byte 0xFF is -1 as SInt8 and widens to all ones, while the same byte as UInt8 widens to
    // 255.
    EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, ConvertStored<uint64_t>("SInt8", {0xFF}, 0));
    EXPECT_EQ(255u, ConvertStored<uint64_t>("UInt8", {0xFF}, 0));
    // The four bytes are 0x12345678 in little-endian order. 16 bits keep 0x5678 and 8 bits keep
    // 0x78.
    EXPECT_EQ(0x5678, ConvertStored<uint16_t>("unsigned int", {0x78, 0x56, 0x34, 0x12}, 0));
    EXPECT_EQ(0x78, ConvertStored<int8_t>("unsigned int", {0x78, 0x56, 0x34, 0x12}, 0));
    EXPECT_EQ(-2, ConvertStored<int64_t>("SInt16", {0xFE, 0xFF}, 0));
    EXPECT_TRUE(ConvertStored<bool>("int", {2, 0, 0, 0}, false));
    EXPECT_EQ(2, ConvertStored<uint8_t>("int", {2, 0, 0, 0}, 0));
    EXPECT_EQ(2, ConvertStored<int32_t>("bool", {2}, 0));
    // With swapping on, the bytes 01 02 give 0x0102 = 258. Without it they would give 0x0201 =
    // 513.
    EXPECT_EQ(258, ConvertStored<int32_t>("UInt16", {0x01, 0x02}, 0, true));
    EXPECT_EQ(7.0f, ConvertStored<float>("int", {7, 0, 0, 0}, 0));
    // The bytes form 0x3F000000, which is 0.5f. In the next case 0x3FF8000000000000 is 1.5 as a
    // double. Both are exact in either type, so plain equality works.
    EXPECT_EQ(0.5, ConvertStored<double>("float", {0, 0, 0, 0x3F}, 0));
    EXPECT_EQ(1.5f, ConvertStored<float>("double", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 0));
    // No entry: the member keeps its value.
    EXPECT_EQ(3, ConvertStored<int32_t>("SInt64", {1, 0, 0, 0, 0, 0, 0, 0}, 3));
    EXPECT_EQ(3, ConvertStored<int32_t>("float", {0, 0, 0x80, 0x3F}, 3));
    EXPECT_EQ(nullptr, FindConverter("float", "int"));

    const RuntimeType* gameObject = TypeOf<GameObject>();
    std::vector<uint8_t> id(4);
    // The ID is copied from the registered type, so the test does not depend on its number.
    memcpy(id.data(), &gameObject->persistentTypeID, 4);
    EXPECT_EQ(gameObject, ConvertStored<TypePointer>("int", id, {nullptr}).type);
    // All bits set means no type, at 16 bits as well as at 32. The target starts as gameObject so
    // that the null result proves the converter wrote it.
    EXPECT_EQ(nullptr, ConvertStored<TypePointer>("UInt16", {0xFF, 0xFF}, {gameObject}).type);
    EXPECT_EQ(nullptr, ConvertStored<TypePointer>("unsigned int", {0xFF, 0xFF, 0xFF, 0xFF}, {gameObject}).type);
    // An ID no class carries: the registry's placeholder, which keeps the ID.
    const RuntimeType* unknown = ConvertStored<TypePointer>("SInt16", {0x39, 0x30}, {nullptr}).type;
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(unknown, TypeManager::Get().GetPlaceholderType(12345));
    EXPECT_EQ(12345, unknown->persistentTypeID);
}

// Uses the reader directly instead of ConvertStored, because the bool's raw byte has to be
// inspected after both the converter and the direct read.
TEST_F(SafeBinaryReadTest, StoredBoolByteIsKeptAsANumberAndIsTrueAsABool)
{
    // A stored bool byte 2: a byte-sized number keeps it, a bool is true (1), never the raw byte.
    TypeTree tree;
    tree.InternString(tree.Nodes()[0].m_Type, "Holder");
    tree.InternString(tree.Nodes()[0].m_Name, "Base");
    const int child = tree.AddChild(0);
    tree.InternString(tree.Nodes()[child].m_Type, "bool");
    tree.InternString(tree.Nodes()[child].m_Name, "v");
    tree.Nodes()[child].m_ByteSize = 1;
    const std::vector<uint8_t> bytes = {2};
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + 1);
    MemoryCacheReader cache(data);
    SafeBinaryRead read;
    read.InitSafeRead(cache, 0, 1, tree.Root());
    read.BeginTransfer("Base", "Holder", nullptr, AcceptAnyType);
    ConversionFunction converter = nullptr;
    ASSERT_EQ(SafeBinaryRead::kNeedConversion, read.BeginTransfer("v", "UInt8", &converter, 0));
    ASSERT_NE(nullptr, converter); // "bool" to "UInt8"
    uint8_t asByte = 0;
    // A converter reads at the reader's current position, so it has to run while the member is
    // still open.
    converter(&asByte, read);
    EXPECT_EQ(2, asByte);
    read.EndTransfer();
    // The same member can be opened again after EndTransfer, and this time the type matches.
    ASSERT_EQ(SafeBinaryRead::kFastPathMatchesType, read.BeginTransfer("v", "bool", &converter, 0));
    bool converted = false;
    FindConverter("bool", "bool")(&converted, read);
    uint8_t convertedByte = 0;
    // The byte is copied out because comparing bools could hide a stored 2: code is free to assume
    // that a bool holds only 0 or 1.
    memcpy(&convertedByte, &converted, 1);
    EXPECT_EQ(1, convertedByte);
    bool direct = false;
    // Reads the same stored byte once more through the direct path, which has to normalise it just
    // as the converter does.
    read.TransferBasicData(direct);
    memcpy(&convertedByte, &direct, 1);
    EXPECT_EQ(1, convertedByte);
    read.EndTransfer();
    read.EndTransfer();
}

// Covers how older names are found through the class hierarchy, and who owns the registered
// strings.
TEST_F(SafeBinaryReadTest, OlderNamesRegisterForDerivedClassesByName)
{
    // Registered on the base class but looked up under Transform, which derives from Component.
    // GameObject does not, so its lookup stays null, as does a lookup without any registry.
    RegisterAllowNameConversionInDerivedTypes("Component", "m_OldThing", "m_NewThing");
    const TransferNameConversions::OldNames* names =
        GetAllowNameConversions(TransferNameConversions::Get(), "Transform", "m_NewThing");
    ASSERT_NE(nullptr, names);
    EXPECT_EQ(1u, names->count("m_OldThing"));
    EXPECT_EQ(nullptr, GetAllowNameConversions(TransferNameConversions::Get(), "GameObject", "m_NewThing"));
    EXPECT_EQ(nullptr, GetAllowNameConversions(nullptr, "Transform", "m_NewThing"));

    TransferNameConversions owning(true);
    std::string older = "before";
    owning.Add("T", older.c_str(), "after");
    // Overwrites the buffer that was passed to Add. The registry was created with true and keeps
    // its own copy, so "before" must still be found.
    older = "changed";
    ASSERT_NE(nullptr, owning.Find("T", "after"));
    EXPECT_EQ(1u, owning.Find("T", "after")->count("before"));
}

// A negative size is treated as unknown, so the member's extent comes from its children. It has
// none and takes no bytes, which puts "v" at offset 0, where 34 12 reads as 0x1234. Adding -2
// would have put it ahead of the data.
TEST_F(SafeBinaryReadTest, NegativeStoredSizesCountAsVariable)
{
    // A crafted tree whose first member claims -2 bytes: the next member must not land before the object.
    TypeTree tree;
    tree.InternString(tree.Nodes()[0].m_Type, "Holder");
    tree.InternString(tree.Nodes()[0].m_Name, "Base");
    const int skipped = tree.AddChild(0);
    tree.InternString(tree.Nodes()[skipped].m_Type, "int");
    tree.InternString(tree.Nodes()[skipped].m_Name, "m_Skip");
    tree.Nodes()[skipped].m_ByteSize = -2;
    const int read = tree.AddChild(0);
    tree.InternString(tree.Nodes()[read].m_Type, "UInt16");
    tree.InternString(tree.Nodes()[read].m_Name, "v");
    tree.Nodes()[read].m_ByteSize = 2;
    Holder<uint16_t> holder{7};
    ReadTolerant(holder, "Holder", {0x34, 0x12}, tree);
    EXPECT_EQ(0x1234, holder.v);
}

// A tree read from a blob can end up without even a root, unlike a default-constructed one. Its
// Root() must still be usable for comparing and for starting a read.
TEST_F(SafeBinaryReadTest, AStoredTreeWithoutNodesReadsNothing)
{
    TypeTree empty;
    const std::vector<uint8_t> blob(8, 0);
    const uint8_t* cursor = blob.data();
    ASSERT_TRUE(ReadTypeTreeBlob(empty, cursor, blob.data() + blob.size(), 19, false));
    EXPECT_TRUE(TypeTreesEqual(empty.Root(), TypeTree().Root()) == false);
    EXPECT_TRUE(TypeTreesEqual(empty.Root(), empty.Root()));

    dynamic_array<uint8_t> data(4, kMemTempAlloc);
    MemoryCacheReader cache(data);
    SafeBinaryRead read;
    read.InitSafeRead(cache, 0, data.size(), empty.Root());
    // Even AcceptAnyType finds nothing, as there is no node to accept. The lookup opened nothing,
    // so no EndTransfer follows.
    EXPECT_EQ(SafeBinaryRead::kNotFound, read.BeginTransfer("Base", "Holder", nullptr, AcceptAnyType));
}

namespace
{
// Another stored layout of the same class: other order, and a field the class no longer has.
struct PlanOtherOldLayout
{
    int32_t m_Count = 0;
    // Has no counterpart in NewLayout. Its length varies from object to object, so the members
    // behind it move and their offsets cannot be carried over from one object to the next.
    core::string m_Dropped;
    core::string m_Title;
    int32_t m_Speed = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Dropped, "m_Dropped");
        transfer.Transfer(m_Title, "m_Title");
        transfer.Transfer(m_Speed, "m_Speed");
    }
};

// Several objects of one layout packed into one buffer. starts holds where each begins, and an
// object's size is the distance to the next start, or to the end of the buffer for the last.
struct PlanStoredObjects
{
    TypeTree tree;
    std::vector<uint8_t> bytes;
    std::vector<size_t> starts;
    template <class T> void Add(T& value)
    {
        // Noted before appending, so it is the offset of the object about to be written.
        starts.push_back(bytes.size());
        const std::vector<uint8_t> written = WriteFast(value);
        bytes.insert(bytes.end(), written.begin(), written.end());
        // Objects start 4-aligned in files, which the stored alignment relies on.
        bytes.resize((bytes.size() + 3) & ~(size_t)3);
    }
};

void ExpectSamePlanResult(const NewLayout& a, const NewLayout& b)
{
    EXPECT_STREQ(a.m_Title.c_str(), b.m_Title.c_str());
    EXPECT_EQ(a.m_Velocity, b.m_Velocity);
    EXPECT_EQ(a.m_Count, b.m_Count);
    EXPECT_EQ(a.m_Added, b.m_Added);
}
} // namespace

// Objects of two stored layouts of one class, read in turns through one kept reader per layout with a plan
// per layout, give what a fresh reader without a plan gives, object by object.
TEST_F(SafeBinaryReadTest, MatchPlansGiveTheValuesOfThePlainSearchForEachStoredLayout)
{
    // Registered here as well, so this test does not rely on another one having run first.
    RegisterAllowNameConversion("SerializeTestThing", "m_Speed", "m_Velocity");
    PlanStoredObjects first, second;
    for (int i = 0; i < 4; ++i)
    {
        OldLayout old;
        old.m_Speed = 10 + i;
        // String lengths change with i (0, 7, 14 and 21 here), so a plan that remembered offsets
        // from an earlier object would give wrong values.
        old.m_Title = std::string(i * 7, 'a').c_str();
        old.m_Count = -i;
        first.Add(old);
        PlanOtherOldLayout other;
        other.m_Count = 100 + i;
        other.m_Dropped = std::string(3 + i * 5, 'd').c_str();
        other.m_Title = std::string(i + 1, 't').c_str();
        other.m_Speed = 20 + i;
        second.Add(other);
        // One tree per layout is enough, since strings of other lengths do not change the
        // description of the type.
        if (i == 0)
        {
            first.tree = BuildTree(old, "SerializeTestThing");
            second.tree = BuildTree(other, "SerializeTestThing");
        }
    }

    // A plan belongs to one stored layout and has room for each node of its tree. Using one plan
    // for both layouts would mix up matches from different trees.
    SafeBinaryReadMatchPlan firstPlan(first.tree.GetNodeCount()), secondPlan(second.tree.GetNodeCount());
    SafeBinaryRead firstReader, secondReader;
    for (size_t i = 0; i < first.starts.size(); ++i)
        for (PlanStoredObjects* stored : {&first, &second})
        {
            dynamic_array<uint8_t> data;
            data.assign(stored->bytes.data(), stored->bytes.data() + stored->bytes.size());
            MemoryCacheReader cache(data);
            const size_t start = stored->starts[i];
            const size_t size = (i + 1 < stored->starts.size() ? stored->starts[i + 1] : stored->bytes.size()) - start;

            NewLayout plain;
            ReadTolerant(plain, "SerializeTestThing", stored->bytes, stored->tree, 0, start, size);
            NewLayout planned;
            SafeBinaryRead& read = stored == &first ? firstReader : secondReader;
            // Each round points the kept reader at a new cache, since the previous one ended with
            // its loop pass. Only the matches in the plan carry over.
            read.InitSafeRead(cache, start, size, stored->tree.Root(), stored == &first ? &firstPlan : &secondPlan);
            ASSERT_NE(SafeBinaryRead::kNotFound, read.BeginTransfer("Base", "SerializeTestThing", nullptr, AcceptAnyType));
            planned.Transfer(read);
            read.EndTransfer();
            SCOPED_TRACE(i);
            ExpectSamePlanResult(plain, planned);
        }
    // The values themselves: renamed, converted and missing fields of both layouts.
    NewLayout last;
    // Equal results could both be wrong, so the last object is also checked against known values:
    // for i = 3 the speed is 20 + 3, the count 100 + 3 and the title four letters long.
    ReadTolerant(last, "SerializeTestThing", second.bytes, second.tree, 0, second.starts[3],
                 second.bytes.size() - second.starts[3]);
    EXPECT_EQ(23, last.m_Velocity);
    EXPECT_EQ(103.0f, last.m_Count);
    EXPECT_STREQ("tttt", last.m_Title.c_str());
    EXPECT_EQ(42, last.m_Added);
}

namespace
{
// A nested member whose stored layout has a field more than the running one: it is read member by member
// while its neighbours, stored as the code describes them, are read whole.
struct PlanInnerStored
{
    int32_t m_Kept = 0;
    // Lies between m_Kept and m_After in the stored data. The running struct does not ask for it,
    // so the reader has to step over its varying length to reach m_After.
    core::string m_Gone;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Kept, "m_Kept");
        transfer.Transfer(m_Gone, "m_Gone");
    }
    // Reports the same name as the running struct, so the two match by type name although their
    // members differ.
    static const char* GetTypeString() { return "PlanInner"; }
};
struct PlanInnerRunning
{
    int32_t m_Kept = -1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Kept, "m_Kept"); }
    static const char* GetTypeString() { return "PlanInner"; }
};
// Adds only the type name that a nested member needs. Transfer is inherited, so the stored layout
// stays that of Mixed.
struct PlanMixed : Mixed
{
    static const char* GetTypeString() { return "Mixed"; }
};
// The inner type is a parameter so that one outer layout can be written with the stored struct and
// read with the running one.
template <class Inner> struct PlanOuter
{
    PlanMixed m_Mixed;
    Inner m_Inner;
    std::vector<core::string> m_After;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mixed, "m_Mixed");
        transfer.Transfer(m_Inner, "m_Inner");
        transfer.Transfer(m_After, "m_After");
    }
    static const char* GetTypeString() { return "PlanOuter"; }
};
} // namespace

// Compound members stored as the running code describes them are read whole under a plan; the values are
// those of the plain search, object after object, in any order the code asks for them, and a count that
// cannot fit inside such a member still fails the read.
TEST_F(SafeBinaryReadTest, MembersStoredAsTheCodeDescribesThemReadAlikeWithAndWithoutAPlan)
{
    PlanStoredObjects stored;
    for (int i = 0; i < 5; ++i)
    {
        PlanOuter<PlanInnerStored> outer;
        outer.m_Mixed.m_Name = std::string(i * 3, 'n').c_str();
        outer.m_Mixed.m_A = i;
        outer.m_Mixed.m_B = -i;
        for (int k = 0; k < i; ++k)
            outer.m_Mixed.m_Points.push_back({(float)k, (float)i, 0.5f});
        // Gives 4, 3, 2, 1 and 4 tags for the five objects. The number is never 0, so the later
        // call to back() always has an element.
        outer.m_Mixed.m_Tags.assign((size_t)(4 - i % 4), core::string(std::string(i + 1, 't').c_str()));
        outer.m_Inner.m_Kept = 100 + i;
        outer.m_Inner.m_Gone = std::string(i + 2, 'g').c_str();
        outer.m_After = {core::string(std::string(5 - i, 'a').c_str())};
        stored.Add(outer);
        if (i == 0)
            stored.tree = BuildTree(outer, "PlanOuter");
    }
    dynamic_array<uint8_t> data;
    data.assign(stored.bytes.data(), stored.bytes.data() + stored.bytes.size());
    MemoryCacheReader cache(data);
    // readerPlan is sized from the outer tree, which contains the nodes of Mixed and more, so it
    // has room for the smaller tree used with it.
    SafeBinaryReadMatchPlan plan(stored.tree.GetNodeCount()), readerPlan(stored.tree.GetNodeCount());
    SafeBinaryRead read, readerRead;
    for (size_t i = 0; i < stored.starts.size(); ++i)
    {
        SCOPED_TRACE(i);
        const size_t start = stored.starts[i];
        const size_t size = (i + 1 < stored.starts.size() ? stored.starts[i + 1] : stored.bytes.size()) - start;

        PlanOuter<PlanInnerRunning> plain, planned;
        ReadTolerant(plain, "PlanOuter", stored.bytes, stored.tree, 0, start, size);
        read.InitSafeRead(cache, start, size, stored.tree.Root(), &plan);
        ASSERT_NE(SafeBinaryRead::kNotFound, read.BeginTransfer("Base", "PlanOuter", nullptr, AcceptAnyType));
        planned.Transfer(read);
        read.EndTransfer();
        // A whole-member read has to stay inside the object, even where the comparison of values
        // would not show that it went too far.
        EXPECT_FALSE(read.GetCachedReader().HasReadOutOfBounds());
        EXPECT_EQ(100 + (int)i, planned.m_Inner.m_Kept);
        for (const PlanOuter<PlanInnerRunning>* outer : {&plain, &planned})
        {
            EXPECT_STREQ(std::string(i * 3, 'n').c_str(), outer->m_Mixed.m_Name.c_str());
            EXPECT_EQ((int)i, outer->m_Mixed.m_A);
            EXPECT_EQ(-(int)i, outer->m_Mixed.m_B);
            ASSERT_EQ(i, outer->m_Mixed.m_Points.size());
            // The first object has no points, so there is no last element to look at.
            if (i > 0)
            {
                EXPECT_EQ((float)i, outer->m_Mixed.m_Points[i - 1].y);
            }
            ASSERT_EQ((size_t)(4 - i % 4), outer->m_Mixed.m_Tags.size());
            EXPECT_STREQ(std::string(i + 1, 't').c_str(), outer->m_Mixed.m_Tags.back().c_str());
            EXPECT_EQ(100 + (int)i, outer->m_Inner.m_Kept);
            ASSERT_EQ(1u, outer->m_After.size());
            EXPECT_STREQ(std::string(5 - i, 'a').c_str(), outer->m_After[0].c_str());
        }

        // The same stored layout read in another member order and with another type for one member.
        const std::vector<uint8_t> mixedBytes(stored.bytes.begin() + start, stored.bytes.begin() + start + size);
        MixedReader plainReader, plannedReader;
        const TypeTree mixedTree = BuildTree(plain.m_Mixed, "Mixed");
        ReadTolerant(plainReader, "Mixed", mixedBytes, mixedTree);
        dynamic_array<uint8_t> mixedData;
        mixedData.assign(mixedBytes.data(), mixedBytes.data() + mixedBytes.size());
        MemoryCacheReader mixedCache(mixedData);
        readerRead.InitSafeRead(mixedCache, 0, mixedBytes.size(), mixedTree.Root(), &readerPlan);
        ASSERT_NE(SafeBinaryRead::kNotFound, readerRead.BeginTransfer("Base", "Mixed", nullptr, AcceptAnyType));
        plannedReader.Transfer(readerRead);
        readerRead.EndTransfer();
        EXPECT_STREQ(plainReader.m_Name.c_str(), plannedReader.m_Name.c_str());
        EXPECT_EQ(plainReader.m_A, plannedReader.m_A);
        EXPECT_EQ(plainReader.m_Tags.size(), plannedReader.m_Tags.size());
        EXPECT_EQ(plainReader.m_Points.size(), plannedReader.m_Points.size());
        EXPECT_EQ(plainReader.m_AAsVector.x, plannedReader.m_AAsVector.x);
    }

    // A tag count inside the whole-read member m_Mixed claims more than the object holds.
    const size_t last = stored.starts.back();
    std::vector<uint8_t> corrupt = stored.bytes;
    // Name: length, 12 bytes; m_A, m_B; points: count and 4 x 12 bytes; then the tag count.
    const size_t tagCount = last + 4 + 12 + 8 + 4 + 48;
    int32_t tags = 0;
    memcpy(&tags, corrupt.data() + tagCount, 4);
    // Confirms that the computed offset really is the tag count before it is overwritten. A change
    // to the layout would stop the test here instead of damaging some other field.
    ASSERT_EQ(4, tags);
    const int32_t huge = 0x7FFFFFF0;
    memcpy(corrupt.data() + tagCount, &huge, 4);
    dynamic_array<uint8_t> corruptData;
    corruptData.assign(corrupt.data(), corrupt.data() + corrupt.size());
    MemoryCacheReader corruptCache(corruptData);
    LogCapture log;
    PlanOuter<PlanInnerRunning> failed;
    // Uses the reader and plan that have already handled five good objects, so the damaged count
    // meets a filled plan.
    read.InitSafeRead(corruptCache, last, corrupt.size() - last, stored.tree.Root(), &plan);
    ASSERT_NE(SafeBinaryRead::kNotFound, read.BeginTransfer("Base", "PlanOuter", nullptr, AcceptAnyType));
    failed.Transfer(read);
    read.EndTransfer();
    EXPECT_TRUE(read.GetCachedReader().HasReadOutOfBounds());
    EXPECT_TRUE(failed.m_Mixed.m_Tags.empty());
    EXPECT_GE(log.Count("[Position out of bounds!]"), 1);
}
