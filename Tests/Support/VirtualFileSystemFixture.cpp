/*
 * Gives each test its own virtual file system, with the current directory and the host folders set
 * inside the fixture's temporary folder, and undoes both afterwards.
 */
#include "Tests/Support/VirtualFileSystemFixture.h"

#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

void VirtualFileSystemFixture::SetUp()
{
    CreateVirtualFileSystem();
    GetVirtualFileSystem()->SetCurrentDirectory(m_Folder.Path().c_str());
    // Named strings, because the folders take bare character pointers that have to stay valid
    // during SetHostFolders.
    std::string bundle = m_Folder.Path("Bundle.app");
    std::string documents = m_Folder.Path("Documents");
    std::string library = m_Folder.Path("Library");
    std::string caches = m_Folder.Path("Library/Caches");
    HostFolders folders;
    folders.bundle = bundle.c_str();
    folders.documents = documents.c_str();
    folders.library = library.c_str();
    folders.caches = caches.c_str();
    SetHostFolders(folders);
}

void VirtualFileSystemFixture::TearDown()
{
    // Both resets come first, while the file system still exists.
    GetVirtualFileSystem()->SetCurrentDirectory("");
    SetHostFolders(HostFolders());
    DestroyVirtualFileSystem();
}
