// Starts the real game binary as a child process, the way scripts and CI start it, with
// its own environment changes, and collects its exit code and output.
//
//     GameProcess g;                              // a fresh folder: g.dir
//     Outcome r = g.Run({"--headless", "--frames", "1"}, {{"DISPLAY", nullptr}});
//     pid_t pid = g.Spawn({...});  g.WaitForLine("scene ");  kill(pid, SIGTERM);  g.Finish();
// XDG_DATA_HOME points into the folder, so no run touches the real player's data; in
// sanitizer builds, leaks of system libraries are suppressed (system-libs.supp).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

struct Outcome {
    int code = -1;
    std::string out, err;
    int Lines() const {
        int n = 0;
        for (char c : err) n += c == '\n';
        return n;
    }
};

// An environment change: a null value unsets the variable.
using EnvChanges = std::vector<std::pair<const char*, const char*>>;

class GameProcess {
    TempDir temp_;  // first: dir is made from it

public:
    std::filesystem::path dir;
    mode_t umask = 022;

    GameProcess() : dir(temp_.path) {}
    ~GameProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (errFd_ >= 0) ::close(errFd_);
    }

    // Runs to the end.
    Outcome Run(std::vector<std::string> args, const EnvChanges& env = {}) {
        Spawn(std::move(args), env);
        return Finish();
    }

    // Starts the game; its stderr comes back through a pipe, read by WaitForLine/Finish.
    pid_t Spawn(std::vector<std::string> args, const EnvChanges& env = {}) {
        args.insert(args.begin(), SCRUBLA_GAME_BINARY);
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        const std::string out = (dir / "stdout.txt").string();
        const std::string data = (dir / "data").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (o >= 0) ::dup2(o, 1);
            ::umask(umask);
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
            // Sanitizer builds: what system libraries leak is not the game's.
            ::setenv("LSAN_OPTIONS",
                     "print_suppressions=0:suppressions=" SCRUBLA_SOURCE_DIR "/tests/app/system-libs.supp", 1);
            for (const auto& [name, value] : env) {
                if (value)
                    ::setenv(name, value, 1);
                else
                    ::unsetenv(name);
            }
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        errFd_ = fds[0];
        err_.clear();
        return pid_;
    }

    pid_t pid() const { return pid_; }

    // Reads the child's stderr until a line holds `fragment`; false at its end.
    bool WaitForLine(const std::string& fragment) {
        while (err_.find(fragment) == std::string::npos)
            if (!ReadSome()) return false;
        return true;
    }

    Outcome Finish() {
        while (ReadSome()) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        Outcome r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.err = err_;
        std::ifstream in(dir / "stdout.txt");
        std::stringstream s;
        s << in.rdbuf();
        r.out = s.str();
        return r;
    }

private:
    bool ReadSome() {
        char buf[4096];
        const ssize_t n = errFd_ >= 0 ? ::read(errFd_, buf, sizeof buf) : 0;
        if (n > 0) {
            err_.append(buf, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) return true;
        if (errFd_ >= 0) ::close(errFd_);
        errFd_ = -1;
        return false;
    }

    pid_t pid_ = -1;
    int errFd_ = -1;
    std::string err_;
};
