/*
 * Checks the application's dealings with the desktop and the process around it: opening links,
 * spawning programs, pausing on focus changes, quitting on signals, reachability and toasts. Links
 * are tested in two halves, first the argument list built from a URL, then a real child process
 * that writes down the arguments it got. Signals are only noted when they arrive and turn into a
 * quit request at the next poll. Much of this state is static, so the fixture resets it around its
 * tests.
 */
#include "engine/system/Application.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/system/QuitSignals.h"
#include "engine/system/Toast.h"
#include "support/TempDir.h"

namespace {

TEST(OpenLinkTest, OnlyWebAndMarketLinksBecomeOneArgument) {
    struct Case {
        std::string url;
        bool accepted;
    };
    // Shell characters are accepted because the link is passed as a single argument, while blanks,
    // line breaks, other schemes, a leading dash and a bare scheme are refused. The scheme matches
    // in either case. The last entry is 20 + 2100 = 2120 characters long and is refused for its
    // length.
    const Case cases[] = {
        {"https://example.org/a?b=c&d=$(rm -rf ~)", false},  // a blank inside
        {"https://example.org/a?b=c&d=$(touch;x)`y`", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"market://details?id=org.example.game", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.org", false},
        {"--help", false},
        {"https://example.org/\nsecond", false},
        {"", false},
        {"https://example.org/" + std::string(2100, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto argv = eng::Application::OpenLinkCommand(c.url);
        if (c.accepted)
            EXPECT_EQ(argv, (std::vector<std::string>{"xdg-open", c.url}));
        else
            EXPECT_TRUE(argv.empty());
    }
    // The capture starts after the loop, so the count covers the OpenURL call alone.
    eng::LogCapture cap;
    EXPECT_FALSE(eng::Application::OpenURL("file:///etc/passwd"));
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning), 1);
}

// The spawned program sees the link as one argument, shell characters and all.
TEST(OpenLinkTest, SpawnPassesArgumentsWithoutAShell) {
    TempDir dir;
    const std::string script = dir.path + "/opener";
    // The script writes the argument count and then each argument, with a bar after each, to a
    // file named after itself. One argument thus reads as 1, a bar, the URL and a bar. The
    // temporary stream closes at the end of the statement, before the script is run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.out\"\n";
    ::chmod(script.c_str(), 0755);
    // If a shell ever read this text, the touch would create the file whose absence is checked
    // below.
    const std::string url = "https://example.org/?q=$(touch " + dir.path + "/pwned);x`id`";
    int pid = eng::SpawnProcess({script, url});
    ASSERT_GT(pid, 0);
    int status = 0;
    // Waiting reaps the child and makes sure its output is complete before it is read.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::ifstream in(script + ".out");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "1|" + url + "|");
    EXPECT_NE(::access((dir.path + "/pwned").c_str(), F_OK), 0);

    eng::LogCapture cap;
    // A program that can't be started is reported to the caller as -1, with one error in the log,
    // and not as a child that fails later.
    EXPECT_EQ(eng::SpawnProcess({dir.path + "/missing-program"}), -1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
}

// Records the order of the pause calls, not just their number, so a repeated value would be seen.
struct PauseProbe : eng::Component {
    std::vector<bool> calls;
    int quits = 0;
    void OnApplicationPause(bool p) override { calls.push_back(p); }
    void OnApplicationQuit() override { ++quits; }
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::Get().Reset();
        eng::Application::ResetState();
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        eng::Application::ResetState();
        // A handler left installed, or a signal still pending, would carry over into later tests.
        eng::QuitSignals::Uninstall();
        eng::QuitSignals::Clear();
    }
};

TEST_F(ApplicationTest, FocusLossAndMinimisingPauseOncePerChange) {
    auto* probe = eng::GameObject::Create("probe")->AddComponent<PauseProbe>();
    eng::Engine::Get().Step(0.016f);
    using eng::Application::SetFocused;
    using eng::Application::SetMinimised;
    SetFocused(false);
    SetMinimised(true);   // still paused: no second call
    SetFocused(true);     // minimised: still paused
    SetMinimised(false);  // resumes
    SetFocused(true);
    // The game is paused while it is unfocused or minimised, and the callback runs only when that
    // result flips. Five setter calls make two flips: true at the first, false at the fourth.
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(eng::Engine::Get().paused());
}

TEST_F(ApplicationTest, QuitSignalBecomesAQuitRequest) {
    eng::QuitSignals::Install();
    EXPECT_FALSE(eng::Application::PollQuitSignals());
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        // Clears the quit request of the previous round, which would otherwise fail the check made
        // before polling.
        eng::Engine::Get().Reset();
        ::raise(sig);
        EXPECT_EQ(eng::QuitSignals::LastSignal(), sig);
        EXPECT_FALSE(eng::Engine::Get().quitRequested());  // nothing happens inside the handler
        EXPECT_TRUE(eng::Application::PollQuitSignals());
        EXPECT_TRUE(eng::Engine::Get().quitRequested());
        EXPECT_FALSE(eng::QuitSignals::Pending());
    }
    EXPECT_STREQ(eng::QuitSignals::Name(SIGHUP), "SIGHUP");
}

// `timeout` signals the game and its process group, so two arrive before the loop polls;
// none of them may end the process before it has saved.
TEST_F(ApplicationTest, UnpolledSignalsInAnyNumberStayOneQuitRequest) {
    // The signals are raised in a child, so one that isn't caught ends the child and not the test
    // run.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        eng::QuitSignals::Install();
        for (int round = 0; round < 3; ++round)
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::raise(sig);
        // Twelve signals are pending as one: the first poll takes them, the second finds nothing.
        // The child leaves through _exit so that it doesn't run the exit handlers copied from the
        // test process.
        const bool first = eng::Application::PollQuitSignals();
        const bool second = eng::Application::PollQuitSignals();
        ::_exit(first && !second && eng::QuitSignals::LastSignal() == SIGQUIT ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ApplicationTest, ReachabilityCanBePinned) {
    eng::Application::SetInternetReachableOverride(false);
    EXPECT_FALSE(eng::Application::InternetReachable());
    eng::Application::SetInternetReachableOverride(true);
    EXPECT_TRUE(eng::Application::InternetReachable());
    // Removes the pin, which would otherwise outlive the test.
    eng::Application::SetInternetReachableOverride(std::nullopt);
}

TEST(ToastTest, GoesToTheLogUntilAHandlerIsInstalled) {
    eng::LogCapture cap;
    eng::Toast::Show("No internet connection!");
    EXPECT_TRUE(cap.Contains("No internet connection!"));
    std::vector<std::string> shown;
    eng::Toast::SetHandler([&](const std::string& m) { shown.push_back(m); });
    eng::Toast::Show("hello");
    // The handler holds a reference to a local vector, so it has to go before the test returns.
    eng::Toast::SetHandler({});
    EXPECT_EQ(shown, std::vector<std::string>{"hello"});
    EXPECT_FALSE(cap.Contains("hello"));
}

}  // namespace
