/*
 * Builds a flat button whose menu holds the automatic entry, a separator, then one checkable entry
 * for each encoding the library lists; picking an entry only passes that encoding to the callback.
 * Show later checks the entry that matches the choice and writes the encoding actually used into
 * the text.
 */
#include "mainwindow/nameencodingbutton.h"

#include <QActionGroup>
#include <QMenu>

using PelkArchive::NameEncoding;

namespace {

QString LabelOf(NameEncoding encoding) {
    return QString::fromWCharArray(PelkArchive::InfoOf(encoding).label);
}

}  // namespace

NameEncodingButton::NameEncodingButton(QWidget* parent, std::function<void(NameEncoding)> chosen)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("name_encoding"));
    setFlat(true);
    setToolTip(QStringLiteral("压缩包内文件名的编码"));
    auto* menu = new QMenu(this);
    // The group keeps the checkable entries exclusive, so at most one of them is checked at a
    // time.
    auto* group = new QActionGroup(menu);
    const auto add = [&](NameEncoding encoding, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setData(static_cast<int>(encoding));
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, this, [chosen, encoding] { chosen(encoding); });
    };
    add(NameEncoding::Automatic, QStringLiteral("自动检测"));
    menu->addSeparator();
    for (const auto& info : PelkArchive::NameEncodings())
        add(info.encoding, LabelOf(info.encoding));
    setMenu(menu);
}

void NameEncodingButton::Show(NameEncoding choice, NameEncoding used) {
    for (QAction* action : menu()->actions()) {
        // Separators carry no data, so they are skipped; every other entry's stored integer is
        // compared with the choice.
        if (!action->isSeparator()) action->setChecked(action->data().toInt() == static_cast<int>(choice));
    }
    setText(choice == NameEncoding::Automatic ? QStringLiteral("文件名编码：自动（%1）").arg(LabelOf(used))
                                              : QStringLiteral("文件名编码：%1").arg(LabelOf(used)));
}
