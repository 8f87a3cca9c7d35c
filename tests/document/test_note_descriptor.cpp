// Reading note descriptors: symbols, octave and duration codes, the duration
// index the layout draws as underlines, and the MIDI key rule.
#include "document/NoteDescriptor.h"

#include <QString>
#include <gtest/gtest.h>

namespace melonta {
namespace {

struct Expect {
    const char16_t *text;
    char16_t symbol;
    int octave, duration, index, accidental, key;
};

// Each case starts from a state every field of which differs from what the
// descriptor would set, so fields left alone are visible.
NoteDescriptor carriedState()
{
    NoteDescriptor d;
    d.symbol = u'?';
    d.octave = 2;
    d.duration = 777;
    d.durationIndex = 3;
    d.accidental = 1;
    d.key = 99;
    return d;
}

TEST(NoteDescriptorTest, symbolsSetOnlyTheFieldsTheyUse)
{
    const Expect cases[] = {
        {u"102", u'1', 0, 24, 2, 1, 61}, // degree, octave 0, sixteenth
        {u"7A0", u'7', 1, 96, 0, 1, 84}, // octave +1, quarter
        {u"1c1", u'1', -3, 48, 1, 1, 25}, // lowest key
        {u"7C4", u'7', 3, 6, 4, 1, 108}, // highest key
        {u"5?e", u'5', 2, 32, 5, 1, 92}, // unknown octave code keeps octave 2
        {u"0b1", u'0', -2, 48, 1, 1, 0}, // rest: key 0
        {u"3aA", u'3', -1, 192, 3, 1, 53}, // long value: index unchanged
        {u"-0F", u'-', 2, 0, 3, 1, 99}, // dash: no octave, no key rule
        {u"x06", u'x', 2, 19, 3, 1, 99},   {u".02", u'.', 2, 24, 1, 1, 99}, // dot lowers the index
        {u".00", u'.', 2, 96, 0, 1, 99}, // ... but not below 0
        {u"_C2", u'_', 2, 0, 2, 1, 99}, // underline: duration 0
        {u"J01", u'J', 2, 0, 1, 1, 99},    {u"b03", u'b', 2, 0, 3, -1, 99}, // flat
        {u"B0g", u'B', 2, 0, 3, -1, 99},   {u"#0d", u'#', 2, 0, 4, 1, 99}, // sharp
        {u"*C1", u'*', 2, 777, 3, 1, 99}, // other symbols touch nothing else
        {u"<01", u'<', 2, 777, 3, 1, 99},  {u"10?", u'1', 0, 777, 3, 1, 61}, // unknown duration code keeps both
    };
    for (const Expect &e : cases) {
        const QString text = QString::fromUtf16(e.text);
        SCOPED_TRACE(text.toStdString());
        NoteDescriptor d = carriedState();
        ASSERT_TRUE(d.apply(text));
        EXPECT_EQ(d.symbol, e.symbol);
        EXPECT_EQ(d.octave, e.octave);
        EXPECT_EQ(d.duration, e.duration);
        EXPECT_EQ(d.durationIndex, e.index);
        EXPECT_EQ(d.accidental, e.accidental);
        EXPECT_EQ(d.key, e.key);
    }
}

TEST(NoteDescriptorTest, shortDescriptorIsNoDescriptor)
{
    for (const char16_t *text : {u"", u"1", u"10"}) {
        NoteDescriptor d = carriedState();
        EXPECT_FALSE(d.apply(QString::fromUtf16(text)));
        EXPECT_EQ(d.symbol, u'?');
        EXPECT_EQ(d.duration, 777);
        EXPECT_EQ(NoteDescriptor::durationIndexOf(QString::fromUtf16(text)), 0);
    }
}

TEST(NoteDescriptorTest, onlyTheFirstThreeCharactersCount)
{
    NoteDescriptor d;
    EXPECT_TRUE(d.apply(u"10223"));
    EXPECT_EQ(d.duration, 24);
    EXPECT_EQ(d.durationIndex, 2);
}

TEST(NoteDescriptorTest, durationIndexStartsFromAFreshState)
{
    EXPECT_EQ(NoteDescriptor::durationIndexOf(u"103"), 3);
    EXPECT_EQ(NoteDescriptor::durationIndexOf(u".03"), 2);
    EXPECT_EQ(NoteDescriptor::durationIndexOf(u"10A"), 0);
    EXPECT_EQ(NoteDescriptor::durationIndexOf(u"*01"), 0);
}

} // namespace
} // namespace melonta
