// The file list's views: a drag that starts on them goes to the window instead of Qt's own item
// drag, and rows show their selection and hover only, never a focus frame that reads as a second
// selection (the current row is the selected one in every normal use).
#pragma once

#include <QAbstractItemView>
#include <QStyledItemDelegate>
#include <functional>

class NoFocusFrameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

template <typename View>
class FileListView final : public View {
public:
    FileListView() { this->setItemDelegate(new NoFocusFrameDelegate(this)); }

    std::function<void(int row)> onStartDrag;

protected:
    void startDrag(Qt::DropActions) override {
        if (onStartDrag) onStartDrag(this->currentIndex().row());
    }
};
