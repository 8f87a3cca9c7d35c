#pragma once
// The user's preferences in one process-wide object: display switches, grid,
// line spacing of new scores, configured and wizard fonts, remembered anchor
// modes per part kind, the text-font list and the start counter. Integer
// setters write through to the database at once; font records are kept in
// memory until saveFonts()/saveWizardFonts().

#include "document/LogFont.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QComboBox;
class QListWidget;
class QWidget;

namespace melonta {

class ConfigDatabase;

class AppSettings final {
public:
    static constexpr int kWizardFontCount = 50;
    static constexpr int kBlobSize = 102000;
    static constexpr int kWizardRecordSize = 2 * LogFont::kRecordSize; // 184

    static const QString &section(); // "Melonta"
    static const QString &configBlobName(); // "\config.cfg"
    static const QString &guideBlobName(); // "\guide.cfg"

    explicit AppSettings(ConfigDatabase &database);
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    // The program's settings over ConfigDatabase::instance().
    static AppSettings &instance();

    ConfigDatabase &database() const { return m_database; }

    // How a run uses the database: the editor counts its start and writes
    // every change; batch conversion only reads, so converting files leaves
    // the user's settings and start counter exactly as they were.
    enum class Writes { Allowed, Never };

    // Reads everything from the database. With writes allowed it counts this
    // start and on the very first start writes the remembered anchor modes
    // of the part kinds; with Writes::Never no later setter writes either.
    void load(Writes writes = Writes::Allowed);
    bool writesAllowed() const { return m_writes == Writes::Allowed; }

    // Integer settings; each setter stores the value and writes its row.
    int showCR() const { return m_showCR; }
    void setShowCR(int value);
    int showDiv() const { return m_showDiv; }
    void setShowDiv(int value);
    int showRuler() const { return m_showRuler; }
    void setShowRuler(int value);
    int showGrid() const { return m_showGrid; }
    void setShowGrid(int value);
    int showGuide() const { return m_showGuide; }
    void setShowGuide(int value);
    int gridSize() const { return m_gridSize; }
    void setGridSize(int value);
    int autoSave() const { return m_autoSave; }
    void setAutoSave(int value);
    int saveTime() const { return m_saveTime; }
    void setSaveTime(int value);
    int rowCellType() const { return m_rowCellType; }
    void setRowCellType(int value);
    int rowCellNum() const { return m_rowCellNum; }
    void setRowCellNum(int value);
    int inputStyleX() const { return m_inputStyleX; }
    void setInputStyleX(int value);
    // The start counter as read by load(), plus one for this start when
    // writes are allowed (0 before load()).
    int userCount() const { return m_userCount; }

    // Writes RowCellType 0 and RowCellNum 1.
    void restoreLineSpacingDefaults();

    // The four configured fonts (memory only until saveFonts()).
    const LogFont &noteEditFont() const { return m_noteEditFont; }
    const LogFont &textEditFont() const { return m_textEditFont; }
    const LogFont &defaultPartNoteFont() const { return m_partNoteFont; }
    const LogFont &defaultPartTextFont() const { return m_partTextFont; }
    void setNoteEditFont(const LogFont &font) { m_noteEditFont = font; }
    void setTextEditFont(const LogFont &font) { m_textEditFont = font; }
    void setDefaultPartNoteFont(const LogFont &font) { m_partNoteFont = font; }
    void setDefaultPartTextFont(const LogFont &font) { m_partTextFont = font; }
    // Note fonts := built-in note font, text fonts := built-in text font.
    void restoreFontDefaults();
    // Writes "\config.cfg"; false when the write failed.
    bool saveFonts();

    // 20-point "Melonta" and 30-point "宋体" at 96 dots per inch.
    static LogFont makeBuiltInNoteFont();
    static LogFont makeBuiltInTextFont();
    const LogFont &builtInNoteFont(int copy = 0) const { return m_builtInNote[copy & 1]; }
    const LogFont &builtInTextFont(int copy = 0) const { return m_builtInText[copy & 1]; }

    // Wizard fonts by slot 0..49 (memory only until saveWizardFonts()); an
    // index outside 0..49 reads slot 0 and is ignored by the setter.
    const LogFont &wizardNoteFont(int slot) const;
    const LogFont &wizardTextFont(int slot) const;
    void setWizardTextFont(int slot, const LogFont &font);
    // Writes "\guide.cfg"; false when the write failed.
    bool saveWizardFonts();

    // The blob layouts, for saving and for tests.
    QByteArray configBlob() const;
    QByteArray guideBlob() const;

    // The remembered default anchor mode of a part kind ("BOX%.8X", 6 when
    // missing) and storing it.
    int defaultAnchorMode(uint32_t kind) const;
    void setDefaultAnchorMode(uint32_t kind, int mode);
    static QString anchorModeEntry(uint32_t kind);

    // The font list, loaded from the database when empty.
    const QStringList &fontList();
    // Clears a list box or drop-down list and fills it with the font list;
    // answers the number of entries. Any other widget is left alone (0).
    int fillFontControl(QWidget *control);
    int fillFontControl(QComboBox *control);
    int fillFontControl(QListWidget *control);
    // The list box's entries become the font list, in memory and stored.
    bool saveFontList(const QListWidget *listBox);
    bool saveFontList(const QStringList &names);

private:
    int readSetting(const char *entry, int defaultValue) const;
    void writeSetting(const char *entry, int value);
    void writeFirstRunAnchorModes();

    ConfigDatabase &m_database;

    int m_showCR = 1;
    int m_showDiv = 1;
    int m_showRuler = 1;
    int m_showGrid = 0;
    int m_showGuide = 1;
    int m_gridSize = 5;
    int m_autoSave = 1;
    int m_saveTime = 15;
    LogFont m_noteEditFont;
    LogFont m_textEditFont;
    LogFont m_partNoteFont;
    LogFont m_partTextFont;
    std::array<LogFont, 2> m_builtInNote;
    std::array<LogFont, 2> m_builtInText;
    std::array<LogFont, kWizardFontCount> m_wizardNote;
    std::array<LogFont, kWizardFontCount> m_wizardText;
    int m_rowCellType = 0;
    int m_rowCellNum = 5;
    int m_inputStyleX = 0;
    QStringList m_fontList;
    int m_userCount = 0;
    Writes m_writes = Writes::Allowed;
};

} // namespace melonta
