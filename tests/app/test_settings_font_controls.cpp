// Filling the text-font boxes from the font list and saving the list box of
// the font settings page.
#include "SettingsDatabaseFixture.h"
#include "WidgetTestApplication.h"

#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using namespace melonta;
using melonta::testing::TempSettingsDatabase;

namespace {

QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    return items;
}

QStringList itemsOf(const QListWidget &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->text());
    return items;
}

TEST(FontControls, fillReplacesTheEntriesOfListsAndComboBoxes)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    const QStringList fonts = {QStringLiteral("宋体"), QStringLiteral("黑体")};
    ASSERT_TRUE(db.writeFontList(fonts));
    AppSettings settings(db);

    QComboBox box;
    box.addItem(QStringLiteral("old"));
    EXPECT_EQ(settings.fillFontControl(static_cast<QWidget *>(&box)), 2);
    EXPECT_EQ(itemsOf(box), fonts);

    QListWidget list;
    list.addItem(QStringLiteral("old"));
    EXPECT_EQ(settings.fillFontControl(static_cast<QWidget *>(&list)), 2);
    EXPECT_EQ(itemsOf(list), fonts);

    QLineEdit edit(QStringLiteral("kept"));
    EXPECT_EQ(settings.fillFontControl(static_cast<QWidget *>(&edit)), 0);
    EXPECT_EQ(edit.text(), QStringLiteral("kept"));
}

TEST(FontControls, savedListBoxIsTheNextStartsFontList)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    ASSERT_TRUE(db.writeFontList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    {
        AppSettings settings(db);
        QListWidget list;
        settings.fillFontControl(&list);
        delete list.takeItem(1); // "B" removed in the settings page
        list.addItem(QStringLiteral("D"));
        ASSERT_TRUE(settings.saveFontList(&list));
        EXPECT_EQ(settings.fontList(), QStringList({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
    }
    AppSettings restarted(db);
    QComboBox box;
    EXPECT_EQ(restarted.fillFontControl(&box), 3);
    EXPECT_EQ(itemsOf(box), QStringList({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
}

} // namespace
