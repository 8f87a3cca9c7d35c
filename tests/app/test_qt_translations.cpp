// Qt's own dialog texts follow the Chinese interface when Qt's translations
// are installed, and their absence leaves the program working in English.
#include "WidgetTestApplication.h"
#include "app/EditorMain.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace melonta {
namespace {

QString cancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

TEST(QtTranslationsTest, standardButtonsSpeakChineseWithQtsTranslations)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("qtbase_zh_CN.qm"))))
        GTEST_SKIP() << "qt6-translations-l10n is not installed (no qtbase_zh_CN.qm in " << folder.toStdString() << ")";
    ASSERT_EQ(cancelText(), QStringLiteral("Cancel"));
    {
        const std::unique_ptr<QTranslator> translator = installQtTranslations();
        ASSERT_NE(translator, nullptr);
        EXPECT_EQ(cancelText(), QStringLiteral("取消"));
    }
    // The translator removes itself when it goes.
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST(QtTranslationsTest, withoutTheFileNothingIsInstalled)
{
    QTemporaryDir empty;
    EXPECT_EQ(installQtTranslations(empty.path()), nullptr);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

} // namespace
} // namespace melonta
