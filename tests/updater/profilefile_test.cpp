/*
 * Checks WriteUpdateRecord, which writes the [update] section of updatecfg.ini in the cache
 * folder, and CanBeRecorded, which decides whether an UpdateInfo's texts may be written at all.
 */
#include "updater/profilefile.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"
#include "updater/updaterecord.h"

namespace {

TEST(UpdaterRecord, NewFileHoldsTheKeysInOrder) {
    PelkTest::TempDir cache;
    PelkUpdater::UpdateInfo info{L"3.2.0.1", L"http://h/dl/p", L"AB-CD", true};
    ASSERT_TRUE(PelkUpdater::WriteUpdateRecord(cache.Path(), info, cache / "p"));
    // Keys come out as latestVersion, downloadUrl, installerPath, md5, forceUpdate. The installer
    // path sits between the URL and md5, and the flag is written as 1 or 0.
    EXPECT_EQ(PelkTest::ReadFile(cache / "updatecfg.ini"),
              "[update]\nlatestVersion=3.2.0.1\ndownloadUrl=http://h/dl/p\ninstallerPath=" +
                  (cache / "p").string() + "\nmd5=AB-CD\nforceUpdate=1\n");
    // Only the record remains, so no temporary file is left beside it.
    EXPECT_EQ(PelkTest::FolderListing(cache.Path()), std::vector<std::string>{"updatecfg.ini"});
}

TEST(UpdaterRecord, OtherKeysAndSectionsStay) {
    PelkTest::TempDir cache;
    PelkTest::WriteFile(
        cache / "updatecfg.ini",
        "; written by the installer\r\n[install]\r\npath=/opt/x\r\n\r\n[Update]\r\nMD5=old\r\n"
        "channel=beta\r\n\r\n[other]\r\nk=v\r\n");
    PelkUpdater::UpdateInfo info{L"3.2", L"http://h/p", L"", false};
    ASSERT_TRUE(PelkUpdater::WriteUpdateRecord(cache.Path(), info, "/c/p"));
    // Line ends become LF and the [Update] header keeps its case. The upper-case MD5 key is
    // rewritten as md5 in place, channel stays, and missing keys are appended at the end of the
    // section before its blank line.
    EXPECT_EQ(
        PelkTest::ReadFile(cache / "updatecfg.ini"),
        "; written by the installer\n[install]\npath=/opt/x\n\n[Update]\nmd5=\nchannel=beta\n"
        "latestVersion=3.2\ndownloadUrl=http://h/p\ninstallerPath=/c/p\nforceUpdate=0\n\n[other]\nk=v\n");
}

TEST(UpdaterRecord, ValueThatWouldSplitTheLineIsRefused) {
    // A server text with a line break would have become keys and sections of its own.
    PelkTest::TempDir cache;
    for (const std::wstring& bad : {std::wstring(L"3.2\r\ninstallerPath=/bin/sh"), std::wstring(L"3.2\n[x]"),
                                    std::wstring(L"3.2\0x", 5)}) {
        PelkUpdater::UpdateInfo info{bad, L"http://h/p", L"", false};
        EXPECT_FALSE(PelkUpdater::CanBeRecorded(info));
        EXPECT_FALSE(PelkUpdater::WriteUpdateRecord(cache.Path(), info, "/c/p"));
    }
    // A refused value writes no file at all.
    EXPECT_TRUE(PelkTest::FolderListing(cache.Path()).empty());
}

}  // namespace
