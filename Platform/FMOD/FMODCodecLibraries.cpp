#include "FMOD/FMODCodecLibraries.h"

#include "Platform/iOS/DynamicLibrary.h"

#include <iterator>

namespace FMOD
{
namespace detail
{
const SndfileFunctions* Sndfile(std::string& why)
{
    static SndfileFunctions table;
    static std::string failure;
    static const bool opened = [] {
        const ios::DynamicSymbol symbols[] = {ZORVA_DYNAMIC_SYMBOL(table, open, sf_open),
                                              ZORVA_DYNAMIC_SYMBOL(table, open_virtual, sf_open_virtual),
                                              ZORVA_DYNAMIC_SYMBOL(table, readf_float, sf_readf_float),
                                              ZORVA_DYNAMIC_SYMBOL(table, writef_float, sf_writef_float),
                                              ZORVA_DYNAMIC_SYMBOL(table, seek, sf_seek),
                                              ZORVA_DYNAMIC_SYMBOL(table, close, sf_close),
                                              ZORVA_DYNAMIC_SYMBOL(table, strerror, sf_strerror)};
        return ios::OpenDynamicLibrary("libsndfile.so.1", symbols, std::size(symbols), failure);
    }();
    why = failure;
    return opened ? &table : nullptr;
}

const VorbisfileFunctions* Vorbisfile(std::string& why)
{
    static VorbisfileFunctions table;
    static std::string failure;
    static const bool opened = [] {
        const ios::DynamicSymbol symbols[] = {ZORVA_DYNAMIC_SYMBOL(table, open_callbacks, ov_open_callbacks),
                                              ZORVA_DYNAMIC_SYMBOL(table, info, ov_info),
                                              ZORVA_DYNAMIC_SYMBOL(table, pcm_total, ov_pcm_total),
                                              ZORVA_DYNAMIC_SYMBOL(table, streams, ov_streams),
                                              ZORVA_DYNAMIC_SYMBOL(table, read_float, ov_read_float),
                                              ZORVA_DYNAMIC_SYMBOL(table, pcm_seek, ov_pcm_seek),
                                              ZORVA_DYNAMIC_SYMBOL(table, clear, ov_clear)};
        return ios::OpenDynamicLibrary("libvorbisfile.so.3", symbols, std::size(symbols), failure);
    }();
    why = failure;
    return opened ? &table : nullptr;
}
} // namespace detail
} // namespace FMOD
