/*
 * Sets the process-wide look and builds each window's widgets from skin files. The resource folder
 * is one static path, filled lazily with the executable folder's "skin" unless SetResourcePath set
 * it first. Initialize reads the icon and style sheet from it, and LoadSkin reads skin files from
 * it. LoadSkin builds the skin with SkinLoader, fits its root into the host and keeps the root.
 * FindControl and HostNativeWidget then search under that root by object name.
 */
#include "platform/dui/paintmanager.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QUiLoader>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "platform/dui/elidedtext.h"
#include "platform/system/modulepath.h"

namespace {

std::filesystem::path& ResourcePath() {
    static std::filesystem::path path;
    return path;
}

// The first installed family that renders Chinese well; Qt falls back per glyph from there.
QString PreferredFamily() {
    // Candidates are tried in list order. When none is installed, the empty result makes
    // Initialize leave the application font alone.
    const QStringList families = QFontDatabase::families();
    for (const char* candidate :
         {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "Noto Sans"}) {
        if (families.contains(QString::fromLatin1(candidate))) return QString::fromLatin1(candidate);
    }
    return {};
}

// The product icon in every size kept beside the skins; every window (message boxes and pickers
// included) shows it.
QIcon ProductIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 128, 256}) {
        // One PNG per size under the resource folder's icons folder, each added with its size so
        // the icon can offer the one a window needs.
        const auto file = ResourcePath() / "icons" / ("pelkcompress-" + std::to_string(size) + ".png");
        icon.addFile(QString::fromStdString(file.string()), QSize(size, size));
    }
    return icon;
}

// Builds the skins: the toolkit's widgets, plus the window layer's own text controls.
class SkinLoader final : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        QWidget* widget = nullptr;
        if (className == QLatin1String("ElidedLabel")) {
            widget = new Dui::ElidedLabel(parent);
        } else if (className == QLatin1String("ElidedLineEdit")) {
            widget = new Dui::ElidedLineEdit(parent);
        } else {
            return QUiLoader::createWidget(className, parent, name);
        }
        // These two classes bypass the base loader, so the skin's name is set here. FindControl
        // and ConnectNotifications look controls up by this name.
        widget->setObjectName(name);
        return widget;
    }
};

}  // namespace

void CPaintManagerUI::Initialize(QApplication& application) {
    // The interface is Chinese: type descriptions and other system texts follow that.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The toolkit's own windows (file pickers, standard buttons) speak Chinese too.
    auto* translator = new QTranslator(&application);
    // Loads Qt's own translations for the default locale set just above. The application owns the
    // translator, and it is installed only when the file loaded.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    // A path already set by SetResourcePath is kept; only an unset path takes the default.
    if (ResourcePath().empty()) ResourcePath() = GetInstancePath() / "skin";
    if (const QString family = PreferredFamily(); !family.isEmpty()) {
        QFont font(family);
        font.setPointSizeF(9.5);
        font.setStyleStrategy(QFont::PreferAntialias);
        application.setFont(font);
    }
    application.setWindowIcon(ProductIcon());
    QFile style(QString::fromStdString((ResourcePath() / "style.qss").string()));
    if (style.open(QIODevice::ReadOnly)) {
        const QString skin = QString::fromStdString(ResourcePath().string());
        // %SKIN% in the sheet becomes the resource folder, so image paths in it resolve there.
        // Without a readable style.qss, no style sheet is set here.
        application.setStyleSheet(QString::fromUtf8(style.readAll()).replace(QStringLiteral("%SKIN%"), skin));
    }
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
    // relativePath is joined under the resource folder, so by default it resolves to a file in
    // "skin" beside the executable.
    QFile file(QString::fromStdString((GetResourcePath() / std::filesystem::path(relativePath)).string()));
    if (!file.open(QIODevice::ReadOnly)) return false;
    SkinLoader loader;
    QWidget* root = loader.load(&file, host);
    // On either failure root_ keeps its earlier value, which is null for a window that never
    // loaded a skin.
    if (!root) return false;
    // A margin-less layout on the host makes the root fill it as the window resizes.
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    root_ = root;
    return true;
}

QWidget* CPaintManagerUI::FindControl(const std::wstring& name) const {
    if (!root_) return nullptr;
    const QString objectName = QString::fromStdWString(name);
    // findChild searches only descendants, so the root's own name is checked first. Among
    // descendants, the first match found is returned.
    if (root_->objectName() == objectName) return root_;
    return root_->findChild<QWidget*>(objectName);
}

bool CPaintManagerUI::HostNativeWidget(const std::wstring& placeholder, QWidget* widget) {
    QWidget* slot = FindControl(placeholder);
    if (!slot) return false;
    // An existing layout in the placeholder is reused and the widget is added to it; otherwise a
    // new one is made. Margins are zeroed either way.
    auto* layout = slot->layout() ? slot->layout() : new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    return true;
}
