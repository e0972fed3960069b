/*
 * Gives a file's type description from its extension via the toolkit's MIME database, caching one
 * answer per lower-cased extension.
 */
#include "app/filetypename.h"

#include <QHash>
#include <QMimeDatabase>

QString FileTypeName(const QString& fileName) {
    static QHash<QString, QString> cache;  // by extension; the window thread is the only caller
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name with no dot, ending in a dot, or whose only dot is first, such as ".profile", has the
    // empty key and always shows "文件".
    const QString key = dot <= 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QString type;
    if (!key.isEmpty()) {
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        if (!mime.isDefault()) type = mime.comment();
    }
    if (type.isEmpty()) type = QStringLiteral("文件");
    cache.insert(key, type);
    return type;
}
