/*
 * Builds and runs the quick-location popup: a frameless Qt::Popup holding a tree without a header,
 * whose items each carry their target in a custom data role, either a folder path or the
 * ":computer" marker. Build repopulates the tree from the desktop, the drive list and the home
 * folder's standard sub-folders, and selects the entry for the current location. OpenItem turns a
 * clicked, activated or keyboard-selected item back into a LocationTarget for the opener. The
 * populating_ flag tells Build's own selection change apart from the user's.
 */
#include "mainwindow/locationpopup.h"

#include <sys/stat.h>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "mainwindow/folderlisting.h"

namespace {

// A role above Qt::UserRole keeps the target apart from the data Qt's own roles hold.
constexpr int kTargetRole = Qt::UserRole + 1;

}  // namespace

LocationPopup::LocationPopup(QWidget* owner, Opener opener)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint),
      tree_(new QTreeWidget(this)),
      opener_(std::move(opener)) {
    setObjectName(QStringLiteral("PelkCompressLocationPopup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(tree_);
    tree_->setObjectName(QStringLiteral("locationTree"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    tree_->setIconSize(QSize(16, 16));
    // Clicking or activating an entry opens it, like a menu, so a single click both hides the
    // popup and navigates.
    QObject::connect(tree_, &QTreeWidget::itemClicked, this,
                     [this](QTreeWidgetItem* item) { OpenItem(item); });
    QObject::connect(tree_, &QTreeWidget::itemActivated, this,
                     [this](QTreeWidgetItem* item) { OpenItem(item); });
    // A change of current item also opens the entry, so arrow keys navigate at once. This happens
    // only while the popup is visible and not while Build is selecting the match.
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!populating_ && item && isVisible()) OpenItem(item);
    });
}

QTreeWidgetItem* LocationPopup::AddItem(QTreeWidgetItem* parent, const QString& text,
                                        const LocationTarget& target) {
    // One icon provider, made on the first call, serves every later call.
    static const QFileIconProvider icons;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, text);
    item->setIcon(
        0, target.computer ? icons.icon(QFileIconProvider::Computer) : icons.icon(QFileIconProvider::Folder));
    // The computer entry has no path, so it is stored as the text ":computer". OpenItem maps that
    // text back to a computer target, maps any other non-empty text to a folder, and ignores empty
    // text.
    item->setData(0, kTargetRole, target.computer ? QStringLiteral(":computer") : target.path);
    return item;
}

void LocationPopup::Build(bool showingComputer, const QString& currentFolder) {
    populating_ = true;
    tree_->clear();
    QTreeWidgetItem* match = nullptr;
    const auto consider = [&](QTreeWidgetItem* item, const LocationTarget& target) {
        // Only the first match is kept, so when two entries name the same folder, the one added
        // earlier is selected.
        if (match) return;
        // Folders are compared as file-system objects, so two spellings of the same folder still
        // match. The computer entry matches only when the window is showing the drive list.
        if (target.computer ? showingComputer
                            : (!currentFolder.isEmpty() && SameFileObject(target.path, currentFolder)))
            match = item;
    };
    const auto add = [&](QTreeWidgetItem* parent, const QString& text, const LocationTarget& target) {
        QTreeWidgetItem* item = AddItem(parent, text, target);
        consider(item, target);
        return item;
    };
    if (const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        !desktop.isEmpty())
        add(nullptr, QStringLiteral("桌面"), {false, desktop});
    QTreeWidgetItem* computer = add(nullptr, QStringLiteral("此电脑"), {true, {}});
    for (const ListItem& drive : ListDrives()) {
        // Rows without a path, such as the parent-folder row that ListDrives starts with, are
        // skipped.
        if (!drive.path.isEmpty()) add(computer, drive.name, {false, drive.path});
    }
    computer->setExpanded(true);
    if (const QString home = QDir::homePath(); !home.isEmpty()) {
        const QString name = QFileInfo(home).fileName();
        QTreeWidgetItem* profile = add(nullptr, name.isEmpty() ? home : name, {false, home});
        const std::pair<QStandardPaths::StandardLocation, const char*> children[] = {
            {QStandardPaths::DownloadLocation, "下载"},
            {QStandardPaths::PicturesLocation, "图片"},
            {QStandardPaths::MoviesLocation, "视频"},
            {QStandardPaths::DocumentsLocation, "文档"},
            {QStandardPaths::MusicLocation, "音乐"}};
        for (const auto& [location, text] : children) {
            const QString folder = QStandardPaths::writableLocation(location);
            // A standard location is left out when it is unknown, is not a folder, or has the same
            // text as the home folder.
            if (!folder.isEmpty() && QFileInfo(folder).isDir() && folder != home)
                add(profile, QString::fromUtf8(text), {false, folder});
        }
        profile->setExpanded(true);
    }
    // setCurrentItem emits currentItemChanged; populating_ is still true at this point, so
    // selecting the match doesn't navigate.
    if (match) tree_->setCurrentItem(match);
    populating_ = false;
}

void LocationPopup::OpenItem(QTreeWidgetItem* item) {
    // Hiding comes first, so even a null item closes the popup.
    hide();
    if (!item) return;
    const QString data = item->data(0, kTargetRole).toString();
    if (data == QStringLiteral(":computer")) {
        opener_({true, {}});
    } else if (!data.isEmpty()) {
        opener_({false, data});
    }
}
