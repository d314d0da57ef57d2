// Event containers on disk: the line format of "e", the folder names and their order, what a second
// archive write rewrites, and deletion that never leaves the archive.

#include "Modules/ZorvaAnalytics/Dispatcher/EventContainer.h"
#include "Modules/ZorvaAnalytics/Dispatcher/Tests/DispatcherTestSupport.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Checks the on-disk form of a container from both sides: some tests archive one and read its
// files as text, others write the files by hand and load them. The fixture keeps one container for
// writing and a very small read buffer for loading. A container's folder gets its name from
// Archive, so tests read the name only after archiving. The last test fills a container with links
// to an outside folder and deletes it, to show that only the links go.
class EventContainerTest : public dispatchertest::PipelineTest
{
protected:
    // Returns the same object each time, so a reference from an earlier call sees the cleared
    // container. The archive folder is set after Clear so that it holds whatever Clear resets.
    EventContainer& Fresh()
    {
        m_Container.Clear();
        m_Container.archiveFolder = m_Archive;
        return m_Container;
    }
    // Writes only the "e" file, so loading must cope without the count, header, group and position
    // files. The target is cleared first, so nothing from an earlier load can pass for a result.
    bool LoadFrom(const std::string& name, const std::string& lines, EventContainer& into)
    {
        m_Folder.MakeFolder("ArchivedEvents/" + name);
        m_Folder.WriteFile("ArchivedEvents/" + name + "/e", lines);
        into.Clear();
        into.archiveFolder = m_Archive;
        return into.Load(core::string(name.c_str()), m_Buffer, sizeof(m_Buffer));
    }

    EventContainer m_Container;
    // Shorter than many of the test lines, so a line has to be put together from several reads.
    char m_Buffer[16];
};

TEST_F(EventContainerTest, EventLinesWriteFlagsBeforeTheText)
{
    EventContainer& container = Fresh();
    container.sessionHeader = "{\"s\":1}";
    container.headerDirty = 1;
    container.AddEvent("{\"a\":1}", 0);
    // Flags 6 become the prefix "(6)"; the event before it has flags 0 and gets no prefix.
    container.AddEvent("{\"b\":2}", 6);
    ASSERT_TRUE(container.Archive());
    const std::string folder = container.name.c_str();
    EXPECT_EQ("{\"a\":1}\n(6){\"b\":2}\n", m_Folder.ReadFile("ArchivedEvents/" + folder + "/e"));
    EXPECT_EQ("2", m_Folder.ReadFile("ArchivedEvents/" + folder + "/c"));
    EXPECT_EQ("{\"s\":1}", m_Folder.ReadFile("ArchivedEvents/" + folder + "/s"));
    // The group and position files are left out when there is no group key and nothing has been
    // dispatched; a missing file stands for these defaults.
    EXPECT_FALSE(m_Folder.Exists("ArchivedEvents/" + folder + "/g"));
    EXPECT_FALSE(m_Folder.Exists("ArchivedEvents/" + folder + "/p"));
    EXPECT_EQ(0, container.dirty);
}

TEST_F(EventContainerTest, LinesLoadAsFlagsAndText)
{
    // The 16-byte read buffer splits lines across chunks.
    const struct
    {
        // A prefix counts only at the start of the line, with digits and a closing bracket.
        // "(12){...}" gives flags 12 and the rest as text, while "(abc)", an unclosed "(7" or a
        // "(3)" at the end stay part of the text with flags 0.
        const char* line;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {"(5)", 5, ""},
        {"(abc){\"x\":1}", 0, "(abc){\"x\":1}"},
        {"{\"k\":\"v\"}(3)", 0, "{\"k\":\"v\"}(3)"},
        {"(12){\"a long event that spans chunks\":1}", 12, "{\"a long event that spans chunks\":1}"},
        {"(7", 0, "(7"},
        {"plain", 0, "plain"},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        EventContainer loaded;
        // The second line end makes an empty line, which must not become an event: the count below
        // stays at one.
        ASSERT_TRUE(LoadFrom(std::to_string(++index) + ".00000000", std::string(c.line) + "\n\n", loaded)) << c.line;
        ASSERT_EQ(1u, loaded.events.size()) << c.line;
        EXPECT_EQ(c.flags, loaded.flags[0]) << c.line;
        EXPECT_STREQ(c.text, loaded.events[0].c_str()) << c.line;
    }

    EventContainer loaded;
    ASSERT_TRUE(LoadFrom("100.0000000a", "{\"one\":1}\n(1){\"two\":2}\n{\"lost\":3}", loaded));
    ASSERT_EQ(2u, loaded.events.size()) << "a last line without a line end is not used";
    EXPECT_EQ(1u, loaded.flaggedCount);
    EXPECT_EQ(100u, loaded.id);
    // The second is the id divided by 100000, so an id as small as 100 gives 0.
    EXPECT_EQ(0u, loaded.creationSecond);
    EXPECT_FALSE(LoadFrom("101.0000000a", "", loaded)) << "neither events nor a header";
}

TEST_F(EventContainerTest, NamesCarryIdAndSessionKeyAndSortByCreation)
{
    std::vector<std::string> names;
    // The injected clock does not move between the rounds, so both containers are created in the
    // same second and only the counter in the id tells them apart.
    for (int i = 0; i < 2; ++i)
    {
        EventContainer& container = Fresh();
        container.sessionHeader = "{\"session\":7}";
        container.AddEvent("{}", 0);
        ASSERT_TRUE(container.Archive());
        names.push_back(container.name.c_str());
        // The id is the second times 100000 plus a running number. At second 1700000000 the ids
        // start at 170000000000000, which keeps them in order of creation.
        EXPECT_EQ(container.id / 100000u, dispatchertest::InjectedClock() / 1000u);
        // The key worked out from the header can be read back from the folder name, without
        // opening the container.
        EXPECT_EQ(EventContainer::SessionKeyOf(container.sessionHeader),
                  EventContainer::SessionKeyFromName(container.name));
    }
    ASSERT_NE(names[0], names[1]);
    EXPECT_EQ(names[0].substr(0, 5), names[1].substr(0, 5)) << "same second";
    EXPECT_EQ(1u, EventContainer::IdFromName(core::string(names[1].c_str())) -
                      EventContainer::IdFromName(core::string(names[0].c_str())));

    m_Folder.MakeFolder("ArchivedEvents/5");
    m_Folder.MakeFolder("ArchivedEvents/.hidden");
    m_Folder.MakeFolder("ArchivedEvents/5.ffffffff"); // a second folder with id 5
    m_Folder.WriteFile("ArchivedEvents/3.00000001", "a file, not a container");
    dynamic_array<core::string> listed = EventContainer::ListArchive(m_Archive);
    // Five folders and one file are there. The file is ignored and the two folders with id 5 count
    // once, which leaves four, sorted by id.
    ASSERT_EQ(4u, listed.size());
    EXPECT_STREQ(".hidden", listed[0].c_str()) << "id 0";
    // Checks the id only, as the test does not settle which of the two folders with id 5 is kept.
    EXPECT_EQ(5u, EventContainer::IdFromName(listed[1]));
    EXPECT_STREQ(names[0].c_str(), listed[2].c_str());
    EXPECT_STREQ(names[1].c_str(), listed[3].c_str());
    EXPECT_EQ(0u, EventContainer::SessionKeyFromName(core::string("5"))) << "no dot";
}

TEST_F(EventContainerTest, ArchivingAgainRewritesEventsAndTheHeaderOnlyWhenChanged)
{
    EventContainer& container = Fresh();
    container.sessionHeader = "{\"h\":1}";
    container.headerDirty = 1;
    container.AddEvent("{\"a\":1}", 0);
    ASSERT_TRUE(container.Archive());
    const std::string folder = "ArchivedEvents/" + std::string(container.name.c_str());
    // Puts different text behind the container's back: if the next Archive wrote the header again,
    // this text would be gone.
    m_Folder.WriteFile(folder + "/s", "{\"h\":0}"); // what a second write must leave alone

    container.AddEvent("{\"b\":2}", 2);
    ASSERT_TRUE(container.Archive());
    EXPECT_EQ("{\"a\":1}\n(2){\"b\":2}\n", m_Folder.ReadFile(folder + "/e"));
    EXPECT_EQ("{\"h\":0}", m_Folder.ReadFile(folder + "/s")) << "header unchanged, not rewritten";

    container.sessionHeader = "{\"h\":2}";
    container.groupKey = "2";
    // The first Archive cleared this flag, so it has to be set again for the new header to reach
    // the disk.
    container.headerDirty = 1;
    container.dispatchPosition = 1;
    ASSERT_TRUE(container.Archive());
    EXPECT_EQ("{\"h\":2}", m_Folder.ReadFile(folder + "/s"));
    EXPECT_EQ("2", m_Folder.ReadFile(folder + "/g"));
    EXPECT_EQ("1", m_Folder.ReadFile(folder + "/p"));

    // A separate container with only the archive folder set, so every value checked below must
    // have come from the files.
    EventContainer loaded;
    loaded.archiveFolder = m_Archive;
    ASSERT_TRUE(loaded.Load(container.name, m_Buffer, sizeof(m_Buffer)));
    EXPECT_STREQ("{\"h\":2}", loaded.sessionHeader.c_str());
    EXPECT_STREQ("2", loaded.groupKey.c_str());
    EXPECT_EQ(1u, loaded.dispatchPosition);
    EXPECT_EQ(2u, loaded.events.size());
}

TEST_F(EventContainerTest, DeletionRemovesLinksWithoutFollowingThem)
{
    TemporaryFolder outside;
    outside.WriteFile("keep", "precious");
    outside.MakeFolder("dir");
    outside.WriteFile("dir/keep", "precious");

    m_Folder.MakeFolder("ArchivedEvents/1.00000000");
    m_Folder.WriteFile("ArchivedEvents/1.00000000/e", "{}\n");
    // Three cases: a link to a folder inside a container, a link to a file inside it, and a
    // container name that is itself a link. Following any of the folder links would delete the
    // outside files.
    ASSERT_EQ(0, symlink(outside.Path("dir").c_str(), ArchivePath("1.00000000/inner").c_str()));
    ASSERT_EQ(0, symlink(outside.Path("keep").c_str(), ArchivePath("1.00000000/file").c_str()));
    ASSERT_EQ(0, symlink(outside.Path("dir").c_str(), ArchivePath("2.00000000").c_str()));

    // The mark can be read back from disk, and a marked container can still be deleted.
    EXPECT_TRUE(EventContainer::MarkDispatched(m_Archive, core::string("1.00000000")));
    EXPECT_TRUE(EventContainer::IsMarkedDispatched(m_Archive, core::string("1.00000000")));
    EXPECT_TRUE(EventContainer::Delete(m_Archive, core::string("1.00000000")));
    EXPECT_TRUE(EventContainer::Delete(m_Archive, core::string("2.00000000")));
    // Looks at the entry itself. A plain exists follows links, so it would report what the link
    // points to and not whether the link is still there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ArchivePath("1.00000000"))));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ArchivePath("2.00000000"))));
    EXPECT_EQ("precious", outside.ReadFile("keep"));
    EXPECT_EQ("precious", outside.ReadFile("dir/keep"));
}
} // namespace
