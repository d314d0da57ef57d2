/*
 * Opens the three codec libraries at run time and hands out one static table of entry points for
 * each. The accessors share one pattern: the first call lists which library symbol fills which
 * table member, asks the platform loader to open the library, and keeps the outcome for the rest
 * of the process. Later calls copy the stored failure text and return the table or null, so a
 * library that failed to open is not tried again. Callers must test for null before they use a
 * member.
 */
#include "FMOD/FMODCodecLibraries.h"

#include "Platform/iOS/DynamicLibrary.h"

#include <iterator>

namespace FMOD
{
namespace detail
{
const SndfileFunctions* Sndfile(std::string& why)
{
    // Both objects stand before `opened` because its initialiser writes to them; being static,
    // they need no capture in the lambda.
    static SndfileFunctions table;
    static std::string failure;
    // C++ runs a local static's initialiser once, and threads that arrive meanwhile wait for it.
    static const bool opened = [] {
        // A member added to the struct needs its entry here too; without one it keeps the null of
        // static storage.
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
    // The table has static storage, so the pointer may be kept and must not be freed.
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
const Mpg123Functions* Mpg123(std::string& why)
{
    static Mpg123Functions table;
    static std::string failure;
    static const bool opened = [] {
        // `new` and `delete` are C++ keywords, so these two members cannot simply drop the
        // library's prefix.
        const ios::DynamicSymbol symbols[] = {
            ZORVA_DYNAMIC_SYMBOL(table, create, mpg123_new),
            ZORVA_DYNAMIC_SYMBOL(table, destroy, mpg123_delete),
            ZORVA_DYNAMIC_SYMBOL(table, param, mpg123_param),
            ZORVA_DYNAMIC_SYMBOL(table, open_feed, mpg123_open_feed),
            ZORVA_DYNAMIC_SYMBOL(table, feed, mpg123_feed),
            ZORVA_DYNAMIC_SYMBOL(table, replace_reader_handle, mpg123_replace_reader_handle),
            ZORVA_DYNAMIC_SYMBOL(table, open_handle, mpg123_open_handle),
            ZORVA_DYNAMIC_SYMBOL(table, getformat, mpg123_getformat),
            ZORVA_DYNAMIC_SYMBOL(table, read, mpg123_read),
            ZORVA_DYNAMIC_SYMBOL(table, scan, mpg123_scan),
            ZORVA_DYNAMIC_SYMBOL(table, length, mpg123_length),
            ZORVA_DYNAMIC_SYMBOL(table, seek, mpg123_seek),
            ZORVA_DYNAMIC_SYMBOL(table, close, mpg123_close),
            ZORVA_DYNAMIC_SYMBOL(table, plain_strerror, mpg123_plain_strerror)};
        return ios::OpenDynamicLibrary("libmpg123.so.0", symbols, std::size(symbols), failure);
    }();
    why = failure;
    return opened ? &table : nullptr;
}
} // namespace detail
} // namespace FMOD
