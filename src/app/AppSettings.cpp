#include "app/AppSettings.h"

#include "app/ConfigDatabase.h"
#include "parts/PartSettings.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <utility>

namespace melonta {

namespace {

// The anchor modes part kinds start with on the very first run.
constexpr std::pair<uint32_t, int> kFirstRunAnchorModes[] = {
    {0x00BE, 6}, {0x039E, 7}, {0x039F, 5}, {0x03A0, 7}, {0x03AA, 6}, {0x03AC, 6}, {0x03B1, 6}, {0x03B2, 5}, {0x03B3, 7},
    {0x03B4, 4}, {0x03B5, 4}, {0x03B9, 6}, {0x03BA, 7}, {0x03BB, 7}, {0x03BE, 7}, {0x03C2, 6}, {0x03C3, 6}, {0x0405, 7},
    {0x0407, 5}, {0x0544, 3}, {0x0546, 6}, {0x8F80, 7}, {0x8F81, 7}, {0x8F82, 7}, {0x8F83, 7}, {0x8F84, 7}, {0x8F85, 7},
    {0x8F86, 7}, {0x8F87, 7}, {0x8F88, 7}, {0x8F89, 7}, {0x8F8A, 7}, {0x8F8B, 7}, {0x8F90, 6}, {0x8F91, 6},
};

constexpr int kConfigRecordCount = 4;

// A combo box or list then shows exactly `names`; answers their number.
template <typename Control> int replaceItems(Control &control, const QStringList &names)
{
    control.clear();
    control.addItems(names);
    return int(names.size());
}

} // namespace

const QString &AppSettings::section()
{
    static const QString name = QStringLiteral("Melonta");
    return name;
}

const QString &AppSettings::configBlobName()
{
    static const QString name = QStringLiteral("\\config.cfg");
    return name;
}

const QString &AppSettings::guideBlobName()
{
    static const QString name = QStringLiteral("\\guide.cfg");
    return name;
}

AppSettings::AppSettings(ConfigDatabase &database)
    : m_database(database)
{
    m_builtInNote.fill(makeBuiltInNoteFont());
    m_builtInText.fill(makeBuiltInTextFont());
    m_wizardNote.fill(m_builtInNote[0]);
    m_wizardText.fill(m_builtInText[0]);
}

AppSettings &AppSettings::instance()
{
    static AppSettings settings(ConfigDatabase::instance());
    return settings;
}

LogFont AppSettings::makeBuiltInNoteFont() { return PartSettings::builtInNoteFont(); }

LogFont AppSettings::makeBuiltInTextFont() { return PartSettings::builtInTextFont(); }

int AppSettings::readSetting(const char *entry, int defaultValue) const
{
    return m_database.readInt(section(), QString::fromLatin1(entry), defaultValue);
}

void AppSettings::writeSetting(const char *entry, int value)
{
    if (!writesAllowed())
        return;
    m_database.writeInt(section(), QString::fromLatin1(entry), value);
}

void AppSettings::load(Writes writes)
{
    m_writes = writes;
    m_builtInNote.fill(makeBuiltInNoteFont());
    m_builtInText.fill(makeBuiltInTextFont());
    m_wizardNote.fill(m_builtInNote[0]);
    m_wizardText.fill(m_builtInText[0]);

    // A stored row shorter than the layout (a damaged database) sets only the
    // records it holds completely; the others keep the values they have.
    QByteArray buffer(kBlobSize, '\0');
    int64_t length = 0;
    auto *bytes = reinterpret_cast<uint8_t *>(buffer.data());
    if (m_database.readBlob(section(), guideBlobName(), bytes, kBlobSize, &length)) {
        for (int i = 0; i < kWizardFontCount; ++i) {
            const int64_t at = int64_t(i) * kWizardRecordSize;
            if (at + LogFont::kRecordSize <= length)
                m_wizardNote[i] = LogFont::readFrom(bytes + at);
            if (at + kWizardRecordSize <= length)
                m_wizardText[i] = LogFont::readFrom(bytes + at + LogFont::kRecordSize);
        }
    }

    buffer.fill('\0');
    bytes = reinterpret_cast<uint8_t *>(buffer.data());
    if (m_database.readBlob(section(), configBlobName(), bytes, kBlobSize, &length)) {
        LogFont *fonts[kConfigRecordCount] = {&m_noteEditFont, &m_textEditFont, &m_partNoteFont, &m_partTextFont};
        for (int i = 0; i < kConfigRecordCount; ++i) {
            const int64_t at = int64_t(i) * LogFont::kRecordSize;
            if (at + LogFont::kRecordSize <= length)
                *fonts[i] = LogFont::readFrom(bytes + at);
        }
    }

    m_rowCellType = readSetting("RowCellType", 0);
    m_rowCellNum = readSetting("RowCellNum", 5);
    m_showCR = readSetting("ShowCR", 1);
    m_showDiv = readSetting("ShowDiv", 1);
    m_showRuler = readSetting("ShowRuler", 1);
    m_showGuide = readSetting("ShowGuide", 1);
    m_showGrid = readSetting("ShowGrid", 0);
    m_gridSize = readSetting("GridSize", 5);
    m_autoSave = readSetting("AutoSave", 1);
    m_saveTime = readSetting("SaveTime", 15);
    m_inputStyleX = readSetting("InputStyleX", 0);
    const int starts = readSetting("UserCount", 0);

    if (!writesAllowed()) {
        m_userCount = starts;
        return;
    }
    if (starts == 0)
        writeFirstRunAnchorModes();
    m_userCount = starts + 1;
    writeSetting("UserCount", m_userCount);
}

void AppSettings::writeFirstRunAnchorModes()
{
    for (const auto &[kind, mode] : kFirstRunAnchorModes)
        m_database.writeInt(section(), anchorModeEntry(kind), mode);
}

void AppSettings::setShowCR(int value)
{
    m_showCR = value;
    writeSetting("ShowCR", value);
}
void AppSettings::setShowDiv(int value)
{
    m_showDiv = value;
    writeSetting("ShowDiv", value);
}
void AppSettings::setShowRuler(int value)
{
    m_showRuler = value;
    writeSetting("ShowRuler", value);
}
void AppSettings::setShowGrid(int value)
{
    m_showGrid = value;
    writeSetting("ShowGrid", value);
}
void AppSettings::setShowGuide(int value)
{
    m_showGuide = value;
    writeSetting("ShowGuide", value);
}
void AppSettings::setGridSize(int value)
{
    m_gridSize = value;
    writeSetting("GridSize", value);
}
void AppSettings::setAutoSave(int value)
{
    m_autoSave = value;
    writeSetting("AutoSave", value);
}
void AppSettings::setSaveTime(int value)
{
    m_saveTime = value;
    writeSetting("SaveTime", value);
}
void AppSettings::setRowCellType(int value)
{
    m_rowCellType = value;
    writeSetting("RowCellType", value);
}
void AppSettings::setRowCellNum(int value)
{
    m_rowCellNum = value;
    writeSetting("RowCellNum", value);
}
void AppSettings::setInputStyleX(int value)
{
    m_inputStyleX = value;
    writeSetting("InputStyleX", value);
}

void AppSettings::restoreLineSpacingDefaults()
{
    setRowCellType(0);
    setRowCellNum(1);
}

void AppSettings::restoreFontDefaults()
{
    m_noteEditFont = m_builtInNote[0];
    m_partNoteFont = m_builtInNote[0];
    m_textEditFont = m_builtInText[0];
    m_partTextFont = m_builtInText[0];
}

QByteArray AppSettings::configBlob() const
{
    QByteArray blob(kBlobSize, '\0');
    auto *bytes = reinterpret_cast<uint8_t *>(blob.data());
    const LogFont *fonts[kConfigRecordCount] = {&m_noteEditFont, &m_textEditFont, &m_partNoteFont, &m_partTextFont};
    for (int i = 0; i < kConfigRecordCount; ++i)
        fonts[i]->writeTo(bytes + i * LogFont::kRecordSize);
    return blob;
}

QByteArray AppSettings::guideBlob() const
{
    QByteArray blob(kBlobSize, '\0');
    auto *bytes = reinterpret_cast<uint8_t *>(blob.data());
    for (int i = 0; i < kWizardFontCount; ++i) {
        m_wizardNote[i].writeTo(bytes + i * kWizardRecordSize);
        m_wizardText[i].writeTo(bytes + i * kWizardRecordSize + LogFont::kRecordSize);
    }
    return blob;
}

bool AppSettings::saveFonts()
{
    if (!writesAllowed())
        return false;
    const QByteArray blob = configBlob();
    return m_database.writeBlob(section(), configBlobName(), blob.constData(), blob.size());
}

bool AppSettings::saveWizardFonts()
{
    if (!writesAllowed())
        return false;
    const QByteArray blob = guideBlob();
    return m_database.writeBlob(section(), guideBlobName(), blob.constData(), blob.size());
}

const LogFont &AppSettings::wizardNoteFont(int slot) const
{
    return m_wizardNote[slot >= 0 && slot < kWizardFontCount ? slot : 0];
}

const LogFont &AppSettings::wizardTextFont(int slot) const
{
    return m_wizardText[slot >= 0 && slot < kWizardFontCount ? slot : 0];
}

void AppSettings::setWizardTextFont(int slot, const LogFont &font)
{
    if (slot >= 0 && slot < kWizardFontCount)
        m_wizardText[slot] = font;
}

QString AppSettings::anchorModeEntry(uint32_t kind) { return QString::asprintf("BOX%.8X", kind); }

int AppSettings::defaultAnchorMode(uint32_t kind) const
{
    return m_database.readInt(section(), anchorModeEntry(kind), 6);
}

void AppSettings::setDefaultAnchorMode(uint32_t kind, int mode)
{
    if (!writesAllowed())
        return;
    m_database.writeInt(section(), anchorModeEntry(kind), mode);
}

const QStringList &AppSettings::fontList()
{
    if (m_fontList.isEmpty())
        m_database.readFontList(m_fontList);
    return m_fontList;
}

int AppSettings::fillFontControl(QWidget *control)
{
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return fillFontControl(combo);
    if (auto *list = qobject_cast<QListWidget *>(control))
        return fillFontControl(list);
    return 0;
}

int AppSettings::fillFontControl(QComboBox *control) { return control ? replaceItems(*control, fontList()) : 0; }

int AppSettings::fillFontControl(QListWidget *control) { return control ? replaceItems(*control, fontList()) : 0; }

bool AppSettings::saveFontList(const QListWidget *listBox)
{
    if (!listBox)
        return false;
    QStringList names;
    for (int i = 0; i < listBox->count(); ++i)
        names.append(listBox->item(i)->text());
    return saveFontList(names);
}

bool AppSettings::saveFontList(const QStringList &names)
{
    m_fontList = names;
    return writesAllowed() && m_database.writeFontList(m_fontList);
}

} // namespace melonta
