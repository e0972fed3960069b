/*
 * Checks that a process which installed the temporary output cleanup deletes the output of its
 * live TemporaryOutputRegistration when a terminating signal arrives, and still dies by that same
 * signal. Each case runs in a forked child so the signal ends only the child. The parent then
 * inspects the wait status and the folder.
 */
#include "platform/system/temporaryoutputs.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using PelkTest::TempDir;
using PelkTest::WriteFile;

// Runs `body` in a child process and returns its wait status.
int InChild(const std::function<void()>& body) {
    // The child leaves by _exit so it never returns into the test framework; the parent gets the
    // raw status, ready for WIFSIGNALED and WEXITSTATUS.
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The temporary output of a split update part way: two finished volumes, one being written.
void WriteOutput(const std::filesystem::path& base) {
    // Each base gets four files: the base name itself, .001, .002 and .003.tmp.
    for (const char* suffix : {"", ".001", ".002", ".003.tmp"})
        WriteFile(base.native() + suffix, "partial");
}

// Fault: SIGINT, SIGTERM, SIGHUP and SIGXFSZ left NAME.pelktmp.PID files behind.
TEST(TemporaryOutputs, ASignalRemovesRegisteredOutputAndEndsTheProcessByIt) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        WriteOutput(dir / "x.7z.pelktmp.1");
        WriteOutput(dir / "y.7z.pelktmp.1");
        // With .004 missing, this file must be left in place, so only an unbroken run of volumes
        // belongs to the output.
        WriteFile(dir / "x.7z.pelktmp.1.005", "after a gap: not part of the output");
        const int status = InChild([&] {
            const rlimit noCore{0, 0};  // SIGXFSZ ends a process with a core dump
            ::setrlimit(RLIMIT_CORE, &noCore);
            Platform::InstallTemporaryOutputCleanup();
            { const Platform::TemporaryOutputRegistration ended(dir / "y.7z.pelktmp.1"); }
            const Platform::TemporaryOutputRegistration registration(dir / "x.7z.pelktmp.1");
            ::raise(signal);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(PelkTest::FolderListing(dir.Path()),
                  (std::vector<std::string>{"x.7z.pelktmp.1.005", "y.7z.pelktmp.1", "y.7z.pelktmp.1.001",
                                            "y.7z.pelktmp.1.002", "y.7z.pelktmp.1.003.tmp"}))
            << "only the registration alive at the signal counts";
    }
}

TEST(TemporaryOutputs, AnIgnoredSignalStaysIgnored) {
    TempDir dir;
    WriteOutput(dir / "x.7z.pelktmp.1");
    const int status = InChild([&] {
        ::signal(SIGHUP, SIG_IGN);
        Platform::InstallTemporaryOutputCleanup();
        const Platform::TemporaryOutputRegistration registration(dir / "x.7z.pelktmp.1");
        ::raise(SIGHUP);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // With SIGHUP ignored before the cleanup is installed, the raise does nothing, the child
    // reaches _exit(0) and all four files stay.
    EXPECT_EQ(PelkTest::FolderListing(dir.Path()).size(), 4u);
}

}  // namespace
