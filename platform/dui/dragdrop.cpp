#include "platform/dui/dragdrop.h"

#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstring>

namespace {

// Reads the file list of a CF_HDROP block.
QList<QUrl> UrlsOf(HGLOBAL block) {
    QList<QUrl> urls;
    const auto* data = static_cast<const unsigned char*>(Com::GlobalLock(block));
    if (!data) return urls;
    DROPFILES header{};
    std::memcpy(&header, data, sizeof header);
    const auto* text = reinterpret_cast<const char16_t*>(data + header.pFiles);
    while (*text) {
        const QString path = QString::fromUtf16(text);
        urls.append(QUrl::fromLocalFile(path));
        text += path.size() + 1;
    }
    return urls;
}

class HdropMimeData final : public QMimeData {
public:
    explicit HdropMimeData(IDataObject* data) : data_(data) { data_->AddRef(); }
    ~HdropMimeData() override { data_->Release(); }

    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == QLatin1String("text/uri-list");
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != QLatin1String("text/uri-list")) return {};
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (data_->GetData(&format, &medium) != S_OK) return {};
        const QList<QUrl> urls = UrlsOf(medium.hGlobal);
        Com::ReleaseStgMedium(&medium);
        QVariantList list;
        for (const QUrl& url : urls)
            list.append(url);
        return list;
    }

private:
    IDataObject* data_;
};

}  // namespace

HRESULT DoDragDrop(QWidget* source, IDataObject* data, IDropSource* dropSource, DWORD allowedEffects,
                   DWORD* effect) {
    if (!source || !data || !dropSource || !effect) return E_INVALIDARG;
    auto* drag = new QDrag(source);
    drag->setMimeData(new HdropMimeData(data));
    const Qt::DropAction action =
        drag->exec((allowedEffects & DROPEFFECT_COPY) ? Qt::CopyAction : Qt::IgnoreAction);
    *effect = action == Qt::CopyAction ? DROPEFFECT_COPY : 0;
    return action == Qt::IgnoreAction ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}
