// The new-score wizard's dialog and how a new score offers it: the fields
// and their rules, "不再显示该向导", and the title block after OK.
#include "MainWindowFixture.h"

#include "app/WizardDialog.h"
#include "parts/PartList.h"
#include "score/UndoHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace melonta {
namespace {

class WizardDialogTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        AppSettings::instance().setShowGuide(1);
    }
    void TearDown() override
    {
        AppSettings::instance().setShowGuide(0);
        MainWindowTest::TearDown();
    }
    template <typename W> W *field(WizardDialog &dialog, int id) { return qobject_cast<W *>(dialog.control(id)); }

    // The wizard a new score opened, once it shows.
    WizardDialog *openedWizard()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (auto *dialog = frame->findChild<WizardDialog *>(); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
};

TEST_F(WizardDialogTest, fieldsStartWithTheirDefaultsAndFollowTheirRules)
{
    WizardDialog dialog(AppSettings::instance());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("简谱生成向导："));
    EXPECT_EQ(field<QLineEdit>(dialog, 1109)->text(), QStringLiteral("歌曲主标题"));
    EXPECT_EQ(field<QComboBox>(dialog, 1115)->currentText(), QStringLiteral("2/4"));
    EXPECT_EQ(field<QComboBox>(dialog, 1117)->currentIndex(), 1);
    EXPECT_EQ(field<QComboBox>(dialog, 1117)->itemText(0), QString(QChar(char16_t(0x8E01))));
    EXPECT_EQ(field<QComboBox>(dialog, 1119)->currentText(), QStringLiteral("A4:(210*297)"));
    auto *width = field<QSpinBox>(dialog, 1118);
    auto *height = field<QSpinBox>(dialog, 1074);
    EXPECT_EQ(width->value(), 210);
    EXPECT_FALSE(width->isEnabled());
    EXPECT_TRUE(field<QRadioButton>(dialog, 2008)->isChecked());
    for (int id = 5400; id <= 5405; ++id)
        EXPECT_EQ(field<QPushButton>(dialog, id)->accessibleName(), QStringLiteral("字体")) << id;

    // A3 while landscape keeps portrait order; landscape again turns it.
    field<QRadioButton>(dialog, 2011)->click();
    EXPECT_EQ(width->value(), 297);
    EXPECT_EQ(height->value(), 210);
    QComboBox *paper = field<QComboBox>(dialog, 1119);
    paper->setCurrentIndex(0);
    emit paper->activated(0);
    EXPECT_EQ(width->value(), 297);
    EXPECT_EQ(height->value(), 420);
    field<QRadioButton>(dialog, 2011)->click();
    EXPECT_EQ(width->value(), 420);
    paper->setCurrentIndex(7);
    emit paper->activated(7);
    EXPECT_TRUE(width->isEnabled());
    EXPECT_EQ(width->maximum(), 9999);

    field<QCheckBox>(dialog, 1124)->click();
    EXPECT_FALSE(field<QLineEdit>(dialog, 1125)->isEnabled());
    field<QCheckBox>(dialog, 1124)->click();
    EXPECT_TRUE(field<QLineEdit>(dialog, 1125)->isEnabled());

    // "Do not show again" is stored at once, whatever the box then shows.
    field<QCheckBox>(dialog, 1066)->click();
    EXPECT_EQ(AppSettings::instance().showGuide(), 0);
    EXPECT_EQ(ConfigDatabase::instance().readInt(AppSettings::section(), QStringLiteral("ShowGuide"), 1), 0);
    AppSettings::instance().setShowGuide(1);
    field<QCheckBox>(dialog, 1066)->click();
    EXPECT_EQ(AppSettings::instance().showGuide(), 0);
}

TEST_F(WizardDialogTest, okGivesTheNewScoreItsTitleBlockWithoutMarkingItModified)
{
    CChildFrame *score = frame->newScore();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->document()->parts().count(), 0);
    WizardDialog *wizard = openedWizard();
    ASSERT_NE(wizard, nullptr);
    field<QLineEdit>(*wizard, 1109)->setText(QStringLiteral("春天"));
    field<QComboBox>(*wizard, 1120)->setCurrentIndex(1);
    wizard->accept();

    CMelontaDoc &document = *score->document();
    ASSERT_EQ(document.parts().count(), 8);
    EXPECT_EQ(document.parts().at(0).text, QStringLiteral("春天"));
    EXPECT_EQ(document.parts().at(2).text.at(2), QChar(char16_t(0x8F12)));
    EXPECT_EQ(document.text().cellCount(), 6);
    EXPECT_EQ(document.text().textRectangle(), (Box{100, 100, 780, 1128}));
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.undoHistory().canUndo());

    // The next new score is offered the wizard too; Cancel leaves it plain.
    CChildFrame *plain = frame->newScore();
    WizardDialog *second = openedWizard();
    ASSERT_NE(second, nullptr);
    second->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(plain->document()->parts().count(), 0);
    EXPECT_EQ(plain->document()->text().cellCount(), 1);
}

TEST_F(WizardDialogTest, withShowGuideOffNoWizardOpens)
{
    AppSettings::instance().setShowGuide(0);
    frame->newScore();
    QTest::qWait(700);
    EXPECT_EQ(frame->findChild<WizardDialog *>(), nullptr);
}

} // namespace
} // namespace melonta
