/*
 * Reads a program's command line against the options it has registered, answers --help and
 * --version, and runs the program's body with stop signals and lost output taken care of. The
 * registering methods append an OptionRule that points at the caller's variable; parse checks the
 * line in a pass of its own, lets CLI11 split it, then tests ranges and stores values through
 * those pointers, so the variables must outlive parse. run turns the outcome into -1 to go on or
 * an exit status. cli_main wraps all of this: it installs the signal handler before the body
 * starts and closes standard output after it.
 */
#include "tools/cli/cli.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"

namespace {

// Decides how parse reads the value: FLAG takes none, NUMBER takes digits, FRACTION digits with an
// optional point, TEXT a string that may not be empty.
enum Kind { FLAG, NUMBER, FRACTION, TEXT };

// One registered option. The strings are copies, the target pointers are borrowed. Each number
// method sets one of u64, u32 and i32, and parse writes through the one that is not null.
struct OptionRule {
    std::string name;        // "--seed"
    std::string value_name;  // "N", empty for a flag
    std::string help;
    Kind kind = FLAG;
    uint64_t lo = 0, hi = 0;  // NUMBER
    double flo = 0, fhi = 0;  // FRACTION
    bool* flag = nullptr;
    uint64_t* u64 = nullptr;
    uint32_t* u32 = nullptr;
    int32_t* i32 = nullptr;
    double* real = nullptr;
    std::string* str = nullptr;
    bool required = false;
    // Filled by the first pass of parse to catch an empty "--name="; the value that gets stored is
    // the one CLI11 read.
    std::string raw;  // the value as given
    // Set by the first pass of parse, where finding it already set means a repeated option; for a
    // flag it is the whole result.
    bool given = false;
};

constexpr size_t WIDTH = 78;

// Appends words to out, wrapped at WIDTH with every line after the first
// indented by indent columns; the first line starts at column at.
void wrap(std::string* out, const std::string& words, size_t at, size_t indent) {
    // Columns are counted in bytes, so text with multi-byte characters wraps a little early.
    size_t column = at;
    size_t i = 0;
    bool first = true;
    while (i < words.size()) {
        size_t end = words.find(' ', i);
        if (end == std::string::npos) end = words.size();
        const std::string word = words.substr(i, end - i);
        i = end + 1;
        if (word.empty()) continue;
        // The 1 is the space before the word: at column 70 a word of 7 ends at 78 and stays, one
        // of 8 wraps. The first word is never wrapped, and a word longer than the line is not
        // split.
        if (!first && column + 1 + word.size() > WIDTH) {
            *out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!first) {
            *out += ' ';
            ++column;
        }
        *out += word;
        column += word.size();
        first = false;
    }
}

bool all_digits(const std::string& s) {
    // Refusing the empty string here also makes decimal_fraction refuse "5." and ".5", where one
    // side of the point is empty.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// all_digits comes first because strtoull would take leading spaces and signs, and would turn "-1"
// into a huge unsigned value. Overflow shows only in errno, so errno is cleared before the call.
// *out is written on success alone.
bool decimal_number(const std::string& s, uint64_t lo, uint64_t hi, uint64_t* out) {
    if (!all_digits(s)) return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// At most 9 digits before the point and 1 to 9 after it; signs, exponents, "inf" and "nan" never
// reach strtod. In "0.25" the point is at 1, so s.size() - point is 3, the point and two digits;
// the limit of 10 is the point and nine.
bool decimal_fraction(const std::string& s, double lo, double hi, double* out) {
    const size_t point = s.find('.');
    // Without a point, find gives npos and substr takes the whole string.
    const std::string whole = s.substr(0, point);
    if (!all_digits(whole) || whole.size() > 9) return false;
    if (point != std::string::npos && (!all_digits(s.substr(point + 1)) || s.size() - point > 10))
        return false;
    const double v = std::strtod(s.c_str(), nullptr);
    if (!(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

std::string fraction_text(double v) {
    char text[32];
    // %g drops trailing zeros (0.5, not 0.500000) and keeps six significant digits, so a longer
    // bound is shown rounded.
    std::snprintf(text, sizeof(text), "%g", v);
    return text;
}

// Meant for NUMBER and FRACTION rules. The wording has to fit both after "takes" in an error and
// inside parentheses in the help.
std::string range_text(const OptionRule& s) {
    if (s.kind == NUMBER)
        return "a whole number from " + std::to_string(s.lo) + " to " + std::to_string(s.hi);
    return "a number from " + fraction_text(s.flo) + " to " + fraction_text(s.fhi);
}

}  // namespace

struct CliParser::State {
    CliProgram program;
    // Kept in the order of registering: the help lists them so, and parse matches them by index to
    // the values CLI11 fills in.
    std::vector<OptionRule> rules;
    std::string arg_name, arg_help;
    std::vector<std::string>* args = nullptr;
    size_t arg_min = 0, arg_max = 0;

    // The pointer, like the reference from add, holds only until the next add, which may move the
    // vector's elements.
    OptionRule* find(const std::string& name) {
        for (OptionRule& s : rules)
            if (s.name == name) return &s;
        return nullptr;
    }
    OptionRule& add(const char* name, const char* value_name, const char* help, Kind kind) {
        rules.push_back(OptionRule{});
        OptionRule& s = rules.back();
        s.name = name;
        s.value_name = value_name ? value_name : "";
        s.help = help ? help : "";
        s.kind = kind;
        return s;
    }
    OptionRule& add_number(const char* name, const char* value_name, const char* help, uint64_t lo,
                           uint64_t hi) {
        OptionRule& s = add(name, value_name, help, NUMBER);
        s.lo = lo;
        s.hi = hi;
        return s;
    }
};

CliParser::CliParser(const CliProgram& program) : state_(new State) { state_->program = program; }

CliParser::~CliParser() = default;

// The variable is only ever set to true, and only when the flag is on the line, so the caller's
// initial value is the default. For the other kinds too, an option not given leaves its variable
// untouched.
void CliParser::flag(const char* name, bool* value, const char* help) {
    state_->add(name, nullptr, help, FLAG).flag = value;
}

void CliParser::number(const char* name, const char* value_name, uint64_t lo, uint64_t hi,
                       uint64_t* value, const char* help) {
    state_->add_number(name, value_name, help, lo, hi).u64 = value;
}

// The bounds are widened to 64 bits for the rule; as hi fits in 32 bits, a value that passed the
// range check is narrowed in parse without loss.
void CliParser::number(const char* name, const char* value_name, uint32_t lo, uint32_t hi,
                       uint32_t* value, const char* help) {
    state_->add_number(name, value_name, help, lo, hi).u32 = value;
}

void CliParser::number(const char* name, const char* value_name, int32_t lo, int32_t hi,
                       int32_t* value, const char* help) {
    // Negative numbers are not taken: the range starts at 0 at the lowest.
    state_
        ->add_number(name, value_name, help, lo < 0 ? 0 : static_cast<uint64_t>(lo),
                     hi < 0 ? 0 : static_cast<uint64_t>(hi))
        .i32 = value;
}

void CliParser::fraction(const char* name, const char* value_name, double lo, double hi,
                         double* value, const char* help) {
    OptionRule& s = state_->add(name, value_name, help, FRACTION);
    s.flo = lo;
    s.fhi = hi;
    s.real = value;
}

void CliParser::text(const char* name, const char* value_name, std::string* value,
                     const char* help) {
    state_->add(name, value_name, help, TEXT).str = value;
}

// Both counts are inclusive. Without this call args stays null and parse refuses every loose
// argument. A null or empty help leaves the arguments out of the options table.
void CliParser::arguments(const char* value_name, std::vector<std::string>* values, size_t min,
                          size_t max, const char* help) {
    state_->arg_name = value_name;
    state_->arg_help = help ? help : "";
    state_->args = values;
    state_->arg_min = min;
    state_->arg_max = max;
}

// Call it after the option is registered: a name that find does not know is passed over silently.
void CliParser::require(const char* name) {
    if (OptionRule* s = state_->find(name)) s->required = true;
}

// Reports what the last parse saw; a name that was never registered also gives false.
bool CliParser::given(const char* name) const {
    for (const OptionRule& s : state_->rules)
        if (s.name == name) return s.given;
    return false;
}

const char* CliParser::name() const { return state_->program.name; }

std::string CliParser::help() const {
    const State& st = *state_;
    const std::string name = st.program.name;
    std::string out;
    const char* forms = st.program.forms ? st.program.forms : "";
    bool first = true;
    // A do loop, so a program without forms still gets "usage: NAME". "usage: " and the blanks
    // that replace it are both 7 columns. A continued form adds the name's length and brings its
    // own space, so for "bmpc" its text starts after 7 + 4 + 1 = 12 columns, under the first
    // form's.
    do {
        const char* end = std::strchr(forms, '\n');
        const std::string form = end ? std::string(forms, end) : std::string(forms);
        // A form that starts with a space goes on with the one before.
        if (!first && !form.empty() && form[0] == ' ')
            out += "       " + std::string(name.size(), ' ') + form + "\n";
        else
            out += (first ? "usage: " : "       ") + name + (form.empty() ? "" : " " + form) + "\n";
        first = false;
        forms = end ? end + 1 : nullptr;
    } while (forms && *forms);
    out += "\n";
    wrap(&out, st.program.about, 0, 0);
    out += "\n";

    struct Row {
        std::string left, right;
    };
    std::vector<Row> rows;
    if (st.args && !st.arg_help.empty()) rows.push_back({st.arg_name, st.arg_help});
    // With a range of 1 to 64, "Threads (default 12)" becomes "Threads (default 12; a whole number
    // from 1 to 64)"; help without a closing parenthesis gets the range in a pair of its own.
    for (const OptionRule& s : st.rules) {
        Row row{s.name + (s.value_name.empty() ? "" : " " + s.value_name), s.help};
        // The range joins a closing remark in parentheses ("(default 12)").
        if ((s.kind == NUMBER || s.kind == FRACTION) && !row.right.empty() &&
            row.right.back() == ')')
            row.right.insert(row.right.size() - 1, "; " + range_text(s));
        else if (s.kind == NUMBER || s.kind == FRACTION)
            row.right += (row.right.empty() ? "(" : " (") + range_text(s) + ")";
        rows.push_back(row);
    }
    rows.push_back({"--help", "show this help and exit"});
    rows.push_back({"--version", "show the version and exit"});
    size_t column = 0;
    for (const Row& r : rows) column = std::max(column, r.left.size());
    // The 4 is the indent of 2 plus a gap of at least 2. With "--version" as the longest entry, 9
    // characters, the help starts at column 13. The cap of 24 keeps one long option from pushing
    // the whole column right.
    column = std::min<size_t>(column, 24) + 4;
    out += "\nOptions:\n";
    for (const Row& r : rows) {
        std::string line = "  " + r.left;
        // An entry of more than 24 characters leaves no room for the gap, so its help starts on
        // the next line at the same column.
        if (line.size() + 2 > column) {
            line += "\n" + std::string(column, ' ');
        } else {
            line += std::string(column - line.size(), ' ');
        }
        out += line;
        wrap(&out, r.right, column, column);
        out += "\n";
    }
    if (st.program.notes && *st.program.notes) {
        out += "\n";
        // Notes keep their own line breaks; each paragraph is wrapped.
        const std::string notes = st.program.notes;
        size_t at = 0;
        // The <= lets notes that end in a line break produce a last empty line; the step past the
        // end stops the loop.
        while (at <= notes.size()) {
            size_t end = notes.find('\n', at);
            if (end == std::string::npos) end = notes.size();
            const std::string line = notes.substr(at, end - at);
            // An indented line (a table) stays as written.
            if (!line.empty() && line[0] == ' ')
                out += line;
            else
                wrap(&out, line, 0, 0);
            out += "\n";
            at = end + 1;
        }
    }
    return out;
}

// On CLI_DONE text holds the answer, on CLI_ERROR the reason, and on CLI_RUN it is emptied. The
// caller's variables are written only in the last loop, rule by rule, so after an error there the
// earlier ones may already be changed.
CliOutcome CliParser::parse(int argc, const char* const* argv, std::string* text) {
    State& st = *state_;
    // A mark left from an earlier parse would make the first use of an option look like a repeat.
    for (OptionRule& s : st.rules) {
        s.given = false;
        s.raw.clear();
    }
    // --help and --version answer whatever else is there.
    for (int i = 1; i < argc; ++i) {
        // After "--" everything is an argument, so a --help there is not a request for help.
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0) {
            *text = help();
            return CLI_DONE;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            *text = std::string(st.program.name) + " " + cli_version() + "\n";
            return CLI_DONE;
        }
    }
    // Each option once, known, and with its value: said here in the
    // words every program uses, before CLI11 reads the line.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        // A lone "-" and words without a dash are arguments and left to CLI11. A word such as "-5"
        // in this place is looked up as an option.
        if (arg.size() < 2 || arg[0] != '-') continue;
        const size_t eq = arg.find('=');
        // Only the first = splits: "--name=a=b" gives the name "--name" and the value "a=b".
        // Without one, eq is npos and the whole word is the name.
        const std::string name = arg.substr(0, eq);
        if (name == "--help" || name == "--version") {
            *text = name + " takes no value";
            return CLI_ERROR;
        }
        OptionRule* s = st.find(name);
        if (!s) {
            *text = "unknown option " + cli_shown(name, 64);
            return CLI_ERROR;
        }
        if (s->given) {
            *text = name + " given twice";
            return CLI_ERROR;
        }
        s->given = true;
        if (s->kind == FLAG) {
            if (eq != std::string::npos) {
                *text = name + " takes no value";
                return CLI_ERROR;
            }
            continue;
        }
        if (eq != std::string::npos) {
            s->raw = arg.substr(eq + 1);
            // "--name=" gives nothing (CLI11 would say so in words of its own).
            if (s->raw.empty()) {
                *text = s->kind == TEXT ? name + " needs a value"
                                        : name + " takes " + range_text(*s) + ", not ''";
                return CLI_ERROR;
            }
            continue;
        }
        // A value may not look like an option ("-" alone is a value, and
        // so is a negative number, to be refused as one).
        if (i + 1 >= argc || (argv[i + 1][0] == '-' && argv[i + 1][1] != '\0' &&
                              !(argv[i + 1][1] >= '0' && argv[i + 1][1] <= '9'))) {
            *text = name + " needs a value";
            return CLI_ERROR;
        }
        // Stepping over the value keeps one such as "-5" from being looked up as an option on the
        // next turn.
        s->raw = argv[++i];
    }
    for (const OptionRule& s : st.rules)
        if (s.required && !s.given) {
            *text = s.name + " is required";
            return CLI_ERROR;
        }

    // CLI11 reads the line itself: each option's value (as given after a
    // space or an =), the arguments in order, anything left over.
    CLI::App app(st.program.about ? st.program.about : "", st.program.name);
    // Called without a name, this removes CLI11's built-in help flag; help() has already answered
    // the request.
    app.set_help_flag();
    app.allow_extras(false);
    app.positionals_at_end(false);
    // One slot per rule, sized before any option is added: CLI11 keeps references to the elements,
    // so the vector must not grow from here on. A flag's slot stays empty.
    std::vector<std::string> values(st.rules.size());
    for (size_t k = 0; k < st.rules.size(); ++k) {
        const OptionRule& s = st.rules[k];
        if (s.kind == FLAG)
            app.add_flag(s.name);
        else
            app.add_option(s.name, values[k])->allow_extra_args(false);
    }
    std::vector<std::string> args;
    if (st.args) app.add_option(st.arg_name, args);
    std::vector<std::string> line;
    // CLI11 takes the words of such a vector from its back, so they go in reversed, without the
    // program's name.
    for (int i = argc - 1; i >= 1; --i) line.push_back(argv[i]);
    // ExtrasError is itself a ParseError, so its handler must stand first or the leftover argument
    // would not be named.
    try {
        app.parse(line);
    } catch (const CLI::ExtrasError&) {
        const std::vector<std::string> extra = app.remaining();
        *text = "unexpected argument " + cli_shown(extra.empty() ? "" : extra.front(), 64);
        return CLI_ERROR;
    } catch (const CLI::ParseError& e) {
        *text = cli_shown(e.what(), 200);
        return CLI_ERROR;
    }
    if (st.args && args.size() < st.arg_min) {
        *text = args.empty() ? "no " + st.arg_name + " given" : "too few arguments";
        return CLI_ERROR;
    }
    // arg_max is also the index of the first argument too many: with a limit of 2, args[2] is the
    // third.
    if (st.args && args.size() > st.arg_max) {
        *text = "unexpected argument " + cli_shown(args[st.arg_max], 64);
        return CLI_ERROR;
    }

    for (size_t k = 0; k < st.rules.size(); ++k) {
        OptionRule& s = st.rules[k];
        if (!s.given) continue;
        // The value as CLI11 read it.
        const std::string& v = values[k];
        switch (s.kind) {
            case FLAG:
                *s.flag = true;
                break;
            case NUMBER: {
                uint64_t n = 0;
                if (!decimal_number(v, s.lo, s.hi, &n)) {
                    *text = s.name + " takes " + range_text(s) + ", not '" + cli_shown(v, 32) + "'";
                    return CLI_ERROR;
                }
                if (s.u64) *s.u64 = n;
                if (s.u32) *s.u32 = static_cast<uint32_t>(n);
                if (s.i32) *s.i32 = static_cast<int32_t>(n);
                break;
            }
            case FRACTION:
                if (!decimal_fraction(v, s.flo, s.fhi, s.real)) {
                    *text = s.name + " takes " + range_text(s) + ", not '" + cli_shown(v, 32) + "'";
                    return CLI_ERROR;
                }
                break;
            case TEXT:
                // Reached by an empty word after a space ("--name" followed by ""), which the
                // first pass lets through.
                if (v.empty()) {
                    *text = s.name + " needs a value";
                    return CLI_ERROR;
                }
                *s.str = v;
                break;
        }
    }
    // Replaces what the caller's vector held, and only once every option has passed.
    if (st.args) *st.args = args;
    text->clear();
    return CLI_RUN;
}

// Sorts parse's one text by outcome: false means *error is set; true means *answer is set if
// *answered is true, and otherwise that the program should go on. The string that does not apply
// is left as it was.
bool CliParser::parse_or_answer(int argc, const char* const* argv, bool* answered,
                                std::string* answer, std::string* error) {
    std::string text;
    const CliOutcome outcome = parse(argc, argv, &text);
    *answered = outcome == CLI_DONE;
    if (outcome == CLI_DONE) *answer = text;
    if (outcome == CLI_ERROR) *error = text;
    return outcome != CLI_ERROR;
}

std::string CliParser::usage_line(const std::string& why) const {
    const std::string name = state_->program.name;
    // For example "bmpc: too few arguments (see bmpc --help)".
    return name + ": " + why + " (see " + name + " --help)";
}

// Status 2 marks a bad command line, apart from the 1 that fail returns for work that went wrong.
// Neither ends the program; the caller returns the number.
int CliParser::usage_error(const std::string& why) const {
    std::fprintf(stderr, "%s\n", usage_line(why).c_str());
    return 2;
}

int CliParser::fail(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\n", state_->program.name, why.c_str());
    return 1;
}

// Callers return any result from 0 up and go on at -1, as bmpc_main does. Help goes to standard
// output, errors to standard error.
int CliParser::run(int argc, const char* const* argv) {
    std::string text;
    switch (parse(argc, argv, &text)) {
        case CLI_RUN:
            return -1;
        case CLI_DONE:
            std::fputs(text.c_str(), stdout);
            return 0;  // standard output is checked as it is closed (cli_finish_stdout)
        case CLI_ERROR:
            break;
    }
    return usage_error(text);
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at] of a character
// a terminal shows as itself, or 0: not for the C1 controls, the
// characters that are invisible or turn the text's direction, overlong
// forms, surrogates or what lies past U+10FFFF.
size_t shown_utf8(const std::string& text, size_t at) {
    // Reads as 0 past the end, which is no continuation byte, so a sequence cut off by the end of
    // the text fails the cont tests.
    const auto byte = [&](size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const auto cont = [&](size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    const unsigned lead = byte(0);
    uint32_t cp = 0;
    size_t n = 0;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, so the range starts at 0xC2. The bytes
    // C3 A9 give 3 << 6 | 0x29 = 0xE9, with a length of 2.
    if (lead >= 0xC2 && lead <= 0xDF && cont(1)) {
        cp = (lead & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && cont(1) && cont(2)) {
        cp = (lead & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        n = 3;
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    } else if (lead >= 0xF0 && lead <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        cp = (lead & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
             (byte(3) & 0x3Fu);
        n = 4;
        // Lead 0xF0 can still carry an overlong form and 0xF4 a value past the last code point, so
        // the decoded value is checked too.
        if (cp < 0x10000 || cp > 0x10FFFF) return 0;
    } else {
        return 0;
    }
    // Anything below 0xA0 that decodes here is a C1 control. The rest are the soft hyphen,
    // zero-width and direction marks, line and paragraph separators, the byte order mark and the
    // annotation marks.
    if (cp < 0xA0 || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
        (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
        (cp >= 0xFFF9 && cp <= 0xFFFB))
        return 0;
    return n;
}

}  // namespace

// Makes text from outside fit for a message. limit counts bytes of the source, not of the result:
// a byte shown in hex takes four characters.
std::string cli_shown(const std::string& text, size_t limit) {
    std::string out;
    size_t used = 0;
    while (used < text.size() && used < limit) {
        const unsigned char c = static_cast<unsigned char>(text[used]);
        // The backslash is written in hex too, so a "\x1B" typed in the text cannot be mistaken
        // for an escaped byte.
        if (c >= 0x20 && c <= 0x7E && c != '\\') {
            out += static_cast<char>(c);
            ++used;
            continue;
        }
        // Well-formed UTF-8 of a visible character stays as it is, whole
        // or not at all within the limit.
        if (const size_t n = shown_utf8(text, used); n > 0 && used + n <= limit) {
            out.append(text, used, n);
            used += n;
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof(hex), "\\x%02X", c);
        out += hex;
        ++used;
    }
    if (used < text.size()) out += "... (" + std::to_string(text.size() - used) + " more bytes)";
    return out;
}

bool cli_decimal(const std::string& text, uint64_t lo, uint64_t hi, uint64_t* value) {
    // The same rules as for a NUMBER option: digits only, both bounds included, *value untouched
    // on failure.
    return decimal_number(text, lo, hi, value);
}

const char* cli_version() { return QUILLAR_VERSION; }

namespace {

// Only the pointer is kept, so the name must last as long as the program; stop_now reads it from
// the signal handler.
const char* program_name = "";
// A count rather than a flag, so waits may nest or overlap.
std::atomic<int> waiting{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
void (*soft_stop)(int) = nullptr;
int (*stop_cleanup)() = nullptr;

// Appends text to line (of capacity cap) without the library: this runs
// in a signal handler.
size_t append(char* line, size_t at, size_t cap, const char* text) {
    while (*text && at + 1 < cap) line[at++] = *text++;
    // At most cap - 1 characters are used and no terminator is written; the length goes along with
    // the buffer instead.
    return at;
}

// Removes the unfinished output first, so that the message can say so, then ends the process at
// once. Signal 15 gives status 143.
[[noreturn]] void stop_now(int signal_number) {
    const int removed = stop_cleanup ? stop_cleanup() : 0;
    char line[256];
    size_t at = append(line, 0, sizeof line, program_name);
    at = append(line, at, sizeof line, ": stopped by signal ");
    char digits[8];
    int n = 0;
    // The digits come out last first (15 as '5', '1') and are copied back in reverse. The n == 0
    // test gives zero one digit.
    for (int v = signal_number; n == 0 || v > 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    while (n > 0 && at + 1 < sizeof line) line[at++] = digits[--n];
    if (removed > 0) at = append(line, at, sizeof line, "; the unfinished output was removed");
    at = append(line, at, sizeof line, "\n");
    proc_write_error(line, at);
    proc_exit_now(128 + signal_number);
}

void on_stop_signal(int signal_number) {
    // A program that stops between its steps does so itself, unless it is
    // held in a wait that would go on after the handler returns.
    if (soft_stop && waiting.load() == 0) {
        soft_stop(signal_number);
        // Returning lets the interrupted code resume and reach its own stopping point.
        return;
    }
    stop_now(signal_number);
}

}  // namespace

void cli_stop_softly(void (*on_stop)(int)) { soft_stop = on_stop; }

void cli_stop_cleanup(int (*remove_unfinished)()) { stop_cleanup = remove_unfinished; }

// Must be paired with cli_wait_end: while the count is above zero, a stop signal ends the process
// at once even if a soft stop is set.
void cli_wait_begin() { waiting.fetch_add(1); }

void cli_wait_end() { waiting.fetch_sub(1); }

// Belongs at the very end, as it closes stdout. With quiet a failure is returned but not printed.
bool cli_finish_stdout(const char* name, bool quiet) {
    // A write that failed before left its errno, unless something since
    // changed it.
    const int earlier = errno;
    const bool failed_before = std::ferror(stdout) != 0;
    // Cleared before each call, so that the code read afterwards belongs to that call.
    errno = 0;
    const bool flush_failed = std::fflush(stdout) != 0;
    const int flush_error = errno;
    errno = 0;
    const bool close_failed = std::fclose(stdout) != 0;
    const int close_error = errno;
    if (!failed_before && !flush_failed && !close_failed) return true;
    if (quiet) return false;
    // The later assignments win, so the earliest failure is the one reported; EIO stands in when
    // no code was left.
    int err = close_error;
    if (flush_failed) err = flush_error;
    if (failed_before) err = earlier;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", name,
                 proc_std_handle_was_closed(1) ? "standard output is closed"
                                               : std::strerror(err ? err : EIO));
    return false;
}

// The name is set before the handler is installed, because stop_now prints it.
int cli_main(const char* name, int argc, char** argv, int (*body)(int, char**)) {
    program_name = name;
    proc_set_name(name);
    proc_guard_std_handles();
    proc_catch_stop_signals(on_stop_signal);
    // Stays 1 if the body throws. bad_alloc is caught ahead of std::exception, its base, to get a
    // plain message.
    int status = 1;
    try {
        status = body(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, cli_shown(e.what(), 200).c_str());
    }
    // What the program printed is part of its result: lost, it is a failure.
    // A program that failed has said why already.
    if (!cli_finish_stdout(name, status != 0) && status == 0) status = 1;
    return status;
}
