#pragma once
// The output commands of a score window: page setup, print, print preview,
// image export and word count. Each shows Qt's standard dialog, works on
// the view's document and reports failures and results through the user
// message sink (a message box in the editor); the main frame calls them
// with the active view.

#include <QString>

class QPrinter;
class QWidget;

namespace melonta {

class CMelontaDoc;
class CMelontaView;

namespace OutputCommands {

// The application's printer: page setup leaves its choice here, and print
// and preview start from it.
QPrinter &applicationPrinter();

void pageSetup(QWidget *parent, CMelontaView &view);
void print(QWidget *parent, CMelontaView &view);
void printPreview(QWidget *parent, CMelontaView &view);
// `title` is the window's name of the score, which proposes the file name.
void exportImage(QWidget *parent, CMelontaView &view, const QString &title);
void wordCount(const CMelontaDoc &document);

} // namespace OutputCommands
} // namespace melonta
