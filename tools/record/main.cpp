// quillar-record: see recorder.h. Exit status: the game's (0); 1 when an
// output could not be written or the run did less than was asked; 2 for a
// bad command line or keys script; 128 + N when stopped by signal N
// (SIGINT, SIGTERM), after finishing the files written so far.
#include <csignal>
#include <cstdio>
#include <string>

#include "tools/record/recorder.h"

namespace {

// The run stops after the frame in progress. The handler stays in place:
// tools such as timeout signal the process and then its whole group, so the
// same request may come twice.
extern "C" void on_stop_signal(int signal_number) { record_request_stop(signal_number); }

}  // namespace

int main(int argc, char** argv) {
    RecordOptions options;
    std::string error;
    if (!record_parse(argc, argv, &options, &error)) {
        std::fprintf(stderr, "quillar-record: %s\n%s\n", error.c_str(), RECORD_USAGE);
        return 2;
    }
    if (options.help) {
        std::printf("%s\n", RECORD_USAGE);
        return 0;
    }
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    const int status = record_run(options, &error);
    if (!error.empty()) std::fprintf(stderr, "quillar-record: %s\n", error.c_str());
    return status;
}
