// quillar-record: see recorder.h. Exit status: the game's (0), 1 when an
// output could not be written, 2 for a bad command line or keys script.
#include <cstdio>
#include <string>

#include "tools/record/recorder.h"

int main(int argc, char** argv) {
    RecordOptions options;
    std::string error;
    if (!record_parse(argc, argv, &options, &error)) {
        std::fprintf(stderr, "quillar-record: %s\n%s\n", error.c_str(), RECORD_USAGE);
        return 2;
    }
    const int status = record_run(options, &error);
    if (!error.empty()) std::fprintf(stderr, "quillar-record: %s\n", error.c_str());
    return status;
}
