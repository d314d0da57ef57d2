#pragma once
// A scene's baked GI data, written by the GI data writer into a fresh temporary folder with its own file system,
// read while a recording GI kit allocator is installed: after each test every block the kit handed out must have
// come back, and nothing foreign may have been freed through it.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Tests/Support/GIKitTestSupport.h"
#include "Tests/Support/VirtualFileSystemFixture.h"
#include "Tools/build-player-data/GIDataSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

class GIDataFixture : public VirtualFileSystemFixture
{
protected:
    void SetUp() override
    {
        VirtualFileSystemFixture::SetUp();
        std::string error;
        ASSERT_TRUE(gi_data_source::BakeScene(gi_data_source::MakeTwoSystemScene("Assets/Scenes/Room.zorva"), m_Data,
                                              m_Mapping, error))
            << error;
        ASSERT_TRUE(gi_data_source::WriteSceneData(m_Data, m_Folder.Path(), error)) << error;
        m_Allocator.Forget();
    }

    void TearDown() override
    {
        EXPECT_EQ(m_Allocator.LiveBlocks(), 0u) << "kit blocks were not given back";
        EXPECT_EQ(m_Allocator.ForeignFrees(), 0u);
        VirtualFileSystemFixture::TearDown();
    }

    // The scene's GI folder as an absolute path.
    core::string Folder() const { return core::string(m_Folder.Path(m_Data.folder).c_str()); }
    std::string FilePath(size_t file) const
    {
        return m_Folder.Path(m_Data.folder + "/" + m_Data.files[file].relativePath);
    }
    void ReplaceFile(size_t file, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(FilePath(file), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::vector<uint8_t>& Bytes(size_t file) const { return m_Data.files[file].bytes; }
    // The index of the file of that kind of the system or probe set.
    size_t SystemFile(size_t system, gi_data_source::Kind kind) const { return system * 6 + size_t(kind); }
    size_t ProbeSetFile(size_t probeSet, gi_data_source::Kind kind) const
    {
        return m_Data.systemHashes.size() * 6 + probeSet * 2 + size_t(kind - gi_data_source::kKindProbeSetCore);
    }

    GIKitAllocator m_Allocator;
    gi_data_source::SceneData m_Data;
    EnlightenSceneMapping m_Mapping;
};
