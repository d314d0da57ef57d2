/*
 * One list of rows drives everything about the built-in labels. It is expanded here into the enum
 * of identifiers and into a typed constant per row, and once more in the source file into the
 * table of names, so a label is added or renamed in one place. The enum comes first because the
 * struct's default constructor uses it, and the constants come last because they need the complete
 * struct. Code passes MemLabelId values around and uses the number inside as an index into tables
 * per label.
 */
#pragma once
// Memory labels: every allocation names one, and the label chooses the allocator. Identifiers 0 to 155 are
// built in (0 to 8 are temporaries, see the memory manager); 156 to 667 are run-time slots.

#include <cstdint>

// Signed, so a negative identifier can be represented and a range test has to cover both ends.
// GetMemLabelName compares with 0 and with the count; GetFastPathHeap casts to uint32_t instead,
// where -1 turns into 4294967295 and fails the single upper test.
typedef int32_t MemLabelIdentifier;

// (name, identifier) of every built-in label. Reserved rows keep their identifiers free.
#define ZORVA_BUILTIN_MEM_LABELS(X)                                                                                    \
    X(TempLabels, 0)                                                                                                   \
    X(TempAlloc, 1)                                                                                                    \
    X(TempOverflow, 2)                                                                                                 \
    X(TempJobAlloc, 3)                                                                                                 \
    X(TempJob1Frame, 4)                                                                                                \
    X(TempJob2Frame, 5)                                                                                                \
    X(TempJob4Frame, 6)                                                                                                \
    X(TempBackgroundJobAlloc, 7)                                                                                       \
    X(TempJobAsync, 8)                                                                                                 \
    X(RegularLabels, 9)                                                                                                \
    X(Default, 10)                                                                                                     \
    X(Permanent, 11)                                                                                                   \
    X(Log, 12)                                                                                                         \
    X(NewDelete, 13)                                                                                                   \
    X(MallocFree, 14)                                                                                                  \
    X(Thread, 15)                                                                                                      \
    X(PVS, 16)                                                                                                         \
    X(Manager, 17)                                                                                                     \
    X(DynamicGeometry, 18)                                                                                             \
    X(VertexData, 19)                                                                                                  \
    X(ImmediateGeometry, 20)                                                                                           \
    X(Geometry, 21)                                                                                                    \
    X(BatchedGeometry, 22)                                                                                             \
    X(Particles, 23)                                                                                                   \
    X(VFX, 24)                                                                                                         \
    X(Texture, 25)                                                                                                     \
    X(Shader, 26)                                                                                                      \
    X(Material, 27)                                                                                                    \
    X(TextureCache, 28)                                                                                                \
    X(GfxDevice, 29)                                                                                                   \
    X(GfxThread, 30)                                                                                                   \
    X(Animation, 31)                                                                                                   \
    X(Audio, 32)                                                                                                       \
    X(AudioData, 33)                                                                                                   \
    X(AudioProcessing, 34)                                                                                             \
    X(AudioTemp, 35)                                                                                                   \
    X(FMODOther, 36)                                                                                                   \
    X(FMODStreamFile, 37)                                                                                              \
    X(FMODStreamDecode, 38)                                                                                            \
    X(FMODSample, 39)                                                                                                  \
    X(Font, 40)                                                                                                        \
    X(Physics, 41)                                                                                                     \
    X(Physics2D, 42)                                                                                                   \
    X(Serialization, 43)                                                                                               \
    X(Input, 44)                                                                                                       \
    X(IO, 45)                                                                                                          \
    X(IO2, 46)                                                                                                         \
    X(ThreadStack, 47)                                                                                                 \
    X(JobScheduler, 48)                                                                                                \
    X(TextAsset, 49)                                                                                                   \
    X(GarbageCollector, 50)                                                                                            \
    X(GLib, 51)                                                                                                        \
    X(GLibImage, 52)                                                                                                   \
    X(Mono, 53)                                                                                                        \
    X(MonoCode, 54)                                                                                                    \
    X(ScriptingNativeRuntime, 55)                                                                                      \
    X(BaseObject, 56)                                                                                                  \
    X(Resource, 57)                                                                                                    \
    X(Renderer, 58)                                                                                                    \
    X(Transform, 59)                                                                                                   \
    X(File, 60)                                                                                                        \
    X(Network, 61)                                                                                                     \
    X(WebCam, 62)                                                                                                      \
    X(Profiler, 63)                                                                                                    \
    X(MemoryProfiler, 64)                                                                                              \
    X(MemoryProfilerString, 65)                                                                                        \
    X(Culling, 66)                                                                                                     \
    X(Skinning, 67)                                                                                                    \
    X(Terrain, 68)                                                                                                     \
    X(TerrainPhysics, 69)                                                                                              \
    X(Wind, 70)                                                                                                        \
    X(Shadow, 71)                                                                                                      \
    X(STL, 72)                                                                                                         \
    X(String, 73)                                                                                                      \
    X(StaticString, 74)                                                                                                \
    X(DynamicArray, 75)                                                                                                \
    X(HashMap, 76)                                                                                                     \
    X(Pair, 77)                                                                                                        \
    X(UTF16String, 78)                                                                                                 \
    X(Utility, 79)                                                                                                     \
    X(Curl, 80)                                                                                                        \
    X(PoolAlloc, 81)                                                                                                   \
    X(AI, 82)                                                                                                          \
    X(TypeTree, 83)                                                                                                    \
    X(ScriptManager, 84)                                                                                               \
    X(Sprites, 85)                                                                                                     \
    X(SpriteAtlas, 86)                                                                                                 \
    X(GI, 87)                                                                                                          \
    X(Znet, 88)                                                                                                        \
    X(ClusterRenderer, 89)                                                                                             \
    X(ClusterInput, 90)                                                                                                \
    X(Director, 91)                                                                                                    \
    X(GPUMemory, 92)                                                                                                   \
    X(CloudService, 93)                                                                                                \
    X(WebRequest, 94)                                                                                                  \
    X(VR, 95)                                                                                                          \
    X(AR, 96)                                                                                                          \
    X(SceneManager, 97)                                                                                                \
    X(Video, 98)                                                                                                       \
    X(LazyScriptCache, 99)                                                                                             \
    X(Tilemap, 100)                                                                                                    \
    X(Speech, 101)                                                                                                     \
    X(SceneLoad, 102)                                                                                                  \
    X(ManagedAttributeManager, 103)                                                                                    \
    X(TextureStreaming, 104)                                                                                           \
    X(iOSReplayKit, 105)                                                                                               \
    X(NativeArray, 106)                                                                                                \
    X(ScreenCapture, 107)                                                                                              \
    X(Camera, 108)                                                                                                     \
    X(Secure, 109)                                                                                                     \
    X(Yoga, 110)                                                                                                       \
    X(Image, 111)                                                                                                      \
    X(CrashReporter, 112)                                                                                              \
    X(SerializationCache, 113)                                                                                         \
    X(APIUpdating, 114)                                                                                                \
    X(Test, 115)                                                                                                       \
    X(EditorGui, 116)                                                                                                  \
    X(EditorUtility, 117)                                                                                              \
    X(VersionControl, 118)                                                                                             \
    X(UndoBuffer, 119)                                                                                                 \
    X(Undo, 120)                                                                                                       \
    X(AssetDatabase, 121)                                                                                              \
    X(AssetUsage, 122)                                                                                                 \
    X(StreamingManager, 123)                                                                                           \
    X(PreviewImage, 124)                                                                                               \
    X(AssetImporter, 125)                                                                                              \
    X(RestService, 126)                                                                                                \
    X(FBXImporter, 127)                                                                                                \
    X(EditorGi, 128)                                                                                                   \
    X(ProgressiveLightmapper, 129)                                                                                     \
    X(Yaml, 130)                                                                                                       \
    X(Reserved131, 131)                                                                                                \
    X(Reserved132, 132)                                                                                                \
    X(WebViewCallback, 133)                                                                                            \
    X(Reserved134, 134)                                                                                                \
    X(Reserved135, 135)                                                                                                \
    X(DrivenProperties, 136)                                                                                           \
    X(Reserved137, 137)                                                                                                \
    X(WebSocketClient, 138)                                                                                            \
    X(LocalIPC, 139)                                                                                                   \
    X(ProfilerEditor, 140)                                                                                             \
    X(Bootstrap, 141)                                                                                                  \
    X(PS4ShaderUcode, 142)                                                                                             \
    X(TLS, 143)                                                                                                        \
    X(XboxOneGpuOnionMemory, 144)                                                                                      \
    X(XboxOneGpuGarlicMemory, 145)                                                                                     \
    X(InvalidAlloc, 146)                                                                                               \
    X(SketchUp, 147)                                                                                                   \
    X(SpatialMapping, 148)                                                                                             \
    X(GestureRecognition, 149)                                                                                         \
    X(HolographicPersistence, 150)                                                                                     \
    X(HolographicSharing, 151)                                                                                         \
    X(HolographicAnchors, 152)                                                                                         \
    X(Reserved153, 153)                                                                                                \
    X(AssetReference, 154)                                                                                             \
    X(CachingManager, 155)

// Unscoped with a fixed underlying type: the names can be used directly as array sizes and
// compared with an identifier without a cast, and their values have the same width as
// MemLabelId::identifier. The built-in rows come first and the limits derived from them follow.
enum : MemLabelIdentifier
{
// Pastes the row's name between kMem and Id, so X(Texture, 25) becomes kMemTextureId = 25. The
// suffix keeps the plain number apart from the MemLabelId constant of the same row, which is
// kMemTexture. The comma belongs to the macro, which is why the limits can follow the list without
// a separator.
#define ZORVA_MEM_LABEL_ID(name, id) kMem##name##Id = id,
    // The values are written out in the rows, so moving a row does not change its identifier here,
    // but it does shift the table of names, which goes by position. Two rows with the same name
    // fail to compile; two rows with the same number are accepted by the enum, so unique numbers
    // have to be kept by hand. A new built-in row at 156 means raising kMemLabelBuiltinCount and
    // kMemLabelFirstRuntime together.
    ZORVA_BUILTIN_MEM_LABELS(ZORVA_MEM_LABEL_ID)
#undef ZORVA_MEM_LABEL_ID
        kMemLabelBuiltinCount = 156,
    // Must equal kMemLabelBuiltinCount, so that the two ranges meet without a gap or an overlap:
    // 155 is the last built-in identifier and 156 the first run-time one. GetMemLabelName relies
    // on the same border, giving a stored name for 155 and "Custom" for 156.
    kMemLabelFirstRuntime = 156,
    // Number of run-time identifiers, not the last of them. With 156 as the first, the last one is
    // 156 + 512 - 1 = 667.
    kMemLabelRuntimeSlotCount = 512,
    // One past the highest identifier, 156 + 512 = 668, so an array with this many elements can be
    // indexed by built-in and run-time labels alike. It follows the two values above when they
    // change; built-in tables use kMemLabelBuiltinCount instead.
    kMemLabelCount = kMemLabelFirstRuntime + kMemLabelRuntimeSlotCount,
    // The last temporary identifier itself, not a count, unlike the limits above. Comparisons with
    // it use <=, and a table covering the temporaries needs one element more: the job-temporary
    // table is declared with kMemLastTemporaryId + 1 = 9 elements. The temporaries must stay
    // together at the start of the list, because code tells them apart by this one bound.
    kMemLastTemporaryId = 8,
};

// Wraps the identifier in a type of its own, so that a size or an alignment passed where a label
// belongs does not compile. It holds nothing but the number, which makes it as cheap to pass by
// value as an int32_t. The allocator is not part of the label: binding a label to another
// allocator leaves existing MemLabelId values unchanged.
struct MemLabelId
{
    // Public and used directly as a table index. Nothing here checks its range, so code that
    // indexes with it has to test it first, as GetMemLabelName and GetFastPathHeap do.
    MemLabelIdentifier identifier;

    // A label nobody chose means Default, identifier 10, and not 0. This matters because 0 to 8
    // are temporaries: memory kept for long must not end up there by omission. MemLabelId{} gives
    // 10 as well, since it runs this constructor; zeroing the bytes of a label would instead give
    // 0, a temporary one.
    constexpr MemLabelId() : identifier(kMemDefaultId) {}
    // Explicit, so a bare number does not turn into a label on its own: MemLabelId label = 25 does
    // not compile, while MemLabelId(25) does. This is also the way to form a label for a run-time
    // slot, such as MemLabelId(156). The value is stored as given, so -1 or 700 is accepted and
    // has to be caught where the label is used.
    constexpr explicit MemLabelId(MemLabelIdentifier id) : identifier(id) {}
    // Compares the numbers alone, so MemLabelId(25) equals kMemTexture. Sharing an allocator does
    // not make labels equal: kMemTempJob4Frame (6) and kMemTempJobAlloc (3) are bound to the same
    // four-frame allocator by the default set-up and still differ.
    constexpr bool operator==(MemLabelId other) const { return identifier == other.identifier; }
    // Written out as the exact opposite of ==. If a field is ever added to the comparison, both
    // operators have to change together.
    constexpr bool operator!=(MemLabelId other) const { return identifier != other.identifier; }
    // Decided by the number alone, not by the allocator bound to the label. Both ends count: 0 and
    // 8 are temporary, 9 is not. Negative identifiers and run-time labels give false, so a new
    // temporary label has to take its place within 0 to 8, or this bound has to move along with
    // the rows after it.
    constexpr bool IsTemporary() const { return identifier >= 0 && identifier <= kMemLastTemporaryId; }
};

// X(Texture, 25) becomes a constant kMemTexture holding identifier 25. The braces initialise
// directly, which the explicit constructor requires; the form with = 25 would be rejected. Being
// inline, the constant is a single object shared by the source files that include this header, so
// it can be defined here without a separate definition elsewhere. The semicolon is part of the
// macro because the rows of the list carry no separators.
#define ZORVA_MEM_LABEL_CONSTANT(name, id) inline constexpr MemLabelId kMem##name{id};
// Placed after the struct because a constexpr object needs the complete type and its constexpr
// constructor. The values are fixed at compile time, so a constructor of a static object in
// another source file can use kMemDefault without depending on the order in which files are
// initialised. Reserved rows get a constant as well, such as kMemReserved131, since the list makes
// no difference between them and the other rows.
ZORVA_BUILTIN_MEM_LABELS(ZORVA_MEM_LABEL_CONSTANT)
#undef ZORVA_MEM_LABEL_CONSTANT

// The label's name as the memory reports print it: the built-in name, or "Custom" for a run-time label.
const char* GetMemLabelName(MemLabelId label);
