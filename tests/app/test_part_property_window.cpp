// The part property sheet in the main window: command 32791 of the Format
// menu is there for the current part only, a follow mode chosen in it is
// stored under the kind's BOX name even when the sheet is cancelled, OK
// moves the part as one undo step, and Enter on the current part opens it.
#include "MainWindowFixture.h"

#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/ui/CPropPosPage.h"
#include "parts/ui/CShowProperySheet.h"
#include "view/editing/PartCommands.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

namespace melonta {
namespace {

class PartSheetWindowTest : public MainWindowTest {
protected:
    // Drives the sheet once it is open; answers whether it opened.
    void whenOpen(std::function<void(CShowProperySheet &)> work)
    {
        opened = false;
        QTimer::singleShot(0, frame.get(), [this, work] {
            auto *sheet = frame->findChild<CShowProperySheet *>();
            ASSERT_NE(sheet, nullptr);
            opened = true;
            work(*sheet);
        });
    }
    PartList &parts() const { return child()->document()->parts(); }
    bool opened = false;
};

TEST_F(PartSheetWindowTest, formatCommandEditsTheCurrentPartAndRemembersTheFollowMode)
{
    const QString boxName = QStringLiteral("BOX000003BB"); // kind 955, the arch
    ConfigDatabase &database = ConfigDatabase::instance();
    const int storedBefore = database.readInt(AppSettings::section(), boxName, 6);
    frame->newScore();
    EXPECT_FALSE(enabled(cmd::PartProperties));
    PartCommands::createPart(view()->editor(), PartKind::Arch, Box{120, 220, 220, 260});
    ASSERT_NE(parts().current(), nullptr);
    EXPECT_TRUE(enabled(cmd::PartProperties));
    const int mode = parts().current()->anchorMode;
    const int chosen = mode == 5 ? 4 : 5;

    whenOpen([chosen](CShowProperySheet &sheet) {
        sheet.positionPage()->anchorButtons()->button(chosen)->click();
        sheet.reject();
    });
    run(cmd::PartProperties);
    EXPECT_TRUE(opened);
    EXPECT_EQ(parts().current()->anchorMode, mode); // cancelled
    EXPECT_EQ(database.readInt(AppSettings::section(), boxName, -1), chosen); // stored all the same

    whenOpen([](CShowProperySheet &sheet) {
        sheet.positionPage()->xBox()->setValue(300);
        sheet.accept();
    });
    run(cmd::PartProperties);
    EXPECT_TRUE(opened);
    ASSERT_EQ(parts().count(), 1);
    EXPECT_EQ(parts().at(0).rect.left, 320);
    run(cmd::EditUndo); // one step: the part is back where it was made
    EXPECT_EQ(parts().at(0).rect.left, 120);

    // Enter on the current part opens the sheet as well.
    parts().select(parts().at(0));
    parts().setCurrent(&parts().at(0));
    whenOpen([](CShowProperySheet &sheet) { sheet.reject(); });
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_EQ(text().cellCount(), 1);

    database.writeInt(AppSettings::section(), boxName, storedBefore);
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
} // namespace melonta
