/*
 * Tests TaskRunner, which runs one task at a time on a worker thread, gives it a CancellationToken
 * and passes the task's ArchiveError to a completion callback. The cases pin down that Start is
 * refused while a worker runs or has finished but was not joined, that exceptions escaping a task
 * become Internal errors with readable text, that Join called inside the completion detaches, that
 * destruction cancels and waits, and that each task starts with an uncancelled token.
 */
#include "engine/taskrunner.h"

#include <future>
#include <latch>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using PelkArchive::ArchiveError;
using PelkArchive::ArchiveErrorCode;
using PelkArchive::CancellationToken;
using PelkArchive::TaskRunner;

// Runs `task` to completion on a fresh runner and returns what the completion received.
ArchiveError RunToCompletion(TaskRunner::Task task) {
    TaskRunner runner;
    std::promise<ArchiveError> done;
    // The completion fulfils the promise, and get blocks the test until the worker has reported.
    EXPECT_TRUE(runner.Start(std::move(task), [&](const ArchiveError& error) { done.set_value(error); }));
    return done.get_future().get();
}

TEST(TaskRunner, SecondStartWhileBusyIsRefused) {
    TaskRunner runner;
    std::latch release(1);
    std::promise<ArchiveError> done;
    ASSERT_TRUE(runner.Start(
        [&](const CancellationToken&) {
            // Holding the task on the latch keeps the runner busy for the checks that follow.
            release.wait();
            return ArchiveError{};
        },
        [&](const ArchiveError& error) { done.set_value(error); }));
    EXPECT_TRUE(runner.IsBusy());
    // An empty completion is accepted here, so tasks whose result nobody needs can still run.
    EXPECT_FALSE(runner.Start([](const CancellationToken&) { return ArchiveError{}; }, {}));
    release.count_down();
    EXPECT_TRUE(done.get_future().get().Ok()) << "the first task ran undisturbed";
    // The completion has already run, but the worker thread is not yet joined, so Start is still
    // refused.
    EXPECT_FALSE(runner.Start([](const CancellationToken&) { return ArchiveError{}; }, {}))
        << "refused until the finished worker was joined";
    runner.Join();
    EXPECT_TRUE(runner.Start([](const CancellationToken&) { return ArchiveError{}; }, {}));
    EXPECT_FALSE(TaskRunner().Start({}, {})) << "an empty task is refused";
}

TEST(TaskRunner, EscapingExceptionsBecomeInternalErrors) {
    // Regression: exception text is UTF-8 here, and turning each byte into one unit garbled it.
    const ArchiveError chinese = RunToCompletion([](const CancellationToken&) -> ArchiveError {
        // The message is UTF-8 and must come back as the two wide characters of the expectation,
        // not one unit per byte.
        throw std::runtime_error("\xE6\x97\xA0\xE6\xB3\x95 /tmp/x");
    });
    EXPECT_EQ(chinese.code, ArchiveErrorCode::Internal);
    EXPECT_EQ(chinese.message, L"\u65E0\u6CD5 /tmp/x");

    const ArchiveError invalid = RunToCompletion(
        [](const CancellationToken&) -> ArchiveError { throw std::runtime_error("bad \xE4 byte"); });
    EXPECT_EQ(invalid.message, L"bad \uEFE4 byte") << "the byte is kept, escaped";

    // A thrown value that is not a std::exception gets the fixed message.
    const ArchiveError other = RunToCompletion([](const CancellationToken&) -> ArchiveError { throw 42; });
    EXPECT_EQ(other.code, ArchiveErrorCode::Internal);
    EXPECT_EQ(other.message, L"Unhandled archive task failure");
}

TEST(TaskRunner, JoinFromInsideTheCompletionDetaches) {
    TaskRunner runner;
    std::promise<void> joined;
    ASSERT_TRUE(runner.Start([](const CancellationToken&) { return ArchiveError{}; },
                             [&](const ArchiveError&) {
                                 // Join runs on the worker's own thread, which cannot wait for
                                 // itself; the runner must detach instead, or this completion
                                 // would never return.
                                 runner.Join();
                                 joined.set_value();
                             }));
    joined.get_future().get();
    EXPECT_TRUE(runner.Start([](const CancellationToken&) { return ArchiveError{}; }, {}))
        << "a detached worker no longer blocks the next start";
}

TEST(TaskRunner, CancelReachesTheTaskAndDestructionWaits) {
    std::promise<bool> sawCancel;
    {
        TaskRunner runner;
        std::latch started(1);
        ASSERT_TRUE(runner.Start(
            [&](const CancellationToken& token) {
                started.count_down();
                // Busy-waits until the destructor's cancel reaches the token.
                while (!token.IsCancelled())
                    std::this_thread::yield();
                sawCancel.set_value(true);
                return ArchiveError{ArchiveErrorCode::Cancelled, E_ABORT, L"cancelled"};
            },
            {}));
        // Waiting here makes the destructor run while the task is already looping, so the cancel
        // must reach a running task.
        started.wait();
    }  // destruction cancels and joins
    // get would block forever if destruction had not cancelled the task before joining it.
    EXPECT_TRUE(sawCancel.get_future().get());
}

TEST(TaskRunner, EachTaskGetsAFreshToken) {
    TaskRunner runner;
    // Cancelling an idle runner must not carry over into the next task's token.
    runner.Cancel();
    std::promise<bool> cancelled;
    ASSERT_TRUE(runner.Start(
        [&](const CancellationToken& token) {
            cancelled.set_value(token.IsCancelled());
            return ArchiveError{};
        },
        {}));
    EXPECT_FALSE(cancelled.get_future().get());
}

}  // namespace
