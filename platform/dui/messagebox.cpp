/*
 * Shows Win32-style message boxes with QMessageBox, or hands each record to an installed answerer
 * instead. MessageBoxW packs its arguments into a record and goes through ShowMessageBox.
 * ShowMessageBox splits the type into an icon (upper nibble) and a button set (lower nibble),
 * builds the box and runs it modally. It then maps the clicked button back to an id. The answerer
 * is one function-local static shared by SetMessageBoxAnswerer and ShowMessageBox.
 */
#include "platform/dui/messagebox.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {

std::function<int(MessageBoxRecord&)>& Answerer() {
    static std::function<int(MessageBoxRecord&)> answerer;
    return answerer;
}

// Only the icon bits count: for 0x24 (MB_YESNO | MB_ICONQUESTION), 0x24 & 0xF0 is 0x20, so
// Question. Any other value gets no icon.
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

// File names may hold anything that looks like markup: every text is shown as it is.
void SetDetail(QMessageBox& box, const std::wstring& detail) {
    if (detail.empty()) return;
    box.setInformativeText(QString::fromStdWString(detail));
    // The secondary text's label is found as Qt's internal child with this object name. When it is
    // not found, the detail is still set and shows with QMessageBox's own label settings.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setProperty("styleClass", QStringLiteral("messageDetail"));
    }
}

}  // namespace

void SetMessageBoxAnswerer(std::function<int(MessageBoxRecord&)> answerer) {
    Answerer() = std::move(answerer);
}

int MessageBoxW(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    MessageBoxRecord box;
    box.owner = owner;
    box.text = text;
    box.caption = caption;
    box.type = type;
    return ShowMessageBox(box);
}

int ShowMessageBox(MessageBoxRecord& record) {
    // Reset before the answerer runs, so an answerer that leaves it alone reports unchecked.
    record.checked = false;
    if (Answerer()) return Answerer()(record);
    const UINT type = record.type;
    QMessageBox box(IconOf(type), QString::fromStdWString(record.caption),
                    QString::fromStdWString(record.text), QMessageBox::NoButton,
                    Dui::WidgetFromHandle(record.owner));
    box.setTextFormat(Qt::PlainText);
    SetDetail(box, record.detail);
    if (!record.checkLabel.empty())
        box.setCheckBox(new QCheckBox(QString::fromStdWString(record.checkLabel)));
    // A message box is a tool window: a title and a close button, nothing to minimise or maximise.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    std::vector<std::pair<QPushButton*, int>> buttons;
    const auto add = [&](const char* label, QMessageBox::ButtonRole role, int id) {
        buttons.emplace_back(box.addButton(QString::fromUtf8(label), role), id);
    };
    // The button set comes from the low nibble: 0x24 & 0xF is 4, MB_YESNO. MB_OK and any unknown
    // value get the single OK button.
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
    if (box.checkBox()) record.checked = box.checkBox()->isChecked();
    for (const auto& [button, id] : buttons) {
        if (box.clickedButton() == button) return id;
    }
    // No listed button was clicked, because the box closed some other way. A yes/no box has no
    // reject button and answers IDNO; every other box answers IDCANCEL.
    return (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
}
