#include "platform/dui/paintmanager.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QUiLoader>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/system/modulepath.h"

namespace {

std::filesystem::path& ResourcePath() {
    static std::filesystem::path path;
    return path;
}

// The first installed family that renders Chinese well; Qt falls back per glyph from there.
QString PreferredFamily() {
    const QStringList families = QFontDatabase::families();
    for (const char* candidate :
         {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "Noto Sans"}) {
        if (families.contains(QString::fromLatin1(candidate))) return QString::fromLatin1(candidate);
    }
    return {};
}

}  // namespace

void CPaintManagerUI::Initialize(QApplication& application) {
    // The interface is Chinese: type descriptions and other system texts follow that.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The toolkit's own windows (file pickers, standard buttons) speak Chinese too.
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    if (ResourcePath().empty()) ResourcePath() = GetInstancePath() / "skin";
    if (const QString family = PreferredFamily(); !family.isEmpty()) {
        QFont font(family);
        font.setPointSizeF(9.5);
        font.setStyleStrategy(QFont::PreferAntialias);
        application.setFont(font);
    }
    QFile style(QString::fromStdString((ResourcePath() / "style.qss").string()));
    if (style.open(QIODevice::ReadOnly)) application.setStyleSheet(QString::fromUtf8(style.readAll()));
}

std::filesystem::path CPaintManagerUI::GetInstancePath() {
    return Platform::ExecutableFolder();
}

std::filesystem::path CPaintManagerUI::GetResourcePath() {
    if (ResourcePath().empty()) ResourcePath() = GetInstancePath() / "skin";
    return ResourcePath();
}

void CPaintManagerUI::SetResourcePath(const std::filesystem::path& path) {
    ResourcePath() = path;
}

int CPaintManagerUI::MessageLoop() {
    return QApplication::exec();
}

bool CPaintManagerUI::LoadSkin(QWidget* host, const std::wstring& relativePath) {
    dpi_.UpdateFrom(host);
    QFile file(QString::fromStdString((GetResourcePath() / std::filesystem::path(relativePath)).string()));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QUiLoader loader;
    QWidget* root = loader.load(&file, host);
    if (!root) return false;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    root_ = root;
    return true;
}

QWidget* CPaintManagerUI::FindControl(const std::wstring& name) const {
    if (!root_) return nullptr;
    const QString objectName = QString::fromStdWString(name);
    if (root_->objectName() == objectName) return root_;
    return root_->findChild<QWidget*>(objectName);
}

bool CPaintManagerUI::HostNativeWidget(const std::wstring& placeholder, QWidget* widget) {
    QWidget* slot = FindControl(placeholder);
    if (!slot) return false;
    auto* layout = slot->layout() ? slot->layout() : new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    return true;
}
