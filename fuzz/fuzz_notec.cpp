// The note compiler on arbitrary source text. Whatever it accepts must pass
// the resource check (an independent reading of the compiled bytes) as a
// track, and as an effect when channel 0 is declared; whatever it refuses
// must come with at most NOTEC_MAX_MESSAGES printable messages, each of a
// bounded length however long the token or line it names. The compiler
// reads a line at a time and a word at a time: the heap it uses stays
// within twice the source and what the records take (16 channels of 65535,
// which a short repeat can fill) (memory_bound.h).
#include <cstdint>
#include <string>
#include <vector>

#include "memory_bound.h"
#include "tools/notec/note_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> out;
    NotecErrors errors;
    std::string why;
    const memory_bound::Watch watch;
    const bool compiled = notec_compile(text, "fuzz.qnt", &out, &errors);
    // Each channel's records (4 bytes each, in a vector that may double)
    // and the resource assembled from them (3 bytes a record, growing).
    // Without a repeat (']'), a record takes at least two bytes of source,
    // so all that is at most 7 bytes a source byte; a repeat can fill the
    // 16 channels of 65535 records from a few bytes, which 16 MiB holds.
    // Splitting a line into all its words (32 bytes a word of two) would
    // pass the first bound.
    const bool repeats = text.find(']') != std::string::npos;
    const size_t bound = repeats ? 2 * size + (16u << 20) + 65536 : 10 * size + 65536;
    if (watch.most() > bound) __builtin_trap();
    if (compiled) {
        if (errors.count != 0 || !note_resource_check(out.data(), out.size(), false, &why))
            __builtin_trap();
        const bool channel0 = out[65] | out[66];
        if (channel0 && !note_resource_check(out.data(), out.size(), true, &why)) __builtin_trap();
        return 0;
    }
    if (errors.count == 0 || errors.messages.size() > NOTEC_MAX_MESSAGES ||
        errors.messages.size() > errors.count)
        __builtin_trap();
    for (const std::string& m : errors.messages) {
        // The name, the line number, the text of the message and at most
        // 512 bytes of what it quotes, each written as up to 4 characters.
        if (m.size() > 4 * 512 + 256) __builtin_trap();
        // No control byte (well-formed UTF-8 of visible characters stays).
        for (unsigned char c : m)
            if (c < 0x20 || c == 0x7F) __builtin_trap();
    }
    return 0;
}
