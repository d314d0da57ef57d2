// Stored colour blocks: data written before the selected colour had a field of its own carries only the
// highlighted colour, and both colours are read from it; data that has the selected colour keeps it.

#include "packages/ui/Tests/SelectableSupport.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

#include <cstring>
#include <vector>

namespace
{
using ZorvaEngine::Color;
using ZorvaEngine::UI::Button;

// Writes a Button's script fields to bytes, describes their layout in a type tree, and reads the
// bytes into a second Button through a reader that matches fields by name against that tree.
// Renaming one node in the tree is enough to make the field look absent, while the bytes stay as
// they are. The assembly list and the transfer traits must be set up before the first transfer and
// the traits destroyed after the last.
ScriptingObjectPtr AsScript(Tarvik::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

// Runs the same transfer as Write() with a builder in place of a writer, so the nodes come out in
// the order of the written bytes. The flags and the class must be the same in both. SafeRead()
// opens the root by the name "Base" again.
void Describe(Tarvik::Object* object, TypeTree& tree)
{
    TypeTreeBuilder builder(tree, kNoTransferInstructionFlags);
    ScriptingClassPtr klass = ScriptingObjectGetClass(AsScript(object));
    builder.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, kNoTransferFlags);
    TransferScriptingObject(builder, AsScript(object), klass);
    builder.EndTransfer();
}

std::vector<uint8_t> Write(Tarvik::Object* object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write(kNoTransferInstructionFlags);
    write.GetCachedWriter().InitWrite(cache);
    TransferScriptingObject(write, AsScript(object), ScriptingObjectGetClass(AsScript(object)));
    // Flushes what the writer still holds in its cache; without it the copy below could be
    // incomplete.
    write.GetCachedWriter().FinishWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool SafeRead(Tarvik::Object* object, const TypeTree& tree, const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    SafeBinaryRead read(kNoTransferInstructionFlags);
    read.InitSafeRead(cache, 0, data.size(), tree.Root());
    ScriptingClassPtr klass = ScriptingObjectGetClass(AsScript(object));
    // If the root does not match, the object keeps its own values.
    if (read.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
    {
        TransferScriptingObject(read, AsScript(object), klass);
        read.EndTransfer();
    }
    // Tells how the reader closed, not whether the root matched; the colour checks in the test
    // cover that.
    return read.GetCachedReader().End() != SIZE_MAX;
}

// Renames the colour block's field in the description, as if the data came from before it existed.
bool RenameField(TypeTree& tree, const char* from, const char* to)
{
    // Changes the first node of that name and stops; false means that there was none, which the
    // test asserts against.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (std::strcmp(tree.Root().AtIndex(i).Name(), from) == 0)
        {
            tree.InternString(tree.Nodes()[i].m_Name, to);
            return true;
        }
    return false;
}

// Script fields are stored only for classes of the build's assemblies: the package's is added to the list, and
// the tables of the transfer passes are made as the script manager makes them.
void ListThePackagesAssembly()
{
    CreateTransferFunctionScriptingTraits();
    MonoManager* manager = GetMonoManager();
    dynamic_array<core::string> names(kMemTempAlloc);
    // Copies each name into a new string, because the list being read is the one that
    // SetAssemblyList() replaces.
    for (const core::string& name : manager->GetAssemblyNames())
        names.push_back(core::string(name.c_str()));
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.assign(manager->GetAssemblyTypes().begin(), manager->GetAssemblyTypes().end());
    names.push_back(ZorvaEngine::UI::kUIImage);
    // The types run parallel to the names, so each added name needs its entry here.
    types.push_back(0);
    manager->SetAssemblyList(names, types);
    manager->OpenAssemblies();
}

TEST_F(SelectableTest, DataWithOnlyTheHighlightedColourFillsTheSelectedColourToo)
{
    ListThePackagesAssembly();
    const Color highlighted(0.1f, 0.2f, 0.3f, 1.0f);
    const Color selected(0.9f, 0.8f, 0.7f, 1.0f);
    Button* written = NewControl<Button>("written", CanvasObject());
    ZorvaEngine::UI::ColorBlock colors = written->get_colors();
    colors.m_HighlightedColor = highlighted;
    colors.m_SelectedColor = selected;
    // The block is a local copy, so the changes count only once they are set back.
    written->set_colors(colors);
    const std::vector<uint8_t> bytes = Write(written);

    struct Case
    {
        const char* name;
        bool withoutSelected;
        Color expectedSelected;
    };
    for (const Case& c : {Case{"old data", true, highlighted}, Case{"current data", false, selected}})
    {
        SCOPED_TRACE(c.name);
        TypeTree tree;
        // Built anew for each case, so the rename does not carry over to the current data.
        Describe(written, tree);
        if (c.withoutSelected)
        {
            ASSERT_TRUE(RenameField(tree, "m_SelectedColor", "m_RetiredColor"));
        }
        Button* read = NewControl<Button>("read", CanvasObject());
        ASSERT_TRUE(SafeRead(read, tree, bytes));
        EXPECT_EQ(highlighted, read->get_colors().m_HighlightedColor);
        // In the old data case the bytes still hold (0.9, 0.8, 0.7), but under a name that the
        // Button does not have, so the highlighted (0.1, 0.2, 0.3) is expected.
        EXPECT_EQ(c.expectedSelected, read->get_colors().m_SelectedColor);
    }
    DestroyTransferFunctionScriptingTraits();
}
} // namespace
