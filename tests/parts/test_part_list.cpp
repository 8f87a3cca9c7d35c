// Selection order, the current part, clipboard records and the list and
// picture records of score files.

#include "PartTestHelpers.h"

#include "document/Archive.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace melonta;
using namespace melonta::testing;

namespace {

// A list of n text parts side by side, nothing selected.
void fill(PartList &list, int n)
{
    for (int i = 0; i < n; ++i) {
        ScorePart p = partAt(958, {100 * i, 0, 100 * i + 50, 50});
        p.text = QString::number(i);
        list.add(p);
    }
    list.clearSelection();
}

bool invariantHolds(const PartList &list)
{
    int selected = 0;
    for (int i = 0; i < list.count(); ++i) {
        const ScorePart &p = list.at(i);
        const bool inSelection
            = std::find(list.selection().begin(), list.selection().end(), &p) != list.selection().end();
        if (p.isSelected() != inSelection)
            return false;
        if (p.isSelected())
            ++selected;
    }
    return selected == static_cast<int>(list.selection().size());
}

} // namespace

TEST(PartListSelection, addSelectsOnlyTheNewPartAndMakesItCurrent)
{
    PartList list;
    fill(list, 2);
    list.select(list.at(0));
    ScorePart p = partAt(958, {0, 0, 10, 10});
    p.style &= ~PartStyle::SelectedBits;
    ScorePart &added = list.add(p);
    EXPECT_EQ(list.count(), 3);
    EXPECT_TRUE(added.isSelected());
    EXPECT_TRUE(added.has(PartStyle::DottedLine));
    EXPECT_FALSE(list.at(0).isSelected());
    ASSERT_EQ(list.selection().size(), 1u);
    EXPECT_EQ(list.selection()[0], &added);
    EXPECT_EQ(list.current(), &added);
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_TRUE(invariantHolds(list));
}

TEST(PartListSelection, selectionKeepsTheOrderPartsWereSelected)
{
    PartList list;
    fill(list, 3);
    list.select(list.at(2));
    list.select(list.at(0));
    list.select(list.at(1));
    list.select(list.at(0)); // selecting again changes nothing
    ASSERT_EQ(list.selection().size(), 3u);
    EXPECT_EQ(list.selection()[0], &list.at(2));
    EXPECT_EQ(list.selection()[1], &list.at(0));
    EXPECT_EQ(list.selection()[2], &list.at(1));
    list.setCurrent(&list.at(0));
    list.deselect(list.at(0));
    EXPECT_EQ(list.current(), nullptr);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_TRUE(invariantHolds(list));
}

TEST(PartListSelection, clearAndDeleteForgetTheCurrentPart)
{
    PartList list;
    fill(list, 4);
    list.select(list.at(1));
    list.select(list.at(3));
    list.setCurrent(&list.at(3));
    EXPECT_EQ(list.selectedCount(), 2);
    EXPECT_EQ(list.deleteSelected(), 2);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0).text, QStringLiteral("0"));
    EXPECT_EQ(list.at(1).text, QStringLiteral("2"));
    EXPECT_EQ(list.current(), nullptr);
    EXPECT_TRUE(list.selection().empty());

    list.select(list.at(0));
    list.setCurrent(&list.at(0));
    EXPECT_EQ(list.clearSelection(), 1);
    EXPECT_EQ(list.current(), nullptr);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.at(0).style & PartStyle::SelectedBits, 0u);
}

TEST(PartListSelection, removeAtDropsThePartFromSelectionAndCurrent)
{
    PartList list;
    fill(list, 3);
    list.select(list.at(0));
    list.select(list.at(2));
    list.setCurrent(&list.at(2));
    list.removeAt(0);
    EXPECT_EQ(list.count(), 2);
    ASSERT_EQ(list.selection().size(), 1u);
    EXPECT_EQ(list.current(), &list.at(1));
    EXPECT_EQ(list.currentIndex(), 1);
    list.removeAt(1);
    EXPECT_EQ(list.current(), nullptr);
    list.removeAt(7); // out of range: nothing
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(invariantHolds(list));
}

TEST(PartListSelection, selectInRectTakesIntersectingPartsLockedIncluded)
{
    PartList list;
    fill(list, 4); // parts at x 0-50, 100-150, 200-250, 300-350
    list.at(1).setBit(PartStyle::Locked, true);
    list.setCurrent(&list.at(0));
    // Given inverted, the rectangle is normalised first; touching at an
    // exclusive edge (x = 250) does not count: only the part at 300 is met.
    EXPECT_EQ(list.selectInRect(Box{301, 60, 250, 10}), 1);
    EXPECT_EQ(list.selectInRect(Box{120, 10, 260, 60}), 2);
    EXPECT_EQ(list.current(), nullptr);
    EXPECT_TRUE(list.at(1).isSelected());
    EXPECT_TRUE(list.at(2).isSelected());
    EXPECT_EQ(list.selectInRect(std::nullopt), 4);
    EXPECT_EQ(list.selection()[0], &list.at(0)); // list order
    EXPECT_TRUE(invariantHolds(list));
}

TEST(PartListClipboard, copiedPartsComeBackSelectedInListOrder)
{
    PartList source;
    fill(source, 3);
    source.select(source.at(2));
    source.select(source.at(0));
    QByteArray flat;
    EXPECT_EQ(source.copySelectedToFlat(flat), 2);
    EXPECT_EQ(flat.size(), 2 * 2216);

    PartList target;
    fill(target, 1);
    target.select(target.at(0));
    target.setCurrent(&target.at(0));
    target.at(0).anchorKeys[0] = 5;
    EXPECT_EQ(target.addFlat(flat, 2), 2);
    EXPECT_EQ(target.count(), 3);
    EXPECT_FALSE(target.at(0).isSelected());
    EXPECT_EQ(target.current(), nullptr);
    ASSERT_EQ(target.selection().size(), 2u);
    EXPECT_EQ(target.selection()[0]->text, QStringLiteral("0"));
    EXPECT_EQ(target.selection()[1]->text, QStringLiteral("2"));
    EXPECT_TRUE(invariantHolds(target));
}

TEST(PartListClipboard, addFlatTakesOnlyWholeRecordsAndKeepsTheInvariant)
{
    ScorePart unselected = partAt(958, {0, 0, 10, 10});
    unselected.style &= ~PartStyle::SelectedBits;
    QByteArray flat = partAt(958, {0, 0, 10, 10}).toFlat() + unselected.toFlat();
    flat.append(100, '\0'); // a partial third record
    PartList list;
    EXPECT_EQ(list.addFlat(flat, 5), 2);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.selection().size(), 1u);
    EXPECT_TRUE(invariantHolds(list));
}

TEST(PartListPictures, findPicturePartLooksAtPicturePartsOnly)
{
    PartList list;
    ScorePart text = partAt(958, {0, 0, 10, 10});
    text.textColour = 3; // a colour, not a key
    list.add(text);
    ScorePart picture = partAt(959, {0, 0, 10, 10});
    picture.setPictureKey(3);
    list.add(picture);
    list.add(picture);
    EXPECT_EQ(list.findPicturePart(3), &list.at(1));
    EXPECT_EQ(list.findPicturePart(4), nullptr);
}

namespace {

QByteArray listRecord(const PartList &list)
{
    ArchiveWriter w(ArchiveOwner::Document);
    list.writeRecord(w);
    return w.data();
}

} // namespace

TEST(PartListRecord, roundTripClearsSelectionAndKeepsStyleBits)
{
    PartList list;
    fill(list, 3);
    list.at(1).style |= PartStyle::Locked | PartStyle::Distributed | PartStyle::Vertical | PartStyle::PageTemplate
                        | PartStyle::BackLayer;
    list.select(list.at(1));
    const QByteArray data = listRecord(list);

    PartList loaded;
    ArchiveReader r(data, ArchiveOwner::Document);
    loaded.readRecord(r, 20160601);
    EXPECT_TRUE(r.atEnd());
    ASSERT_EQ(loaded.count(), 3);
    EXPECT_EQ(loaded.at(1).style, list.at(1).style & ~PartStyle::SelectedBits);
    EXPECT_EQ(loaded.selectedCount(), 0);
    EXPECT_TRUE(loaded.selection().empty());
    EXPECT_EQ(loaded.at(2).text, QStringLiteral("2"));
}

TEST(PartListRecord, damagedRecordLeavesTheListAsItWas)
{
    PartList list;
    fill(list, 2);
    const QByteArray good = listRecord(list);

    QByteArray hugeCount = good;
    hugeCount[0] = '\xFF';
    hugeCount[1] = '\xFF';
    hugeCount[2] = '\xFF';
    hugeCount[3] = '\x7F';
    for (const QByteArray &bad : {good.left(good.size() - 3), hugeCount, QByteArray("\x01\x00", 2)}) {
        PartList target;
        fill(target, 1);
        ArchiveReader r(bad, ArchiveOwner::Document);
        EXPECT_THROW(target.readRecord(r, 20160601), ArchiveError);
        ASSERT_EQ(target.count(), 1);
        EXPECT_EQ(target.at(0).text, QStringLiteral("0"));
    }
}

TEST(PartListRecord, partsReadOverExistingOnesKeepFollowingTheirCells)
{
    // Undo restores whole snapshots; anchors are not in them.
    PartList list;
    fill(list, 2);
    list.at(1).anchorKeys[5] = 42;
    list.at(1).anchorRects[5] = {1, 2, 3, 4};
    const QByteArray data = listRecord(list);
    ArchiveReader r(data, ArchiveOwner::NoDocument);
    list.readRecord(r, 20160601);
    EXPECT_EQ(list.at(1).anchorKeys[5], 42);
    EXPECT_EQ(list.at(1).anchorRects[5], (Box{1, 2, 3, 4}));
}

// --- picture store -----------------------------------------------------------

class PictureStoreTest : public ::testing::Test {
protected:
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(PictureStoreTest, identicalFilesShareOneKey)
{
    PictureStore store;
    const QString a = writeFile("a.png", "picture-one");
    const QString copy = writeFile("copy.png", "picture-one");
    const QString b = writeFile("b.png", "picture-two");
    const QString sameLength = writeFile("c.png", "picture-onf");
    EXPECT_EQ(store.addFile(a), 1);
    EXPECT_EQ(store.addFile(a), 1);
    EXPECT_EQ(store.addFile(copy), 1);
    EXPECT_EQ(store.addFile(b), 2);
    EXPECT_EQ(store.addFile(sameLength), 3);
    EXPECT_EQ(store.entries().size(), 3u);
    EXPECT_EQ(*store.bytes(2), QByteArray("picture-two"));
    EXPECT_EQ(store.bytes(9), nullptr);
}

TEST_F(PictureStoreTest, unreadableFileGivesKeyZeroAndNoEntry)
{
    PictureStore store;
    EXPECT_EQ(store.addFile(m_dir.filePath("missing.jpg")), 0);
    EXPECT_EQ(store.addFile(m_dir.path()), 0); // a directory
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(store.maxKey(), 0);
}

TEST_F(PictureStoreTest, savingKeepsOnlyPicturesInUse)
{
    PictureStore store;
    const int32_t used = store.addBytes("used");
    store.addBytes("unused");
    PartList parts;
    for (int i = 0; i < 2; ++i) {
        ScorePart p = partAt(959, {0, 0, 10, 10});
        p.setPictureKey(used);
        parts.add(p);
    }
    ArchiveWriter w(ArchiveOwner::Document);
    store.writeRecord(w, parts);

    PictureStore loaded;
    loaded.addBytes("already here"); // loading replaces the entries
    ArchiveReader r(w.data(), ArchiveOwner::Document);
    loaded.readRecord(r);
    EXPECT_TRUE(r.atEnd());
    ASSERT_EQ(loaded.entries().size(), 1u);
    EXPECT_EQ(loaded.entries()[0].key, used);
    EXPECT_EQ(*loaded.bytes(used), QByteArray("used"));

    // With its last picture part deleted, the record holds no entries.
    parts.selectInRect(std::nullopt);
    parts.deleteSelected();
    ArchiveWriter empty(ArchiveOwner::Document);
    store.writeRecord(empty, parts);
    EXPECT_EQ(empty.data(), QByteArray(4, '\0'));
}

TEST_F(PictureStoreTest, loadingRaisesMaxKeyAndReadsEmptyEntries)
{
    ArchiveWriter w(ArchiveOwner::Document);
    w.writeUInt32(2);
    w.writeInt32(7);
    w.writeInt32(3);
    w.writeBytes("abc", 3);
    w.writeInt32(4);
    w.writeInt32(-5); // no bytes
    PictureStore store;
    ArchiveReader r(w.data(), ArchiveOwner::Document);
    store.readRecord(r);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(store.maxKey(), 7);
    ASSERT_NE(store.bytes(4), nullptr);
    EXPECT_TRUE(store.bytes(4)->isEmpty());
    EXPECT_EQ(store.addBytes("new"), 8);
}

TEST_F(PictureStoreTest, snapshotArchivesCarryNoPictures)
{
    PictureStore store;
    store.addBytes("kept");
    PartList parts;
    ScorePart p = partAt(959, {0, 0, 10, 10});
    p.setPictureKey(1);
    parts.add(p);
    ArchiveWriter w(ArchiveOwner::NoDocument);
    store.writeRecord(w, parts);
    EXPECT_TRUE(w.data().isEmpty());
    ArchiveReader r(QByteArray("\x05\x00\x00\x00", 4), ArchiveOwner::NoDocument);
    store.readRecord(r);
    EXPECT_EQ(r.position(), 0);
    EXPECT_EQ(store.entries().size(), 1u);
}

TEST_F(PictureStoreTest, damagedRecordLeavesTheStoreAsItWas)
{
    const QByteArray cases[] = {
        QByteArray("\xFF\xFF\xFF\x7F", 4), // absurd count
        QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF\x7F", 12), // absurd length
        QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00\x05\x00\x00\x00"
                   "ab",
                   14), // short bytes
    };
    for (const QByteArray &bad : cases) {
        PictureStore store;
        store.addBytes("kept");
        ArchiveReader r(bad, ArchiveOwner::Document);
        EXPECT_THROW(store.readRecord(r), ArchiveError);
        ASSERT_EQ(store.entries().size(), 1u);
        EXPECT_EQ(store.maxKey(), 1);
    }
}

TEST(PartListRecord, mutatedRecordsEitherReadOrFailCleanly)
{
    PartList list;
    fill(list, 3);
    list.at(1).text = QString(300, QLatin1Char('x')); // a long string length form
    ArchiveWriter w(ArchiveOwner::Document);
    list.writeRecord(w);
    PictureStore store;
    store.addBytes("abcdef");
    ScorePart pic = partAt(959, {0, 0, 1, 1});
    pic.setPictureKey(1);
    list.add(pic);
    store.writeRecord(w, list);
    const QByteArray good = w.data();

    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 3000; ++round) {
        QByteArray data = good;
        const int changes = 1 + static_cast<int>(next() % 4);
        for (int c = 0; c < changes; ++c)
            data[static_cast<qsizetype>(next() % data.size())] = static_cast<char>(next() >> 16);
        if (round % 7 == 0)
            data.truncate(static_cast<qsizetype>(next() % data.size()));
        ArchiveReader r(data, ArchiveOwner::Document);
        PartList parts;
        PictureStore pictures;
        try {
            parts.readRecord(r, round % 2 ? 20160601 : 20101006);
            pictures.readRecord(r);
        } catch (const ArchiveError &) {
        }
        EXPECT_EQ(parts.selectedCount(), 0);
    }
}
