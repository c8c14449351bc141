// Runs a program of the build as a child process, its output going to
// files, with changes to its environment; waits for it with a time limit.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct ChildProcess {
    pid_t pid = -1;
    std::string out_path;  // its stdout
    std::string err_path;  // its stderr
    int status = -1;       // exit status once it has ended; 128 + n for signal n
};

struct ChildEnv {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
};

// Starts argv[0] with argv, stdout and stderr into files under dir.
bool child_start(ChildProcess* child, const std::vector<std::string>& argv, const ChildEnv& env,
                 const std::string& dir, const std::string& name);
// Waits up to timeout_ms; true when it has ended (status then set). On a
// timeout the child is killed and false returned.
bool child_wait(ChildProcess* child, int timeout_ms);
// Runs to the end (killed after timeout_ms); the exit status, or -1.
int child_run(const std::vector<std::string>& argv, const ChildEnv& env, const std::string& dir,
              const std::string& name, int timeout_ms);

std::string read_text(const std::string& path);
std::vector<unsigned char> read_bytes(const std::string& path);
// A fresh directory under the system's temporary directory.
std::string make_temp_dir();
