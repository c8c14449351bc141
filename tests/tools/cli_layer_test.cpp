// The command-line layer every program stands on: what it takes, what it
// refuses and the one line it says, on a small program of each kind of
// option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/cli/cli.h"

namespace {

const CliProgram PROGRAM = {"prog", "[--count N] [--level X] [--name TEXT] [--loud] FILE...",
                            "A program for the tests.", "Exit status: 0."};

struct Parsed {
    CliOutcome outcome;
    std::string text;
    uint32_t count = 7;
    double level = -1;
    std::string name;
    bool loud = false;
    std::vector<std::string> files;
};

Parsed parse(const std::vector<const char*>& args) {
    Parsed p;
    CliParser cli(PROGRAM);
    cli.number("--count", "N", uint32_t{1}, uint32_t{100}, &p.count, "how many (default 7)");
    cli.fraction("--level", "X", 0.0, 1.0, &p.level, "how loud");
    cli.text("--name", "TEXT", &p.name, "what to call it");
    cli.flag("--loud", &p.loud, "louder");
    cli.arguments("FILE", &p.files, 1, 2, nullptr);
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), args.begin(), args.end());
    p.outcome = cli.parse(static_cast<int>(argv.size()), argv.data(), &p.text);
    return p;
}

TEST(CliLayer, TakesWhatItKnows) {
    const struct {
        const char* name;
        std::vector<const char*> args;
        uint32_t count;
        double level;
        const char* text;
        bool loud;
        std::vector<std::string> files;
    } cases[] = {
        {"defaults kept", {"a"}, 7, -1, "", false, {"a"}},
        {"every option",
         {"--count", "12", "--level", "0.25", "--name", "x", "--loud", "a", "b"},
         12,
         0.25,
         "x",
         true,
         {"a", "b"}},
        {"values after =",
         {"--count=100", "--level=1", "--name=y=z", "a"},
         100,
         1,
         "y=z",
         false,
         {"a"}},
        {"leading zeros stay decimal", {"--count", "010", "a"}, 10, -1, "", false, {"a"}},
        {"arguments between options", {"a", "--loud", "b"}, 7, -1, "", true, {"a", "b"}},
        {"after -- nothing is an option", {"--", "--loud"}, 7, -1, "", false, {"--loud"}},
        {"a lone - is an argument", {"-"}, 7, -1, "", false, {"-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, CLI_RUN) << p.text;
        EXPECT_EQ(p.count, c.count);
        EXPECT_EQ(p.level, c.level);
        EXPECT_EQ(p.name, c.text);
        EXPECT_EQ(p.loud, c.loud);
        EXPECT_EQ(p.files, c.files);
    }
}

TEST(CliLayer, RefusesInOneLineNamingIt) {
    const struct {
        std::vector<const char*> args;
        const char* text;
    } cases[] = {
        {{"--bogus", "a"}, "unknown option --bogus"},
        {{"-c", "a"}, "unknown option -c"},
        {{"--count", "1", "--count", "2", "a"}, "--count given twice"},
        {{"--count=1", "--count", "2", "a"}, "--count given twice"},
        {{"--loud", "--loud", "a"}, "--loud given twice"},
        {{"--loud=yes", "a"}, "--loud takes no value"},
        {{"a", "--count"}, "--count needs a value"},
        {{"--count", "--loud", "a"}, "--count needs a value"},
        {{"--name=", "a"}, "--name needs a value"},
        {{"--count=", "a"}, "--count takes a whole number from 1 to 100, not ''"},
        {{"--count", "0", "a"}, "--count takes a whole number from 1 to 100, not '0'"},
        {{"--count", "101", "a"}, "not '101'"},
        {{"--count", "+5", "a"}, "not '+5'"},
        {{"--count", " 5", "a"}, "not ' 5'"},
        {{"--count", "5 ", "a"}, "not '5 '"},
        {{"--count", "0x5", "a"}, "not '0x5'"},
        {{"--count", "99999999999999999999999", "a"}, "not '99999999999999999999999'"},
        {{"--level", "1.5", "a"}, "--level takes a number from 0 to 1, not '1.5'"},
        {{"--level", ".5", "a"}, "not '.5'"},
        {{"--level", "1e-1", "a"}, "not '1e-1'"},
        {{"--level", "nan", "a"}, "not 'nan'"},
        {{}, "no FILE given"},
        {{"a", "b", "c"}, "unexpected argument c"},
        {{"--count", "\x1b[2J", "a"}, "not '\\x1B[2J'"},
        {{"--count", "-1", "a"}, "--count takes a whole number from 1 to 100, not '-1'"},
        {{"--level", "-0.5", "a"}, "--level takes a number from 0 to 1, not '-0.5'"},
        {{"--help=1"}, "--help takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.outcome, CLI_ERROR);
        EXPECT_NE(p.text.find(c.text), std::string::npos) << p.text;
        EXPECT_EQ(p.text.find('\n'), std::string::npos) << p.text;
    }
    // An unknown option of any length is named, cut short.
    const std::string huge = "--" + std::string(100000, 'x');
    const Parsed p = parse({huge.c_str(), "a"});
    EXPECT_EQ(p.outcome, CLI_ERROR);
    EXPECT_LT(p.text.size(), 200u) << p.text;
    EXPECT_NE(p.text.find("more bytes)"), std::string::npos) << p.text;
}

TEST(CliLayer, HelpAndVersionAnswerWhateverElseIsThere) {
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"--help"}, {"--bogus", "--help"}, {"--count", "0", "--help"}}) {
        const Parsed p = parse(args);
        EXPECT_EQ(p.outcome, CLI_DONE);
        EXPECT_EQ(p.text.rfind("usage: prog [--count N]", 0), 0u) << p.text;
        // The range joins the help's own remark; every option and the two
        // every program has are listed.
        EXPECT_NE(p.text.find("how many (default 7; a whole number from 1 to 100)"),
                  std::string::npos)
            << p.text;
        EXPECT_NE(p.text.find("  --help "), std::string::npos);
        EXPECT_NE(p.text.find("  --version "), std::string::npos);
        EXPECT_NE(p.text.find("\nExit status: 0.\n"), std::string::npos);
    }
    const Parsed v = parse({"a", "--version"});
    EXPECT_EQ(v.outcome, CLI_DONE);
    EXPECT_EQ(v.text, std::string("prog ") + cli_version() + "\n");
    // After -- they are arguments like any other.
    const Parsed after = parse({"--", "--help"});
    EXPECT_EQ(after.outcome, CLI_RUN);
    EXPECT_EQ(after.files, std::vector<std::string>{"--help"});
}

TEST(CliLayer, ShownTextIsEscapedAndCut) {
    const struct {
        std::string in;
        size_t limit;
        std::string out;
    } cases[] = {
        {"plain name.wav", 512, "plain name.wav"},
        {"a\nb\tc", 512, "a\\x0Ab\\x09c"},
        {"back\\slash", 512, "back\\x5Cslash"},
        {std::string("nul\0x", 5), 512, "nul\\x00x"},
        {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB5", 512,
         "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB5"},
        {"cut \xC3\xA9", 5, "cut \\xC3... (1 more bytes)"},
        {"lone \xC3 and \xA9", 512, "lone \\xC3 and \\xA9"},
        {"overlong \xC0\xAF", 512, "overlong \\xC0\\xAF"},
        {"C1 \xC2\x9B", 512, "C1 \\xC2\\x9B"},
        {"surrogate \xED\xA0\x80", 512, "surrogate \\xED\\xA0\\x80"},
        {"turned \xE2\x80\xAE", 512, "turned \\xE2\\x80\\xAE"},
        {"mark \xEF\xBB\xBF", 512, "mark \\xEF\\xBB\\xBF"},
        {"abcdefgh", 3, "abc... (5 more bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(cli_shown(c.in, c.limit), c.out);
}

}  // namespace
