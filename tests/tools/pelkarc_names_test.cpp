// pelkarc with names stored as bytes, which must decode the same whatever the locale.
#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;
using Files = std::vector<std::pair<std::string, std::string>>;

ProcessResult Pelkarc(std::vector<std::string> arguments, const std::string& input = {}) {
    arguments.insert(arguments.begin(), (BinaryFolder() / "pelkarc").string());
    return RunProcess(arguments, input);
}

void PelkarcOrFail(const std::vector<std::string>& arguments) {
    const auto result = Pelkarc(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

// Field 2 (the path) of every line of `pelkarc list`.
std::vector<std::string> ListedPaths(const std::string& listing) {
    std::vector<std::string> paths;
    for (size_t start = 0; start < listing.size();) {
        const size_t end = listing.find('\n', start);
        const std::string line = listing.substr(start, end - start);
        const size_t tab = line.find('\t');
        paths.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
        start = end == std::string::npos ? listing.size() : end + 1;
    }
    return paths;
}

TEST(PelkarcNames, ByteNamesDecodeAsUtf8WhateverTheLocale) {
    // pelkarc ran in the "C" locale, where the library turns each byte of a name stored as bytes
    // into its own character: 漢字.txt listed and extracted as "æ¼¢å\u00ad\u0097.txt".
    TempDir dir;
    WriteFile(dir / "漢字.txt", "data");
    RunOrFail({"sh", "-c", "echo 漢字.txt | cpio --quiet -o -H newc > k.cpio"}, dir.Path());
    MakeZipWithByteName(dir / "k.zip", "漢字.txt");
    const char* languages[] = {"C", "POSIX", nullptr};
    for (const char* archive : {"k.cpio", "k.zip"}) {
        for (const char* language : languages) {
            const std::string name = std::string(archive) + " with LANG " + (language ? language : "unset");
            ScopedEnvironmentVariable lang("LANG", language);
            ScopedEnvironmentVariable all("LC_ALL", nullptr);
            ScopedEnvironmentVariable ctype("LC_CTYPE", nullptr);
            const auto listing = Pelkarc({"list", (dir / archive).string()});
            EXPECT_EQ(ListedPaths(listing.out), (std::vector<std::string>{"漢字.txt"})) << name;
            const auto out = dir / ("out " + name);
            PelkarcOrFail({"extract", (dir / archive).string(), out.string()});
            EXPECT_EQ(FileTree(out), (Files{{"漢字.txt", "data"}})) << name;
        }
    }
}

}  // namespace
