/*
 * Checks the drag-and-drop COM objects. FileDropDataObject runs its path callback only when a
 * target first asks for CF_HDROP data and keeps the result for later requests. Its format
 * enumerator follows the IEnumFORMATETC edge rules, and SimpleDropSource maps the escape key and
 * button state to cancel, drop or go on. PathsOf reads a CF_HDROP block back to check its layout
 * and size.
 */
#include "mainwindow/filedropdataobject.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// The paths of a CF_HDROP block, checking its header on the way.
std::vector<std::u16string> PathsOf(HGLOBAL block) {
    // The block holds a DROPFILES header, then NUL-ended UTF-16 paths, then one more NUL; memcpy
    // reads the header without assuming alignment.
    const auto* data = static_cast<const unsigned char*>(Com::GlobalLock(block));
    DROPFILES header{};
    std::memcpy(&header, data, sizeof header);
    // The paths start right after the 20-byte header, and fWide 1 marks them as wide characters.
    EXPECT_EQ(header.pFiles, 20u);
    EXPECT_EQ(header.fWide, 1);
    std::vector<std::u16string> paths;
    const auto* text = reinterpret_cast<const char16_t*>(data + header.pFiles);
    // An empty string is the final NUL that ends the list.
    while (*text) {
        paths.emplace_back(text);
        text += paths.back().size() + 1;
    }
    // Size is 20 plus two bytes per character, counting each path's NUL and the final NUL. A
    // single path "ab" gives 20 + 2 * (3 + 1) = 28.
    EXPECT_EQ(Com::GlobalSize(block),
              20 + 2 * (static_cast<size_t>(text - reinterpret_cast<const char16_t*>(data + 20)) + 1));
    return paths;
}

TEST(FileDropDataObject, ExtractsOnceWhenTheTargetFirstAsks) {
    int runs = 0;
    auto* object = new FileDropDataObject([&] {
        ++runs;
        // The empty path in the middle must not appear in the block, since an empty string would
        // end the list early.
        return std::vector<std::wstring>{L"/tmp/drag/文件\U0001F600.txt", L"", L"/tmp/drag/folder"};
    });
    FORMATETC format = FileDropDataObject::HdropFormat();
    EXPECT_EQ(object->QueryGetData(&format), S_OK);
    EXPECT_EQ(runs, 0) << "asking whether the format exists extracts nothing";
    // Any format other than CF_HDROP is refused with DV_E_FORMATETC and runs nothing.
    FORMATETC text = {1, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    EXPECT_EQ(object->GetData(&text, &medium), DV_E_FORMATETC);
    for (int call = 0; call < 2; ++call) {
        ASSERT_EQ(object->GetData(&format, &medium), S_OK);
        EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
        EXPECT_EQ(PathsOf(medium.hGlobal),
                  (std::vector<std::u16string>{u"/tmp/drag/文件\U0001F600.txt", u"/tmp/drag/folder"}))
            << "UTF-16, a character outside the basic plane as a surrogate pair";
        Com::ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(runs, 1) << "a second request reuses the list";
    EXPECT_EQ(object->Release(), 0u);

    auto* empty = new FileDropDataObject([&] {
        ++runs;
        return std::vector<std::wstring>{};
    });
    // The callback runs once for both calls (runs goes from 1 to 2), so an empty list is kept too,
    // and every request fails with E_FAIL.
    EXPECT_EQ(empty->GetData(&format, &medium), E_FAIL);
    EXPECT_EQ(empty->GetData(&format, &medium), E_FAIL);
    EXPECT_EQ(runs, 2);
    empty->Release();
}

TEST(FormatEtcEnumerator, ContractEdges) {
    FileDropDataObject object([] { return std::vector<std::wstring>{}; });
    IEnumFORMATETC* enumerator = nullptr;
    EXPECT_EQ(object.EnumFormatEtc(DATADIR_SET, &enumerator), E_NOTIMPL);
    EXPECT_EQ(enumerator, nullptr);
    ASSERT_EQ(object.EnumFormatEtc(DATADIR_GET, &enumerator), S_OK);
    FORMATETC formats[2]{};
    // Asking for more than one element requires a place to report how many were fetched.
    EXPECT_EQ(enumerator->Next(2, formats, nullptr), E_POINTER);
    ULONG fetched = 0;
    EXPECT_EQ(enumerator->Next(2, formats, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(formats[0].cfFormat, CF_HDROP);
    EXPECT_EQ(enumerator->Reset(), S_OK);
    // Skipping past the single format leaves the cursor at the end and reports S_FALSE.
    EXPECT_EQ(enumerator->Skip(5), S_FALSE);
    IEnumFORMATETC* copy = nullptr;
    ASSERT_EQ(enumerator->Clone(&copy), S_OK);
    EXPECT_EQ(copy->Next(1, formats, nullptr), S_FALSE) << "the clone keeps the cursor";
    copy->Release();
    enumerator->Release();
}

TEST(SimpleDropSource, EscapeCancelsReleaseDrops) {
    auto* source = new SimpleDropSource();
    // A nonzero escape flag cancels even with the button still held; a released button drops; a
    // held button goes on.
    EXPECT_EQ(source->QueryContinueDrag(1, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(0, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(0, MK_LBUTTON), S_OK);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source->Release(), 0u);
}

}  // namespace
