#include "app/HelpWindow.h"

#include "app/DataDirectory.h"
#include "document/UserMessages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <memory>

namespace melonta {

namespace {

const QString kManualFile = QStringLiteral("manual.md");

// How the browser reads a page, by its extension; Unknown for files that are
// no pages (pictures, scores, folders), which the desktop opens.
QTextDocument::ResourceType pageType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
        return QTextDocument::MarkdownResource;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return QTextDocument::HtmlResource;
    return QTextDocument::UnknownResource;
}

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("使用帮助"));
    resize(900, 720);

    m_back = button(QStringLiteral("后退"), this);
    m_forward = button(QStringLiteral("前进"), this);
    m_home = button(QStringLiteral("目录"), this);
    QPushButton *close = button(QStringLiteral("关闭"), this);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setAccessibleName(QStringLiteral("使用帮助"));
    // Every click comes to followLink(): pages of the manual open here,
    // everything else goes to the desktop.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(m_home);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QPushButton::clicked, this, [this] {
        if (m_homePage.isValid())
            m_browser->setSource(m_homePage, pageType(m_homePage.toLocalFile()));
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::pageChanged);
}

QString HelpWindow::manualPath()
{
    const QString docs = DataDirectory::shippedFolder(QStringLiteral("docs"));
    return docs.isEmpty() ? QString() : QDir(docs).filePath(kManualFile);
}

HelpWindow *HelpWindow::showManual(QWidget *owner)
{
    HelpWindow *window = owner ? owner->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        QString path = manualPath();
        if (path.isEmpty()) {
            // Name the place it should be, so the user knows what is missing.
            path = QDir(DataDirectory::programDataDir()).filePath(QStringLiteral("docs/") + kManualFile);
        }
        auto made = std::make_unique<HelpWindow>(owner);
        if (!made->openPage(path))
            return nullptr;
        window = made.release();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool HelpWindow::openPage(const QString &path)
{
    const QFileInfo page(path);
    QFile file(page.absoluteFilePath());
    if (!page.isFile() || !file.open(QIODevice::ReadOnly)) {
        UserMessages::show(QStringLiteral("找不到使用帮助文件“%1”。\n请重新安装本程序。")
                               .arg(QDir::toNativeSeparators(page.absoluteFilePath())));
        return false;
    }
    file.close();
    const QUrl url = QUrl::fromLocalFile(page.absoluteFilePath());
    if (!m_homePage.isValid())
        m_homePage = url;
    // Pictures and pages named relatively are looked up beside the page.
    m_browser->setSearchPaths({page.absolutePath()});
    m_browser->setSource(url, pageType(page.fileName()) == QTextDocument::UnknownResource
                                  ? QTextDocument::MarkdownResource
                                  : pageType(page.fileName()));
    return true;
}

void HelpWindow::followLink(const QUrl &link)
{
    if (!link.scheme().isEmpty() && !link.isLocalFile()) {
        openOutside(link); // web pages, mail addresses
        return;
    }
    // A place on the page shown.
    if (link.path().isEmpty() && link.hasFragment()) {
        m_browser->scrollToAnchor(link.fragment());
        return;
    }
    const QUrl target = m_browser->source().resolved(link);
    const QString path = target.toLocalFile();
    const QTextDocument::ResourceType type = pageType(path);
    if (type != QTextDocument::UnknownResource && QFileInfo(path).isFile()) {
        m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
        m_browser->setSource(target, type);
    } else if (QFileInfo::exists(path)) {
        openOutside(target); // a picture, a score, a folder
    } else {
        UserMessages::show(QStringLiteral("找不到帮助页面“%1”。").arg(QDir::toNativeSeparators(path)));
    }
}

bool HelpWindow::openOutside(const QUrl &url)
{
    const bool opened = m_urlOpener ? m_urlOpener(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
        UserMessages::show(QStringLiteral("无法打开“%1”：系统中没有可以打开它的程序。").arg(shown));
    }
    return opened;
}

void HelpWindow::pageChanged()
{
    m_title.clear();
    for (QTextBlock block = m_browser->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && !block.text().trimmed().isEmpty()) {
            m_title = block.text().trimmed();
            break;
        }
    }
    if (m_title.isEmpty())
        m_title = QFileInfo(m_browser->source().toLocalFile()).fileName();
    setWindowTitle(m_title);
    m_browser->setAccessibleName(m_title);
}

} // namespace melonta
