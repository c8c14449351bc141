// quillar-record: see recorder.h. Exit status: the game's (0); 1 when an
// output could not be written or the run did less than was asked; 2 for a
// bad command line or keys script; 128 + N when stopped by signal N
// (SIGINT, SIGTERM, SIGHUP), after finishing the files written so far.
#include <cstdio>
#include <string>

#include "tools/cli/cli.h"
#include "tools/io/output_file.h"
#include "tools/record/recorder.h"

namespace {

// The run stops after the frame in progress. The handler stays in place:
// tools such as timeout signal the process and then its whole group, so the
// same request may come twice.
void on_stop_signal(int signal_number) { record_request_stop(signal_number); }

int record_main(int argc, char** argv) {
    RecordOptions options;
    std::string error;
    if (!record_parse(argc, argv, &options, &error)) {
        std::fprintf(stderr, "%s\n", record_usage_line(error).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(options.answer.c_str(), stdout);
        return 0;  // standard output is checked as it is closed (cli_main)
    }
    output_catch_stop_signals(on_stop_signal);
    const int status = record_run(options, &error);
    if (!error.empty()) std::fprintf(stderr, "quillar-record: %s\n", error.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) { return cli_main("quillar-record", argc, argv, record_main); }
