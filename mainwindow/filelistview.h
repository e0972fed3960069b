// The file list's views hand a drag that starts on them to the window instead of Qt's own item drag.
#pragma once

#include <QAbstractItemView>
#include <functional>

template <typename View>
class FileListView final : public View {
public:
    std::function<void(int row)> onStartDrag;

protected:
    void startDrag(Qt::DropActions) override {
        if (onStartDrag) onStartDrag(this->currentIndex().row());
    }
};
