#include "platform/dui/dragdrop.h"

#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/com/hdrop.h"

namespace {

// The file list of a CF_HDROP block as URLs.
QList<QUrl> UrlsOf(HGLOBAL block) {
    QList<QUrl> urls;
    for (const std::wstring& path : Com::HdropPaths(block))
        urls.append(QUrl::fromLocalFile(QString::fromStdWString(path)));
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
