// What the shell-extension tests share: a private registry, the built handler, a recorder program
// standing in for the main program, and a host that builds the menu for a selection.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shell/shellhost.h"
#include "tests/support/testsupport.h"

namespace ShellTest {

std::filesystem::path HandlerLibrary();
std::filesystem::path RecorderProgram();

// What the recorder wrote: its arguments, then its working folder.
struct Record {
    std::vector<std::string> arguments;
    std::string workingFolder;
};

class ShellFixture : public ::testing::Test {
protected:
    PelkTest::TempDir dir;  // the selection's files
    PelkTest::TempDir registry;
    PelkTest::TempDir recordings;
    PelkTest::ScopedEnvironmentVariable registryFolder{"PELK_REGISTRY_FOLDER", registry.Path().c_str()};
    PelkTest::ScopedEnvironmentVariable recorderFolder{"PELK_RECORDER_FOLDER", recordings.Path().c_str()};

    // Records `program` as AppPath under HKEY_CURRENT_USER, as the installation does.
    static void SetAppPath(const std::wstring& program);
    void UseRecorder() { SetAppPath(RecorderProgram().wstring()); }
    // The recorder's record, once it is there (the test fails after a deadline).
    Record WaitForRecord() const;
    bool HasRecord() const { return std::filesystem::exists(recordings / "record"); }
};

// A host with the handler loaded and initialised with `selection`; the menu built by
// QueryContextMenu with the default identifiers.
class BuiltMenu {
public:
    explicit BuiltMenu(const std::vector<std::filesystem::path>& selection, UINT flags = CMF_NORMAL);
    Platform::ShellExtensionHost host;
    HRESULT built = E_FAIL;
    std::vector<std::wstring> Verbs() const;
    std::wstring Text(size_t index) const;
};

std::string Hex(HRESULT result);

}  // namespace ShellTest
