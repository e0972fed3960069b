#include "dialogs/archiveerrorbox.h"

#include "app/archiveerrortext.h"
#include "platform/dui/messagebox.h"

void ShowArchiveError(HWND owner, const std::wstring& caption, const PelkArchive::ArchiveError& error,
                      const std::filesystem::path& subject) {
    const ArchiveErrorText described = DescribeArchiveError(error, subject);
    MessageBoxRecord box{.owner = owner,
                         .text = described.text,
                         .caption = caption,
                         .type = MB_ICONERROR,
                         .detail = described.detail};
    ShowMessageBox(box);
}
