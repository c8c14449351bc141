// embed on the command line: the table it generates, and its refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EmbedCommand, WritesTheTableOrSaysWhyNot) {
    const fs::path dir = fs::path(testing::TempDir()) / ("quillar-embed-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "one.bin", std::ios::binary) << "AB";
    const std::string one = (dir / "one.bin").string();
    const std::string out = (dir / "table.cpp").string();
    const struct {
        const char* name;
        std::string args;
        int status;
        const char* message;  // part of stderr
    } cases[] = {
        {"a table", "--cpp " + out + " ONE=" + one, 0, ""},
        {"help", "--help", 0, ""},
        {"a folder as input", "--cpp " + out + " ONE=" + (dir / "folder").string(), 1,
         "Is a directory"},
        {"a missing input", "--cpp " + out + " ONE=" + (dir / "none").string(), 1,
         "No such file"},
        {"a name twice", "--cpp " + out + " ONE=" + one + " ONE=" + one, 2, "ONE given twice"},
        {"a bad name", "--cpp " + out + " one=" + one, 2, "bad entry"},
        {"a full disk", "--cpp /dev/full ONE=" + one, 1, "No space left on device"},
        {"no mode", out + " ONE=" + one, 2, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(out);
        const std::string err = (dir / "err.txt").string();
        const int raw = std::system(
            (std::string(EMBED_PATH) + " " + c.args + " > /dev/null 2> " + err).c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
        EXPECT_NE(read_text(err).find(c.message), std::string::npos) << read_text(err);
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(out));
        }
    }
    std::system((std::string(EMBED_PATH) + " --cpp " + out + " ONE=" + one).c_str());
    const std::string table = read_text(out);
    EXPECT_NE(table.find(" 65, 66,"), std::string::npos) << table;
    EXPECT_NE(table.find("{\"ONE\", res0, res0_size}"), std::string::npos) << table;
    EXPECT_NE(table.find("resource_table_count = 1;"), std::string::npos) << table;
    fs::remove_all(dir);
}

}  // namespace
