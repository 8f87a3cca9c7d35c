#pragma once
// The user manual inside the program: the Markdown pages of the shipped docs
// folder shown by a text browser with their pictures. Links to other pages
// of the manual open in the same window (with back and forward), links to
// web pages and other files go to the desktop. This replaces handing the
// manual to whatever the desktop has registered for .md files, which shows
// nothing on many systems.

#include <QUrl>
#include <QWidget>
#include <functional>

class QPushButton;
class QTextBrowser;

namespace melonta {

class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the page (a .md or .html file). False, with a message to the
    // user naming the file, when it cannot be read; the window keeps what it
    // showed before.
    bool openPage(const QString &path);
    // The manual's first page, docs/manual.md; empty when none is shipped.
    static QString manualPath();
    // The help window of `owner` (made on first use), showing the manual and
    // brought to the front; nullptr (after a message) when there is no manual.
    static HelpWindow *showManual(QWidget *owner);

    QTextBrowser *browser() const { return m_browser; }
    // The title of the page shown: its first heading, else the file name.
    QString pageTitle() const { return m_title; }

    // How links outside the manual are opened; tests record them instead.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    // What a click on `link` in the page shown does (also for tests).
    void followLink(const QUrl &link);

private:
    void pageChanged();
    bool openOutside(const QUrl &url);

    QTextBrowser *m_browser = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_forward = nullptr;
    QPushButton *m_home = nullptr;
    QUrl m_homePage;
    QString m_title;
    UrlOpener m_urlOpener;
};

} // namespace melonta
