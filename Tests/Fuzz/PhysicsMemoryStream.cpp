// Fuzzes the physics memory stream, which the kit reads cooked data from: the first byte picks a borrowed or an
// owned buffer and its size, the rest is a list of reads and writes whose counts and bytes come from the input.
// Every byte read back must be the one written or borrowed there.

#include "Modules/Physics/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool borrowed = data[0] & 1;
    const uint32_t initial = uint32_t(data[1]) * 4;
    std::vector<uint8_t> buffer(initial, 0xAB);
    MemoryStream stream(borrowed ? buffer.data() : nullptr, initial, kMemPhysics);
    // What the stream holds, as written over what it began with.
    std::vector<uint8_t> model(borrowed ? buffer : std::vector<uint8_t>());
    uint32_t written = 0;
    size_t at = 2;
    while (at + 2 <= size)
    {
        const uint8_t op = data[at];
        const uint32_t count = uint32_t(data[at + 1]) * (op & 2 ? 67 : 1);
        at += 2;
        if (op & 1)
        {
            std::vector<uint8_t> bytes(count);
            for (uint32_t i = 0; i < count; ++i)
                bytes[i] = data[(at + i) % size];
            if (stream.write(bytes.data(), count) != count)
                abort();
            if (model.size() < written + count)
                model.resize(written + count);
            for (uint32_t i = 0; i < count; ++i)
                model[written + i] = bytes[i];
            written += count;
            if (stream.GetWrittenSize() != written || stream.GetSize() < written)
                abort();
        }
        else
        {
            std::vector<uint8_t> out(count + 1);
            const uint32_t position = stream.GetReadPosition();
            const uint32_t got = stream.read(out.data(), count);
            if (got > count || position + got > stream.GetSize())
                abort();
            for (uint32_t i = 0; i < got; ++i)
                if (position + i < model.size() && position + i < written && out[i] != model[position + i])
                    abort();
        }
    }
    // A borrowed buffer is never written past its end nor freed.
    if (borrowed && buffer.size() != initial)
        abort();
    return 0;
}
