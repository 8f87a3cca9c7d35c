// Installed faces, the once-per-face warning and the default fonts.
#include "output/InstalledFonts.h"

#include "document/Archive.h"
#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "document/UserMessages.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

class RecordingSink final : public MessageSink {
public:
    RecordingSink() { UserMessages::setSink(this); }
    ~RecordingSink() override { UserMessages::setSink(nullptr); }
    void showMessage(const QString &text) override { messages.append(text); }
    QStringList messages;
};

class InstalledFontsGuard {
public:
    explicit InstalledFontsGuard(InstalledFonts &fonts) { TextServices::setFonts(&fonts); }
    ~InstalledFontsGuard() { TextServices::setFonts(nullptr); }
};

const QStringList kFamilies
    = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif CJK SC")};

TEST(InstalledFonts, warningTextNamesTheFace)
{
    EXPECT_EQ(InstalledFonts::missingFaceMessage(QStringLiteral("方正舒体")),
              QStringLiteral("此简谱中使用的字体【方正舒体】未安装,将被系统默认字体替代,由此可能导致格式混乱."));
}

TEST(InstalledFonts, warnsOncePerFaceForTheWholeRun)
{
    RecordingSink sink;
    InstalledFonts fonts(kFamilies);
    EXPECT_FALSE(fonts.installed(QStringLiteral("方正舒体")));
    EXPECT_FALSE(fonts.installed(QStringLiteral("方正舒体")));
    EXPECT_TRUE(fonts.installed(QStringLiteral("DejaVu Sans")));
    EXPECT_FALSE(fonts.installed(QStringLiteral("Arial")));
    EXPECT_EQ(sink.messages, QStringList({InstalledFonts::missingFaceMessage(QStringLiteral("方正舒体")),
                                          InstalledFonts::missingFaceMessage(QStringLiteral("Arial"))}));
}

TEST(InstalledFonts, songTiCountsAsInstalledWhenACjkFaceStandsIn)
{
    RecordingSink sink;
    InstalledFonts withCjk(kFamilies);
    EXPECT_EQ(withCjk.songTiSubstitute(), QStringLiteral("Noto Serif CJK SC"));
    EXPECT_TRUE(withCjk.installed(QStringLiteral("宋体")));
    EXPECT_TRUE(sink.messages.isEmpty());

    InstalledFonts withoutCjk({QStringLiteral("DejaVu Sans")});
    EXPECT_TRUE(withoutCjk.songTiSubstitute().isEmpty());
    EXPECT_FALSE(withoutCjk.isInstalled(QStringLiteral("宋体")));

    InstalledFonts sansOnly({QStringLiteral("Noto Sans CJK SC")});
    EXPECT_EQ(sansOnly.songTiSubstitute(), QStringLiteral("Noto Sans CJK SC"));
}

TEST(InstalledFonts, facesKeepEnumerationOrderWithoutRepeats)
{
    InstalledFonts fonts({QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("b")});
    EXPECT_EQ(fonts.faces(), QStringList({QStringLiteral("B"), QStringLiteral("A")}));
    struct List {
        void addItem(const QString &s) { items.append(s); }
        QStringList items;
    } list;
    fonts.listInto(list);
    EXPECT_EQ(list.items, fonts.faces());
}

TEST(InstalledFonts, defaultFontsAndCurrentInputFont)
{
    InstalledFonts fonts(kFamilies);
    EXPECT_EQ(fonts.defaultNotationFont().faceName(), QStringLiteral("Melonta"));
    EXPECT_EQ(fonts.defaultNotationFont().height, -32); // 24 points at 96 dots per inch
    EXPECT_EQ(fonts.defaultTextFont().faceName(), QStringLiteral("宋体"));
    EXPECT_EQ(fonts.defaultTextFont().height, -16); // 12 points
    EXPECT_EQ(fonts.currentInputFont(), fonts.defaultNotationFont());
    fonts.useTextInputFont();
    EXPECT_EQ(fonts.currentInputFont(), fonts.defaultTextFont());
    fonts.useNotationInputFont();
    EXPECT_EQ(fonts.currentInputFont(), fonts.defaultNotationFont());
}

TEST(InstalledFonts, systemEnumerationMapsSongTi)
{
    InstalledFonts fonts;
    EXPECT_FALSE(fonts.faces().isEmpty());
    EXPECT_LE(fonts.faces().size(), QFontDatabase::families().size());
    if (fonts.songTiSubstitute().isEmpty())
        GTEST_SKIP() << "no CJK face installed";
    EXPECT_TRUE(fonts.isInstalled(QStringLiteral("宋体")));
    // A font asked for as "宋体" is drawn with the stand-in face.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("宋体"))).family(), fonts.songTiSubstitute());
}

// A score whose fifty text cells use one face that is not installed: read
// twice, as two files opened one after the other.
TEST(InstalledFonts, missingFaceInFiftyCellsWarnsOnceAndCellsGetSongTi)
{
    const QString missing = QStringLiteral("方正舒体");
    LogFont font;
    font.height = -16;
    font.weight = 400;
    font.setFaceName(missing);
    ScoreText source;
    for (int i = 0; i < 50; ++i)
        source.insertCode(0x61, &font, 0);
    ArchiveWriter writer(ArchiveOwner::Document);
    source.writeRecord(writer);
    const QByteArray record = writer.takeData();

    RecordingSink sink;
    InstalledFonts fonts(kFamilies);
    InstalledFontsGuard guard(fonts);
    for (int file = 0; file < 2; ++file) {
        ScoreText text;
        ArchiveReader reader(record, ArchiveOwner::Document);
        text.readRecord(reader, 20160601);
        int songTiCells = 0;
        for (int i = 0; i < text.cellCount(); ++i) {
            EXPECT_NE(text.cell(i).font.faceName(), missing);
            if (text.cell(i).font.faceName() == QStringLiteral("宋体"))
                ++songTiCells;
        }
        EXPECT_GE(songTiCells, 50);
    }
    EXPECT_EQ(sink.messages, QStringList({InstalledFonts::missingFaceMessage(missing)}));
}

} // namespace
