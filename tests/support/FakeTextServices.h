#pragma once
// Test doubles for every TextServices slot, with exact and configurable
// answers, and a guard that installs them over the test program's baseline
// for the lifetime of a test.

#include "document/TextServices.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <utility>

namespace melonta {

// Measures by counting characters: each UTF-16 unit is `notationWidth`
// (notation faces) or `textWidth` (other faces) wide unless `charWidths`
// names it; the height is the font's |height|, or `defaultHeight` when the
// font height is 0.
class FakeMeasurer final : public TextMeasurer {
public:
    int notationWidth = 20;
    int textWidth = 10;
    int defaultHeight = 20;
    int averageWidth = 10;
    std::map<char16_t, int> charWidths;

    QSize measure(const LogFont &font, const QString &text) const override;
    int averageCharWidth(const LogFont &) const override { return averageWidth; }
};

class FakeGlyphs final : public GlyphLookup {
public:
    std::set<uint32_t> attached;
    std::map<uint16_t, QString> descriptors;

    bool isAttached(uint32_t glyphCode) const override { return attached.count(glyphCode) != 0; }
    QString noteDescriptor(uint16_t glyphCode) const override;
};

class FakeKeyboardMaps final : public KeyboardMapLookup {
public:
    std::map<std::pair<int, int>, uint32_t> entries;

    void set(int mode, int key, uint32_t codeWord) { entries[{mode, key}] = codeWord; }
    uint32_t entry(int mode, int key) const override;
};

class FakeSettings final : public TextSettings {
public:
    bool showCr = true;
    int preset = 0;
    int value = 5;
    LogFont textFont;

    FakeSettings();
    bool showLineEnds() const override { return showCr; }
    int lineSpacingPreset() const override { return preset; }
    int lineSpacingValue() const override { return value; }
    LogFont currentTextFont() const override { return textFont; }
};

// Every face is installed except those in `missing`. Records each report;
// `reported` keeps a face once until forgetReported, like the real service.
class FakeFonts final : public FontAvailability {
public:
    std::set<QString> missing;
    QStringList reportCalls;
    QStringList reported;
    int forgetCount = 0;

    bool isInstalled(const QString &face) const override { return missing.count(face) == 0; }
    void reportMissing(const QString &face) override;
    void forgetReported() override;
};

class CountingBeeper final : public Beeper {
public:
    int count = 0;
    void beep() override { ++count; }
};

// Installs all the fakes above on construction and returns every slot to the
// test program's baseline on destruction; also resets the process-wide regrouping counters so tests do
// not depend on their order.
class FakeTextServices {
public:
    FakeTextServices();
    ~FakeTextServices();
    FakeTextServices(const FakeTextServices &) = delete;
    FakeTextServices &operator=(const FakeTextServices &) = delete;

    FakeMeasurer measurer;
    FakeGlyphs glyphs;
    FakeKeyboardMaps maps;
    FakeSettings settings;
    FakeFonts fonts;
    CountingBeeper beeper;
};

} // namespace melonta
