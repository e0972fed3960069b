#include "platform/dui/messagebox.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {

std::function<int(const MessageBoxRecord&)>& Answerer() {
    static std::function<int(const MessageBoxRecord&)> answerer;
    return answerer;
}

QMessageBox::Icon IconOf(UINT type) {
    switch (type & 0xF0) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

void SetMessageBoxAnswerer(std::function<int(const MessageBoxRecord&)> answerer) {
    Answerer() = std::move(answerer);
}

int MessageBoxW(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    if (Answerer()) return Answerer()({owner, text, caption, type});
    QMessageBox box(IconOf(type), QString::fromStdWString(caption), QString::fromStdWString(text),
                    QMessageBox::NoButton, Dui::WidgetFromHandle(owner));
    // A message box is a tool window: a title and a close button, nothing to minimise or maximise.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    std::vector<std::pair<QPushButton*, int>> buttons;
    const auto add = [&](const char* label, QMessageBox::ButtonRole role, int id) {
        buttons.emplace_back(box.addButton(QString::fromUtf8(label), role), id);
    };
    switch (type & 0xF) {
        case MB_OKCANCEL:
            add("确定", QMessageBox::AcceptRole, IDOK);
            add("取消", QMessageBox::RejectRole, IDCANCEL);
            break;
        case MB_YESNOCANCEL:
            add("是", QMessageBox::YesRole, IDYES);
            add("否", QMessageBox::NoRole, IDNO);
            add("取消", QMessageBox::RejectRole, IDCANCEL);
            break;
        case MB_YESNO:
            add("是", QMessageBox::YesRole, IDYES);
            add("否", QMessageBox::NoRole, IDNO);
            break;
        default:
            add("确定", QMessageBox::AcceptRole, IDOK);
            break;
    }
    box.exec();
    for (const auto& [button, id] : buttons) {
        if (box.clickedButton() == button) return id;
    }
    return (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
}
