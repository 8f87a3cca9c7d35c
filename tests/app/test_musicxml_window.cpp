// MusicXML in the editor: the Open command reads a staff score into a new,
// untitled jianpu score (so saving never writes over the MusicXML file), a
// file it cannot read opens nothing and says why in one message, and the
// File menu offers "导出 MusicXML" beside image export while a score is open.
#include "MainWindowFixture.h"

#include "app/MusicXmlCommands.h"
#include "document/ScoreText.h"
#include "parts/PartList.h"

#include <QMenu>
#include <QMenuBar>

namespace melonta {
namespace {

constexpr char kSong[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0"><work><work-title>Song</work-title></work>
<part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
<part id="P1"><measure number="1"><attributes><divisions>1</divisions><key><fifths>-1</fifths></key>
<time><beats>2</beats><beat-type>4</beat-type></time></attributes>
<note><pitch><step>F</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
<note><pitch><step>A</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
</measure><measure number="2"><note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration>
<type>half</type></note></measure></part></score-partwise>)";

bool write(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST_F(MainWindowTest, openingMusicXmlMakesAnUntitledJianpuScore)
{
    const QString song = path(QStringLiteral("song.musicxml"));
    ASSERT_TRUE(write(song, kSong));
    messages().clear();
    CChildFrame *opened = frame->openScore(song);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(opened->filePath().isEmpty()) << "saving must ask for a new name";
    EXPECT_EQ(opened->displayName(), QStringLiteral("song"));
    EXPECT_TRUE(opened->document()->isModified());
    // Title block and notes: "1 3 / 5 -" in 1=F.
    EXPECT_GT(opened->document()->parts().count(), 2);
    EXPECT_GT(opened->document()->text().cellCount(), 8);

    const QString broken = path(QStringLiteral("broken.mxl"));
    ASSERT_TRUE(write(broken, QByteArray("PK\x03\x04") + " not really a zip"));
    messages().clear();
    EXPECT_EQ(frame->openScore(broken), nullptr);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(broken));
    EXPECT_EQ(frame->childFrames().size(), 1);
}

TEST_F(MainWindowTest, exportMusicXmlSitsBesideImageExportAndNeedsAScore)
{
    QAction *exportXml = frame->action(cmd::ExportMusicXml);
    ASSERT_NE(exportXml, nullptr);
    EXPECT_EQ(exportXml->text(), QStringLiteral("导出 MusicXML(&M)..."));
    frame->newScore();
    frame->updateActions();
    EXPECT_TRUE(exportXml->isEnabled());
    // In the score's File menu, right after image export.
    bool found = false;
    for (QAction *menu : frame->menuBar()->actions()) {
        if (!menu->menu())
            continue;
        const QList<QAction *> items = menu->menu()->actions();
        const qsizetype image = items.indexOf(frame->action(cmd::ExportImage));
        if (image >= 0) {
            found = found || (image + 1 < items.size() && items[image + 1] == exportXml);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(MusicXmlCommands::openFilter().contains(QLatin1String("*.mxl")));
}

} // namespace
} // namespace melonta
