#include "app/MusicXmlCommands.h"

#include "document/UserMessages.h"
#include "exchange/MusicXmlExport.h"
#include "exchange/MusicXmlImport.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace melonta::MusicXmlCommands {

bool isMusicXml(const QString &path) { return exchange::isMusicXmlFile(path); }

QString openFilter()
{
    return QStringLiteral("简谱和 MusicXML 文件(*.mlo *.musicxml *.mxl *.xml);;简谱文件(*.mlo);;"
                          "MusicXML 文件(*.musicxml *.mxl *.xml)");
}

std::unique_ptr<CMelontaDoc> importForEditing(const QString &path, QString *error, QStringList *warnings)
{
    auto document = std::make_unique<CMelontaDoc>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = exchange::importMusicXml(path, 1, *document, error, warnings);
    QApplication::restoreOverrideCursor();
    if (!read) {
        *error = QStringLiteral("无法打开 MusicXML 文件“%1”。\n%2").arg(path, *error);
        return nullptr;
    }
    // The imported notes are where the score starts, not a step to undo; the
    // score is new work until it is saved as .mlo.
    document->undoHistory().initialSnapshot();
    document->setModified(true);
    return document;
}

QString warningMessage(const QString &path, const QStringList &warnings)
{
    return QStringLiteral("“%1”已转换为简谱，以下内容简谱中没有对应，已省略或简化：\n%2")
        .arg(QFileInfo(path).fileName(), warnings.join(QLatin1Char('\n')));
}

void exportScore(QWidget *parent, CMelontaDoc &document, const QString &title)
{
    QFileDialog dialog(parent, QStringLiteral("导出 MusicXML"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("MusicXML 文件(*.musicxml)"), QStringLiteral("压缩的 MusicXML 文件(*.mxl)")});
    dialog.setDefaultSuffix(QStringLiteral("musicxml"));
    dialog.selectFile(QFileInfo(title).completeBaseName() + QStringLiteral(".musicxml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().constFirst();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("musicxml") && suffix != QLatin1String("mxl"))
        path += dialog.selectedNameFilter().contains(QLatin1String("mxl")) ? QStringLiteral(".mxl")
                                                                           : QStringLiteral(".musicxml");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    QStringList warnings;
    const bool written = exchange::exportMusicXml(document, path, &error, &warnings);
    QApplication::restoreOverrideCursor();
    if (!written)
        UserMessages::show(QStringLiteral("无法导出 MusicXML 到文件 %1。\n%2").arg(path, error));
    else if (!warnings.isEmpty())
        UserMessages::show(QStringLiteral("已导出到 %1。以下内容 MusicXML 中没有对应，未导出：\n%2")
                               .arg(path, warnings.join(QLatin1Char('\n'))));
}

} // namespace melonta::MusicXmlCommands
