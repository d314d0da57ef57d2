#include "Modules/Audio/Public/AudioKitHooks.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
const char* const kAllocationSource = "./Modules/Audio/Public/AudioManager";
} // namespace

MemLabelId FMODMemoryLabel(unsigned int type)
{
    switch ((type - 1u) & 0xFFFFu)
    {
    case 0:
        return kMemFMODStreamFile;
    case 1:
        return kMemFMODStreamDecode;
    case 3:
        return kMemFMODSample;
    default:
        return kMemFMODOther;
    }
}

void* FMODMemoryAlloc(unsigned int size, unsigned int type, const char*)
{
    return AllocateWithLabel(size, 16, FMODMemoryLabel(type), kAllocateOptionReturnNullIfOutOfMemory,
                             kAllocationSource, __LINE__);
}

void* FMODMemoryRealloc(void* block, unsigned int size, unsigned int type, const char*)
{
    return ReallocateWithLabel(block, size, 16, FMODMemoryLabel(type), kAllocateOptionReturnNullIfOutOfMemory,
                               kAllocationSource, __LINE__);
}

void FMODMemoryFree(void* block, unsigned int type, const char*)
{
    FreeWithLabel(block, FMODMemoryLabel(type));
}

FMOD_RESULT FMODFileOpen(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FileAccessor* file = ZORVA_NEW(FileAccessor, kMemAudio)();
    if (file == nullptr)
        return FMOD_ERR_MEMORY;
    if (!file->Open(name, kFileOpenRead))
    {
        ZORVA_DELETE(file, kMemAudio);
        return FMOD_ERR_FILE_NOTFOUND;
    }
    const uint64_t size = file->Size();
    *fileSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(size);
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT FMODFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_FILE_BAD;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    const bool closed = file->Close();
    ZORVA_DELETE(file, kMemAudio);
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT FMODFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INTERNAL;
    uint64_t read = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(size, buffer, read))
        return FMOD_ERR_FILE_BAD;
    if (bytesRead != nullptr)
        *bytesRead = unsigned(read);
    return read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT FMODFileSeek(void* handle, unsigned int position, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INTERNAL;
    return static_cast<FileAccessor*>(handle)->Seek(int64_t(position), kFileSeekBegin) ? FMOD_OK
                                                                                       : FMOD_ERR_FILE_BAD;
}
