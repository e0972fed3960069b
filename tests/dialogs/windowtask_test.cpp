/*
 * Checks that an overwrite answer "for all" applies across one WindowTask run and is forgotten by
 * the next. ConflictWindow is both the window and the TaskView the task reports to. Its
 * custom-message handler passes messages to WindowTask::HandleMessage, and AskOverwrite records
 * each path and returns the scripted answer. The test builds a 7z of two files and opens one
 * session. Each case starts a task that extracts that session twice over old copies, then pumps
 * events until OnTaskFinished stores the result.
 */
#include "dialogs/windowtask.h"

#include <optional>

#include <gtest/gtest.h>

#include "platform/dui/windowimplbase.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;
using PelkArchive::OverwriteDecision;

// The message numbers the task posts to the window. HandleCustomMessage hands every custom message
// to the task to recognise.
constexpr TaskMessageNumbers kMessages{WM_APP + 1, WM_APP + 2, 0, WM_APP + 3};

// A window without a skin whose task asks it about conflicts and answers each with `answer`.
class ConflictWindow : public WindowImplBase, private TaskView {
public:
    // The task is given this object as its view, so all its reports come back to the overrides
    // below.
    ConflictWindow() : task(*this, kMessages) {}

    // Public so the test can set the answer and inspect the questions and result between runs.
    OverwriteDecision answer = OverwriteDecision::Skip;
    std::vector<std::filesystem::path> asked;
    std::optional<PelkArchive::ArchiveError> result;
    // Last: goes first, so its worker is joined before anything it reports to.
    WindowTask task;

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/none.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressConflictProbe"; }
    // `handled` takes the task's return value, so messages the task does not recognise go on to
    // the base window's handling.
    LRESULT HandleCustomMessage(UINT message, WPARAM, LPARAM lParam, BOOL& handled) override {
        handled = task.HandleMessage(message, lParam);
        return 0;
    }

private:
    // Progress is ignored; only conflicts and the final result matter here.
    void ShowTaskProgress(const PelkArchive::TaskProgress&) override {}
    OverwriteDecision AskOverwrite(const std::filesystem::path& path) override {
        asked.push_back(path);
        return answer;
    }
    // Storing the error is what the PumpUntil loop waits for.
    void OnTaskFinished(const PelkArchive::ArchiveError& finished) override { result = finished; }
};

// An answer "for all" conflicts belongs to the task, not to one engine operation: a task that
// extracts twice over existing files asks once in all, and the next task asks again.
TEST(WindowTask, AnAnswerForAllConflictsLastsForTheWholeTaskOnly) {
    // `questions` is how many times AskOverwrite must be called, and `replaced` is whether b.txt
    // ends up with the archive's content.
    struct Case {
        const char* name;
        OverwriteDecision answer;
        std::size_t questions;
        bool replaced;
    };
    TempDir dir;
    WriteFile(dir / "src/a.txt", "new a");
    WriteFile(dir / "src/b.txt", "new b");
    PelkArchive::CompressionOptions sevenZip;
    sevenZip.format = PelkArchive::ArchiveFormat::SevenZip;
    ASSERT_TRUE(
        LoadedEngine().Create(dir / "two.7z", {dir / "src/a.txt", dir / "src/b.txt"}, sevenZip, {}, {}).Ok());
    std::unique_ptr<PelkArchive::ArchiveSession> session;
    ASSERT_TRUE(LoadedEngine().Open(dir / "two.7z", session, L"").Ok());

    ConflictWindow window;
    window.task.SetWindow(window.Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100, 100));
    // Two extractions of two clashing files make 4 conflicts. Per-item answers are asked all 4
    // times, while an "all" answer is asked once and covers both extractions.
    for (const Case& c : {Case{"overwrite all", OverwriteDecision::OverwriteAll, 1, true},
                          Case{"overwrite each", OverwriteDecision::Overwrite, 4, true},
                          Case{"skip all", OverwriteDecision::SkipAll, 1, false},
                          Case{"skip each", OverwriteDecision::Skip, 4, false}}) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the old files, because the previous case may have replaced them.
        for (const char* target : {"one", "two"}) {
            for (const char* name : {"a.txt", "b.txt"})
                WriteFile(dir / target / name, "old");
        }
        window.answer = c.answer;
        window.asked.clear();
        window.result.reset();
        // Both Extract calls share the same token and callbacks. The first error returned ends the
        // work and becomes the task's result.
        const auto work = [&](const PelkArchive::CancellationToken& token,
                              const PelkArchive::TaskCallbacks& callbacks) {
            PelkArchive::ExtractOptions options;
            for (const char* target : {"one", "two"}) {
                options.destination = dir / target;
                if (auto error = LoadedEngine().Extract(session.get(), {}, options, token, callbacks);
                    !error.Ok())
                    return error;
            }
            return PelkArchive::ArchiveError{};
        };
        ASSERT_TRUE(window.task.Start(work));
        // A false result here means the wait ended without OnTaskFinished being called.
        ASSERT_TRUE(PumpUntil([&] { return window.result.has_value(); }));
        EXPECT_TRUE(window.result->Ok()) << Describe(*window.result);
        EXPECT_EQ(window.asked.size(), c.questions);
        for (const char* target : {"one", "two"})
            EXPECT_EQ(ReadFile(dir / target / "b.txt"), c.replaced ? "new b" : "old") << target;
    }
}

}  // namespace
