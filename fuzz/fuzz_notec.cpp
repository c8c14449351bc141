// The note compiler on arbitrary source text. Whatever it accepts must pass
// the resource check (an independent reading of the compiled bytes) as a
// track, and as an effect when channel 0 is declared; whatever it refuses
// must come with at most NOTEC_MAX_MESSAGES printable messages, each of a
// bounded length however long the token or line it names.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/notec/note_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> out;
    NotecErrors errors;
    std::string why;
    if (notec_compile(text, "fuzz.qnt", &out, &errors)) {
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
        for (unsigned char c : m)
            if (c < 0x20 || c > 0x7E) __builtin_trap();
    }
    return 0;
}
