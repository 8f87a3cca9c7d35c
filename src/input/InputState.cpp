#include "input/InputState.h"

#include "document/FontMapping.h"

#include <cstdlib>

namespace melonta {

namespace {
constexpr int kNoteSizePoints = 24;
constexpr int kLogicalDpi = 96;

// a * b / c rounded half away from zero, as an integer multiply-divide of
// the platform rounds; used both ways between points and pixels so that
// every offered size comes back as itself.
int64_t mulDivRounded(int64_t a, int64_t b, int64_t c)
{
    const int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = std::abs(product);
    const int64_t divisor = std::abs(c);
    const int64_t quotient = (magnitude + divisor / 2) / divisor;
    return negative ? -quotient : quotient;
}
} // namespace

InputState::InputState(QObject *parent)
    : QObject(parent)
    , m_noteFormat(LogFont::notationDefault())
    , m_statusText(QString::fromUtf16(modeTexts()[1].statusText))
{
    m_noteFormat.height = -pointsToUnits(kNoteSizePoints);
    // The first entry of the text-font list until the frame installs its own.
    m_textFormat.setFaceName(QStringLiteral("宋体"));
}

InputState &InputState::instance()
{
    static InputState state;
    return state;
}

const std::array<InputModeTexts, 7> &InputState::modeTexts()
{
    static const std::array<InputModeTexts, 7> texts{{
        {u"正常文本输入", u"普通字符输入模式", u"文本输入方式用来输入字母及汉字\n文本输入  快捷键  F4"},
        {u"四分音符输入", u"四分音符输入模式", u"四分音符输入\n四分音符输入  快捷键  F5"},
        {u"八分音符输入", u"八分音符输入模式", u"八分音符输入\n八分音符输入  快捷键  F6"},
        {u"十六分音符输入", u"十六分音符输入模式", u"十六分音符输入\n十六分音符输入  快捷键  F7"},
        {u"三十二分音符输入", u"三十二分音符输入模式", u"三十二分音符输入\n三十二分音符输入  快捷键  F8"},
        {u"", u"六十四分音符输入模式", u"六十四分音符输入\n六十四分音符输入  快捷键  F9"},
        {u"", u"智能输入模式", u"智能音符输入\n智能音符输入  快捷键  F10"},
    }};
    return texts;
}

const LogFont *InputState::currentFormat() const
{
    switch (m_current) {
    case Current::Note:
        return &m_noteFormat;
    case Current::Text:
        return &m_textFormat;
    case Current::None:
        break;
    }
    return nullptr;
}

void InputState::setCurrentFormat(const LogFont &font)
{
    if (m_current == Current::Text)
        m_textFormat = font;
    else {
        m_current = Current::Note;
        m_noteFormat = font;
    }
    emit changed();
}

void InputState::setNoteFormat(const LogFont &font)
{
    m_noteFormat = font;
    emit changed();
}

void InputState::setTextFormat(const LogFont &font)
{
    m_textFormat = font;
    emit changed();
}

void InputState::setCurrentColour(uint32_t colour)
{
    m_currentColour = colour;
    emit changed();
}

void InputState::setPendingKind(uint16_t kind, bool keepArmed)
{
    m_pendingKind = kind;
    m_keepArmed = kind != 0 && keepArmed;
    emit changed();
}

void InputState::setStatusText(const QString &text) { m_statusText = text; }

void InputState::selectNormalText()
{
    m_noteInput = false;
    m_smartInput = false;
    m_current = Current::Text;
    m_noteBoxesShown = false;
    setStatusText(QString::fromUtf16(modeTexts()[kNormalTextMode].statusText));
    emit changed();
}

void InputState::selectDuration(int durationIndex)
{
    if (durationIndex < 0 || durationIndex >= kDurationCount)
        return;
    m_smartInput = false;
    m_noteInput = true;
    m_durationIndex = durationIndex;
    m_current = Current::Note;
    m_noteBoxesShown = true;
    setStatusText(QString::fromUtf16(modeTexts()[static_cast<size_t>(durationIndex) + 1].statusText));
    emit changed();
}

void InputState::selectSmart()
{
    m_durationIndex = 0;
    m_smartInput = true;
    m_noteInput = true;
    m_current = Current::Note;
    m_noteBoxesShown = true;
    setStatusText(QString::fromUtf16(modeTexts()[kSmartMode].statusText));
    emit changed();
}

void InputState::syncFormat(const LogFont &font, uint32_t colour)
{
    if (isNotationFace(font)) {
        // Duration, smart input and the status text stay as they are.
        m_noteInput = true;
        m_current = Current::Note;
        m_noteBoxesShown = true;
        m_noteFormat = font;
    } else {
        m_noteInput = false;
        m_smartInput = false;
        m_current = Current::Text;
        m_noteBoxesShown = false;
        setStatusText(QString::fromUtf16(modeTexts()[kNormalTextMode].statusText));
        m_textFormat = font;
    }
    m_currentColour = colour;
    emit changed();
}

int InputState::noteFontEntry(const QString &face)
{
    if (face.size() < 8)
        return 0;
    const QChar c = face.at(7);
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    return 0;
}

QString InputState::noteFontFace(int entry)
{
    if (entry <= 0)
        return QStringLiteral("Melonta");
    return QStringLiteral("Melonta") + QString::number(entry);
}

int InputState::sizeEntryForHeight(int32_t lfHeight)
{
    const int64_t points = std::abs(mulDivRounded(72, lfHeight, kLogicalDpi));
    for (size_t i = 0; i < kSizes.size(); ++i)
        if (kSizes[i] == points)
            return static_cast<int>(i);
    return -1;
}

int32_t InputState::heightForSizeEntry(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(kSizes.size()))
        return 0;
    return -static_cast<int32_t>(mulDivRounded(kSizes[static_cast<size_t>(entry)], kLogicalDpi, 72));
}

} // namespace melonta
