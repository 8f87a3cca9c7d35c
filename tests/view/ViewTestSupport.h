#pragma once
// A score view on a real document with exact fake metrics and a keyboard map
// built in the test: in every mode key k gives glyph 0x9000 + mode * 0x100 + k,
// except the space bar, which gives a plain space.

#include "FakeTextServices.h"
#include "WidgetTestApplication.h"
#include "document/ByteOrder.h"
#include "document/ScoreText.h"
#include "input/InputState.h"
#include "input/KeyTranslationTable.h"
#include "score/CMelontaDoc.h"
#include "view/CMelontaView.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace melonta {

inline QByteArray testKeyboardMap()
{
    QByteArray blob(KeyTranslationTable::kBlobSize, '\0');
    auto *bytes = reinterpret_cast<uint8_t *>(blob.data());
    for (int m = 0; m < KeyTranslationTable::kModeCount; ++m)
        for (int key = 32; key < 127; ++key)
            putLE<uint32_t>(bytes + m * 508 + (key - 32) * 4, key == ' ' ? 0x20u : 0x9000u + m * 0x100u + key);
    return blob;
}

// Glyph the test map gives key k in mode m.
constexpr uint16_t testGlyph(int mode, int key) { return static_cast<uint16_t>(0x9000 + mode * 0x100 + key); }
constexpr uint32_t testCodeWord(int mode, int key)
{
    return (static_cast<uint32_t>((mode << 8) + key) << 16) + (key == ' ' ? 0x20u : testGlyph(mode, key));
}

class ScoreViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr)
            << "widget tests need a QApplication";
        table.loadKeyboardMap(testKeyboardMap());
        TextServices::setKeyboardMaps(&table);
        document = std::make_unique<CMelontaDoc>();
        view = std::make_unique<CMelontaView>(document.get(), nullptr, &input);
        view->resize(800, 600);
        view->show();
        view->initialUpdate();
    }

    void TearDown() override
    {
        view.reset();
        document.reset();
        TextServices::setKeyboardMaps(nullptr);
    }

    ScoreText &text() { return document->text(); }

    std::vector<uint32_t> codeWords()
    {
        std::vector<uint32_t> words;
        for (int i = 0; i < text().cellCount(); ++i)
            words.push_back(text().cell(i).codeWord);
        return words;
    }

    FakeTextServices services;
    KeyTranslationTable table;
    InputState input;
    std::unique_ptr<CMelontaDoc> document;
    std::unique_ptr<CMelontaView> view;
};

} // namespace melonta
