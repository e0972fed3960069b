// CPaintManagerUI: the toolkit's process-wide settings (instance and resource folders, the shared
// look, the message loop) and, per window, the loaded skin with control look-up by name.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include "platform/dui/dpi.h"

class QApplication;
class QWidget;

class CPaintManagerUI {
public:
    // Process-wide: the folder of the executable, the skin folder beside it ("skin") and the shared
    // style sheet (skin/style.qss) with a CJK-capable font.
    static void Initialize(QApplication& application);
    static std::filesystem::path GetInstancePath();
    static std::filesystem::path GetResourcePath();
    static void SetResourcePath(const std::filesystem::path& path);
    // Runs the application's message loop until the last window quits it.
    static int MessageLoop();

    // Per window: loads skin file `relativePath` (under the resource path) into `host`. A missing or
    // unreadable skin leaves the window empty; it is not an error.
    bool LoadSkin(QWidget* host, const std::wstring& relativePath);
    QWidget* Root() const { return root_; }
    // The named control, or null when the skin has none.
    QWidget* FindControl(const std::wstring& name) const;
    template <typename Control>
    Control* FindControl(const std::wstring& name) const {
        return qobject_cast<Control*>(FindControl(name));
    }
    // Places a widget made in code into the named placeholder of the skin (it fills it).
    bool HostNativeWidget(const std::wstring& placeholder, QWidget* widget);
    CDPI* GetDPIObj() { return &dpi_; }

private:
    QWidget* root_ = nullptr;
    CDPI dpi_;
};
