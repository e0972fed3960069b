#include "app/archiveerrortext.h"

#include <set>

#include <gtest/gtest.h>

#include "engine/libarchive/encryptedrar.h"
#include "engine/missingvolumes.h"
#include "platform/text/utf.h"

namespace {

using PelkArchive::ArchiveError;
using PelkArchive::ArchiveErrorCode;

std::string Utf8(const std::wstring& text) {
    return Platform::Utf8FromWide(text);
}

// The product's name is the one Latin word a sentence may hold.
bool HasLatinLetters(std::wstring text) {
    for (std::size_t at; (at = text.find(L"Pelk")) != std::wstring::npos;)
        text.erase(at, 4);
    for (wchar_t c : text) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) return true;
    }
    return false;
}

// Every code the engine can return has its own Chinese sentence; none repeats the engine's English.
TEST(ArchiveErrorText, EveryCodeHasItsOwnChineseSentence) {
    const struct {
        ArchiveErrorCode code;
        const wchar_t* englishMessage;  // what the engine says for it, which must not show through
        const wchar_t* says;            // a phrase the sentence must hold
    } rows[] = {
        {ArchiveErrorCode::None, L"", L"完成"},
        {ArchiveErrorCode::EngineNotLoaded, L"Cannot load 7z.dll", L"压缩引擎无法加载"},
        {ArchiveErrorCode::EngineInvalid, L"7z.dll does not expose the required archive ABI",
         L"压缩引擎文件已损坏"},
        {ArchiveErrorCode::Unsupported, L"Archive format is read-only", L"不支持"},
        {ArchiveErrorCode::InvalidArgument, L"No eligible source files were found", L"无效"},
        {ArchiveErrorCode::NotFound, L"Archive does not exist", L"找不到"},
        {ArchiveErrorCode::AccessDenied, L"Cannot open archive", L"没有访问权限"},
        {ArchiveErrorCode::NotArchive, L"File is not a supported archive", L"不是受支持的压缩包"},
        {ArchiveErrorCode::WrongPassword, L"The archive password is incorrect", L"密码错误"},
        {ArchiveErrorCode::DataError, L"Data Error", L"数据有误"},
        {ArchiveErrorCode::UnsafePath, L"Blocked unsafe archive path: ../x", L"已阻止不安全的路径"},
        {ArchiveErrorCode::Cancelled, L"Archive operation cancelled", L"已取消"},
        {ArchiveErrorCode::IoError, L"Cannot write output: /x", L"读写文件时出错"},
        {ArchiveErrorCode::Internal, L"Unhandled archive task failure", L"内部出错"},
    };
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(ArchiveErrorCode::Internal) + 1) << "a row per code";
    std::set<std::wstring> sentences;
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.code));
        const std::wstring sentence = ArchiveErrorSentence({row.code, 0, row.englishMessage});
        EXPECT_NE(sentence.find(row.says), std::wstring::npos) << Utf8(sentence);
        EXPECT_FALSE(HasLatinLetters(sentence)) << Utf8(sentence);
        EXPECT_EQ(sentence.back(), L'。') << Utf8(sentence);
        sentences.insert(sentence);
    }
    EXPECT_EQ(sentences.size(), std::size(rows)) << "no two codes share a sentence";
    EXPECT_EQ(ArchiveErrorSentence({static_cast<ArchiveErrorCode>(99), 0, L"?"}),
              ArchiveErrorSentence({ArchiveErrorCode::Internal, 0, L"?"}))
        << "a code this front end does not know reads as an internal failure";
    EXPECT_NE(ArchiveErrorSentence({ArchiveErrorCode::Unsupported, 0, PelkArchive::kEncryptedRarMessage})
                  .find(L"已加密"),
              std::wstring::npos)
        << "an encrypted RAR says why no password helps";
}

// A full disk, a file over the size limit and a read-only target say so, whether the engine
// recorded the Windows error itself or an HRESULT made from it; other failures keep the code's words.
TEST(ArchiveErrorText, WhatLiesBehindAnIoErrorIsNamed) {
    const struct {
        const char* name;
        ArchiveError error;
        const wchar_t* says;
    } rows[] = {
        {"disk full",
         {ArchiveErrorCode::IoError, ERROR_DISK_FULL, L"Cannot write output: /x"},
         L"磁盘空间不足"},
        {"disk full hresult",
         {ArchiveErrorCode::IoError, HRESULT_FROM_WIN32(ERROR_DISK_FULL), L"Archive update failed"},
         L"磁盘空间不足"},
        {"quota",
         {ArchiveErrorCode::IoError, ERROR_DISK_QUOTA_EXCEEDED, L"Cannot write output: /x"},
         L"磁盘空间不足"},
        {"file size limit",
         {ArchiveErrorCode::IoError, ERROR_FILE_TOO_LARGE, L"Cannot write output: /x"},
         L"文件太大"},
        {"read-only", {ArchiveErrorCode::IoError, ERROR_WRITE_PROTECT, L"Cannot create output: /x"}, L"只读"},
        {"other io",
         {ArchiveErrorCode::IoError, ERROR_IO_DEVICE, L"Cannot write output: /x"},
         L"读写文件时出错"},
        {"no system code", {ArchiveErrorCode::IoError, 0, L"Cannot read archive file"}, L"读写文件时出错"},
        {"disk full number under another code",
         {ArchiveErrorCode::DataError, ERROR_DISK_FULL, L"Data Error"},
         L"数据有误"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(ArchiveErrorSentence(row.error).find(row.says), std::wstring::npos)
            << Utf8(ArchiveErrorSentence(row.error));
    }
}

// A numbered volume that cannot be read as an archive points at the missing volume, not at the file.
TEST(ArchiveErrorText, AnUnreadableVolumeSetAsksForAllItsVolumes) {
    const struct {
        const char* subject;
        ArchiveErrorCode code;
        bool volumeSentence;
    } rows[] = {
        {"/in/photos.7z.001", ArchiveErrorCode::NotArchive, true},
        {"/in/photos.7z.002", ArchiveErrorCode::DataError, true},
        {"/in/photos.zip.003", ArchiveErrorCode::IoError, true},
        {"/in/photos.7z.001", ArchiveErrorCode::WrongPassword, false},
        {"/in/photos.7z", ArchiveErrorCode::NotArchive, false},
        {"/in/photos.7z.000", ArchiveErrorCode::NotArchive, false},
        {"", ArchiveErrorCode::DataError, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.subject);
        const std::wstring sentence = ArchiveErrorSentence({row.code, 0, L"x"}, row.subject);
        EXPECT_EQ(sentence.find(L"分卷") != std::wstring::npos, row.volumeSentence) << Utf8(sentence);
    }
}

// A set with volumes missing said only that it was incomplete: the sentence names them, with the
// set's size or its missing end when the engine knew it.
TEST(ArchiveErrorText, MissingVolumesAreNamed) {
    const struct {
        PelkArchive::MissingVolumes missing;
        std::wstring sentence;
    } rows[] = {
        {{{L"photos.7z.003"}, 0, false}, L"缺少分卷：photos.7z.003"},
        {{{L"photos.7z.003"}, 3, false}, L"缺少分卷：photos.7z.003（共 3 个分卷）"},
        {{{L"photos.zip.003"}, 0, true}, L"缺少分卷：photos.zip.003 及之后的分卷"},
        {{{L"a.7z.002", L"a.7z.005"}, 0, false}, L"缺少分卷：a.7z.002, a.7z.005"},
    };
    for (const auto& row : rows) {
        const ArchiveError error = PelkArchive::MissingVolumesError(row.missing);
        EXPECT_EQ(ArchiveErrorSentence(error, "/in/photos.7z.001"), row.sentence);
        EXPECT_EQ(DescribeArchiveError(error, "/in/photos.7z.001").detail, error.message);
    }
}

// The box text names the file on its own line; the engine's English is kept, as the detail only.
TEST(ArchiveErrorText, TheSubjectFollowsTheSentenceAndTheEnglishIsTheDetail) {
    const ArchiveError error{ArchiveErrorCode::WrongPassword, 0,
                             L"Archive cannot be opened with this password"};
    const ArchiveErrorText withPath = DescribeArchiveError(error, "/home/u/资料/secret.7z");
    EXPECT_EQ(withPath.text, ArchiveErrorSentence(error) + L"\n/home/u/资料/secret.7z");
    EXPECT_EQ(withPath.detail, L"Archive cannot be opened with this password");
    EXPECT_EQ(
        DescribeArchiveError(error, "given/secret.7z").text,
        ArchiveErrorSentence(error) + L"\n" + (std::filesystem::current_path() / "given/secret.7z").wstring())
        << "a path given relative to the working folder is named in full";
    const ArchiveErrorText withoutPath = DescribeArchiveError(error);
    EXPECT_EQ(withoutPath.text, ArchiveErrorSentence(error));
    EXPECT_EQ(withoutPath.detail, error.message);
}

}  // namespace
