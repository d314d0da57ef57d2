/*
 * Lets the engine call a script stream through plain functions that store the result at an address
 * instead of returning it. Each of the three operations checks the address, then the stream, then
 * calls the stream and copies the result out.
 */
#include "ScriptAPI/Core/ManagedStreamHelpers.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cstring>

namespace ZorvaEngine
{
namespace
{
// The code after each check relies on Throw not returning.
void CheckAddress(void* address)
{
    if (address == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>("Return value address cannot be 0.", "returnValueAddress");
}
} // namespace

// Null is tested first because the later tests call into the stream. Seeking is required even for
// a plain read.
void ManagedStreamHelpers::ValidateStream(Tarvik::Stream* stream)
{
    if (stream == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("stream");
    if (!stream->get_CanRead())
        Tarvik::Throw<Tarvik::ArgumentException>("Target stream is not readable.", "stream");
    if (!stream->get_CanSeek())
        Tarvik::Throw<Tarvik::ArgumentException>("Target stream is not seekable.", "stream");
}

// Buffer, offset and count go to the stream unchecked here, so range errors are left to its Read.
void ManagedStreamHelpers::ManagedStreamRead(Tarvik::Array<uint8_t>* buffer, int32_t offset, int32_t count,
                                             Tarvik::Stream* stream, void* returnValueAddress)
{
    CheckAddress(returnValueAddress);
    ValidateStream(stream);
    const int32_t read = stream->Read(buffer, offset, count);
    // Stores the number Read returned, not the count asked for. The address needs room for 4 bytes
    // here, and for 8 in the seek and length calls.
    std::memcpy(returnValueAddress, &read, sizeof(read));
}

void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, int32_t origin, Tarvik::Stream* stream,
                                             void* returnValueAddress)
{
    CheckAddress(returnValueAddress);
    ValidateStream(stream);
    // The origin is cast without a range check, so its numbers must agree with SeekOrigin.
    const int64_t position = stream->Seek(offset, static_cast<Tarvik::SeekOrigin>(origin));
    std::memcpy(returnValueAddress, &position, sizeof(position));
}

void ManagedStreamHelpers::ManagedStreamLength(Tarvik::Stream* stream, void* returnValueAddress)
{
    CheckAddress(returnValueAddress);
    ValidateStream(stream);
    const int64_t length = stream->get_Length();
    std::memcpy(returnValueAddress, &length, sizeof(length));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::ManagedStreamHelpers, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                "ManagedStreamHelpers")
{
    using ZorvaEngine::ManagedStreamHelpers;
    r.Method("ValidateStream", &ManagedStreamHelpers::ValidateStream);
    r.Method("ManagedStreamRead", &ManagedStreamHelpers::ManagedStreamRead);
    r.Method("ManagedStreamSeek", &ManagedStreamHelpers::ManagedStreamSeek);
    r.Method("ManagedStreamLength", &ManagedStreamHelpers::ManagedStreamLength);
}
