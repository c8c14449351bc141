#include "tests/desktop/demo_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

bool child_start(ChildProcess* child, const std::vector<std::string>& argv, const ChildEnv& env,
                 const std::string& dir, const std::string& name) {
    child->out_path = dir + "/" + name + ".out";
    child->err_path = dir + "/" + name + ".err";
    child->status = -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        for (const auto& [key, value] : env.set) setenv(key.c_str(), value.c_str(), 1);
        for (const std::string& key : env.unset) unsetenv(key.c_str());
        int out = open(child->out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(child->err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    child->pid = pid;
    return true;
}

bool child_wait(ChildProcess* child, int timeout_ms) {
    if (child->pid <= 0) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(child->pid, &status, WNOHANG);
        if (r == child->pid) {
            child->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            child->pid = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child->pid, SIGKILL);
            waitpid(child->pid, &status, 0);
            child->pid = -1;
            child->status = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int child_run(const std::vector<std::string>& argv, const ChildEnv& env, const std::string& dir,
              const std::string& name, int timeout_ms) {
    ChildProcess child;
    if (!child_start(&child, argv, env, dir, name)) return -1;
    child_wait(&child, timeout_ms);
    return child.status;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string make_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillar-desktop-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}
