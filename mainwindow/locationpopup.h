// The drop-down of quick locations under the address box: the desktop, "此电脑" with every drive,
// and the home folder with its usual sub-folders. Rebuilt each time it is shown; picking an entry
// navigates the main window.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

struct LocationTarget {
    bool computer = false;
    QString path;  // empty for the computer
};

class LocationPopup : public QWidget {
public:
    using Opener = std::function<void(const LocationTarget&)>;
    LocationPopup(QWidget* owner, Opener opener);

    // Rebuilds the tree; the entry matching the current location is selected (without navigating).
    void Build(bool showingComputer, const QString& currentFolder);
    QTreeWidget* Tree() const { return tree_; }
    // Opens the entry (as a click would): hides the popup and navigates.
    void OpenItem(QTreeWidgetItem* item);

private:
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, const LocationTarget& target);

    QTreeWidget* tree_;
    Opener opener_;
    bool populating_ = false;
};
