// The one command-line layer of every Quillar program, on CLI11.
//
// Each program describes itself (CliProgram) and its options; parse then
// answers --help and --version in the same layout everywhere and refuses,
// in one line naming the option: an unknown option, an option given twice,
// a missing value, a number that is not plain decimal or lies outside its
// range (the range is in the message), a missing required option and a
// stray argument. Numbers are decimal digits only: no sign, no spaces, no
// 0x; leading zeros stay decimal. What the program shows of the user's
// words goes through cli_shown, so no raw control byte reaches a terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CliProgram {
    const char* name;  // "quillar-synth"
    // The forms of the command after the name, one a line ("--out FILE.wav");
    // a line that starts with a space goes on with the form before.
    const char* forms;
    const char* about;  // what the program does: a paragraph, lines of 78 columns
    const char* notes;  // after the options (exit statuses, limits), or null
};

enum CliOutcome {
    CLI_RUN,    // parsed: run the program
    CLI_DONE,   // --help or --version was answered (text holds it)
    CLI_ERROR,  // a usage error (text holds the one-line reason)
};

class CliParser {
  public:
    explicit CliParser(const CliProgram& program);
    ~CliParser();
    CliParser(const CliParser&) = delete;
    CliParser& operator=(const CliParser&) = delete;

    // --NAME alone sets *value.
    void flag(const char* name, bool* value, const char* help);
    // --NAME VALUE: a decimal number from lo to hi.
    void number(const char* name, const char* value_name, uint64_t lo, uint64_t hi, uint64_t* value,
                const char* help);
    void number(const char* name, const char* value_name, uint32_t lo, uint32_t hi, uint32_t* value,
                const char* help);
    void number(const char* name, const char* value_name, int32_t lo, int32_t hi, int32_t* value,
                const char* help);
    // --NAME VALUE: a decimal fraction (digits, a point, digits) from lo to hi.
    void fraction(const char* name, const char* value_name, double lo, double hi, double* value,
                  const char* help);
    // --NAME VALUE: any text but the empty one.
    void text(const char* name, const char* value_name, std::string* value, const char* help);
    // Arguments that are not options, in order: at least min, at most max.
    void arguments(const char* value_name, std::vector<std::string>* values, size_t min, size_t max,
                   const char* help);
    // The option must be given.
    void require(const char* name);

    // Parses argv[1..argc-1]. Writes nothing; text gets the help, the
    // version line or the error.
    CliOutcome parse(int argc, const char* const* argv, std::string* text);
    // parse for a program's own parser: false with the one-line error;
    // true with *answered set and the help or version in *answer when one
    // was asked for (nothing else is parsed then).
    bool parse_or_answer(int argc, const char* const* argv, bool* answered, std::string* answer,
                         std::string* error);
    // parse, then: help and version on standard output (returns 0), an
    // error as "NAME: REASON (see NAME --help)" on standard error (returns
    // 2); -1 when the program should run.
    int run(int argc, const char* const* argv);

    // Whether the option was on the command line.
    bool given(const char* name) const;
    // A usage error of the program's own (options that do not go
    // together): the same one line as parse's; returns 2.
    int usage_error(const std::string& why) const;
    // "NAME: REASON (see NAME --help)", the line usage_error prints.
    std::string usage_line(const std::string& why) const;
    // A failure that is not the command line's: "NAME: REASON"; returns 1.
    int fail(const std::string& why) const;
    std::string help() const;
    const char* name() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// text as it may go into a one-line message: bytes outside printable ASCII
// written \xNN, and the backslash as \x5C, except well-formed UTF-8 of
// visible characters (é, ü, 日本), kept as they are. Longer than limit bytes, it is
// cut there with "... (N more bytes)".
std::string cli_shown(const std::string& text, size_t limit = 512);

// A number as the options take them: decimal digits only (leading zeros
// stay decimal), from lo to hi.
bool cli_decimal(const std::string& text, uint64_t lo, uint64_t hi, uint64_t* value);

// The release every program names in --version.
const char* cli_version();

// Every program's top: opens closed standard handles on harmless devices
// (platform/process.h), makes SIGINT, SIGTERM and SIGHUP remove the
// unfinished outputs and end the program with 128 + the signal's number
// (one line on standard error says so), runs body(argc, argv), turns an
// exhausted allocation (or another exception) into one line, "NAME: out of
// memory", and exit status 1, and finally flushes and closes standard
// output: output that could not be written there makes a status of 0 a 1,
// with "NAME: cannot write standard output: REASON".
int cli_main(const char* name, int argc, char** argv, int (*body)(int, char**));

// From now on a stop signal calls on_stop(signal) instead of ending the
// program, except while a wait is under way (cli_wait_begin): the program
// checks what on_stop recorded between its steps.
void cli_stop_softly(void (*on_stop)(int));
// What an immediate stop calls first (from the signal): removes the
// unfinished outputs, returns how many there were.
void cli_stop_cleanup(int (*remove_unfinished)());
// Around a call that may wait with no end in sight (opening a pipe that has
// no reader): a stop signal then ends the program at once.
void cli_wait_begin();
void cli_wait_end();
// Flushes and closes standard output; false, with the line on standard
// error unless quiet, when something written there was lost.
bool cli_finish_stdout(const char* name, bool quiet);
