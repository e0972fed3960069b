/*
 * Checks the updater's URL helpers against tables: CrackUrl splitting a URL into its parts and
 * refusing anything that is not an absolute http or https URL, RequestUrl building a URL back from
 * those parts, ResolveRedirect turning a Location header into the next URL, and
 * InstallerNameFromUrl naming the cached package.
 */
#include "updater/urls.h"

#include <gtest/gtest.h>

namespace {

using PelkUpdater::UrlParts;

TEST(UpdaterUrls, CrackGivesSchemeHostPathAndPort) {
    UrlParts parts;
    // The scheme and host keep their case, the query stays part of the path, and an HTTPS scheme
    // sets secure.
    ASSERT_TRUE(PelkUpdater::CrackUrl(L"HTTPS://Example.com:8443/a/b.exe?x=1&y=2", parts));
    EXPECT_EQ(parts.scheme, L"HTTPS");
    EXPECT_EQ(parts.hostName, L"Example.com");
    EXPECT_EQ(parts.path, L"/a/b.exe?x=1&y=2");
    EXPECT_EQ(parts.port, 8443);
    EXPECT_TRUE(parts.secure);
    // A URL without a path gets "/" and, with no port given, port 80.
    ASSERT_TRUE(PelkUpdater::CrackUrl(L"http://127.0.0.1", parts));
    EXPECT_EQ(parts.path, L"/");
    EXPECT_EQ(parts.port, 80);
    EXPECT_FALSE(parts.secure);
    // A bracketed IPv6 host with a port survives a round trip through RequestUrl unchanged.
    ASSERT_TRUE(PelkUpdater::CrackUrl(L"http://[::1]:81/x", parts));
    EXPECT_EQ(PelkUpdater::RequestUrl(parts), L"http://[::1]:81/x");
}

TEST(UpdaterUrls, CrackRefusesWhatIsNoHttpUrl) {
    UrlParts parts;
    // Refused are: empty text, relative paths, file and ftp schemes, a missing host, a raw space,
    // and CR LF that would inject a header.
    for (const wchar_t* url : {L"", L"/relative/path", L"file:///etc/passwd", L"ftp://host/file", L"http://",
                               L"http://host/a b", L"http://host/x\r\nX-Injected: 1"})
        EXPECT_FALSE(PelkUpdater::CrackUrl(url, parts)) << url;
}

struct RedirectCase {
    const char* name;
    const wchar_t* current;
    const wchar_t* location;
    const wchar_t* expected;
};

class ResolveRedirectTable : public testing::TestWithParam<RedirectCase> {};

TEST_P(ResolveRedirectTable, GivesTheNextUrl) {
    const auto& row = GetParam();
    EXPECT_EQ(PelkUpdater::ResolveRedirect(row.current, row.location), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Updater, ResolveRedirectTable,
    testing::Values(
        RedirectCase{"Absolute", L"http://a/x", L"https://b:9/y?z", L"https://b:9/y?z"},
        RedirectCase{"Rooted", L"http://a/api/v1/checkupdates", L"/other", L"http://a/other"},
        RedirectCase{"RelativeCutsQuery", L"http://a/api/v1/checkupdates?x=1", L"next/check",
                     L"http://a/api/v1/next/check"},
        RedirectCase{"RelativeFromRoot", L"http://a", L"next", L"http://a/next"},
        // By the letter a relative Location dropped the port and went to port 80.
        RedirectCase{"RootedKeepsPort", L"http://127.0.0.1:8080/a/b", L"/c", L"http://127.0.0.1:8080/c"},
        RedirectCase{"RelativeKeepsPort", L"http://127.0.0.1:8080/a/b", L"c", L"http://127.0.0.1:8080/a/c"},
        RedirectCase{"DefaultPortNotWritten", L"https://a:443/x", L"/y", L"https://a/y"},
        // By the letter "//host/path" became a path on the current host.
        RedirectCase{"SchemeRelative", L"https://a:8443/x", L"//b/y", L"https://b/y"},
        RedirectCase{"UpperCaseSchemeIsRelative", L"http://a/d/x", L"HTTP://b/", L"http://a/d/HTTP://b/"},
        RedirectCase{"BrokenCurrentKeepsLocation", L"not a url", L"/x", L"/x"}),
    [](const auto& info) { return std::string(info.param.name); });

// A last segment of 300 characters, which the table expects to fall back to the default name.
const std::wstring kLongNameUrl = L"http://h/" + std::wstring(300, L'a');

struct NameCase {
    const char* name;
    const wchar_t* url;
    const wchar_t* expected;
};

class InstallerNameTable : public testing::TestWithParam<NameCase> {};

TEST_P(InstallerNameTable, NamesThePackageInsideTheCache) {
    const auto& row = GetParam();
    EXPECT_EQ(PelkUpdater::InstallerNameFromUrl(row.url), row.expected);
}

// Any name that is empty, a path step, holds a colon or backslash, comes from text that is no URL,
// collides with the cache's own files or is too long becomes "PelkCompressUpdate". The
// "RecordName" case shows this collision check ignores case.
INSTANTIATE_TEST_SUITE_P(
    Updater, InstallerNameTable,
    testing::Values(NameCase{"LastSegmentWithoutQuery", L"http://h/dl/PelkCompress_3.2.exe?channel=x",
                             L"PelkCompress_3.2.exe"},
                    NameCase{"NotDecoded", L"http://h/dl/a%20b.run", L"a%20b.run"},
                    NameCase{"RootPath", L"http://h/", L"PelkCompressUpdate"},
                    NameCase{"NoPath", L"http://h", L"PelkCompressUpdate"},
                    NameCase{"DotDot", L"http://h/a/..", L"PelkCompressUpdate"},
                    NameCase{"Colon", L"http://h/a:b", L"PelkCompressUpdate"},
                    NameCase{"Backslash", L"http://h/a\\b", L"PelkCompressUpdate"},
                    NameCase{"NotAUrl", L"PelkCompress_3.2.exe", L"PelkCompressUpdate"},
                    // A name of the cache's own files would overwrite them or be taken for a leftover.
                    NameCase{"RecordName", L"http://h/UpdateCfg.ini", L"PelkCompressUpdate"},
                    NameCase{"LogName", L"http://h/updater.log", L"PelkCompressUpdate"},
                    NameCase{"DownloadSuffix", L"http://h/x.download", L"PelkCompressUpdate"},
                    NameCase{"TooLong", kLongNameUrl.c_str(), L"PelkCompressUpdate"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
