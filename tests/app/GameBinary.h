// GameBinary: a test fixture that runs the real game binary as a child process, the way
// scripts and CI start it, in a folder of its own (XDG_DATA_HOME points inside it).
//     Outcome r = Start({"--headless", "--frames", "3"});   // r.code, r.out, r.err
//     Outcome t = Run({SCRUBLA_PREVIEW_BINARY, "--out", d});  // another program
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scrubla_test {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out, err;
};

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameBinary : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("scrubla_app_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "content" / "scenes");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The game with these arguments.
    Outcome Start(std::vector<std::string> args) {
        args.insert(args.begin(), SCRUBLA_GAME_BINARY);
        return Run(std::move(args));
    }
    // Any program: args[0] is its path.
    Outcome Run(std::vector<std::string> args) {
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        Outcome r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = ReadAll(out);
        r.err = ReadAll(err);
        return r;
    }
};

}  // namespace scrubla_test
