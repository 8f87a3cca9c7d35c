// The score file codec: byte-exact agreement with the reference vectors in
// both directions, round trips of varied data, and rejection of streams
// that are truncated, inconsistent or claim more than they can hold.
#include "score/Lzari.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

QByteArray readVector(const QString &name)
{
    QFile file(QStringLiteral(MELONTA_TEST_DATA_DIR "/lzari-vectors/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const char *const kVectors[] = {"one-byte", "four-bytes", "text", "records", "mixed-60k"};

LzariError::Kind unpackError(const QByteArray &container)
{
    try {
        Lzari::unpack(container);
    } catch (const LzariError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "container of " << container.size() << " bytes was accepted";
    return LzariError::Kind::Truncated;
}

QByteArray randomBytes(QRandomGenerator &rng, int size, int alphabet)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(rng.bounded(alphabet));
    return data;
}

} // namespace

TEST(Lzari, decodesEveryReferenceVector)
{
    for (const char *name : kVectors) {
        SCOPED_TRACE(name);
        const QByteArray plain = readVector(QString::fromLatin1(name) + ".bin");
        const QByteArray packed = readVector(QString::fromLatin1(name) + ".lzari");
        ASSERT_FALSE(plain.isEmpty());
        ASSERT_FALSE(packed.isEmpty());
        EXPECT_EQ(Lzari::unpack(packed), plain);
    }
}

TEST(Lzari, encodesEveryReferenceVectorByteForByte)
{
    for (const char *name : kVectors) {
        SCOPED_TRACE(name);
        const QByteArray plain = readVector(QString::fromLatin1(name) + ".bin");
        const QByteArray packed = readVector(QString::fromLatin1(name) + ".lzari");
        const QByteArray ours = Lzari::pack(plain);
        ASSERT_EQ(ours.size(), packed.size());
        EXPECT_TRUE(ours == packed);
    }
}

TEST(Lzari, emptyDataIsALengthAlone)
{
    const QByteArray packed = Lzari::pack({});
    EXPECT_EQ(packed, QByteArray(4, '\0'));
    EXPECT_TRUE(Lzari::unpack(packed).isEmpty());
}

TEST(Lzari, roundTripsDataOfManyShapes)
{
    QRandomGenerator rng(20160601);
    std::vector<QByteArray> inputs = {
        QByteArray(1, ' '), // matches the ring's initial spaces
        QByteArray(5000, ' '),
        QByteArray(100000, '\0'), // long runs: frequency halving
        QByteArray(4097, 'x'), // crosses the ring's wrap
        // Early matches reaching back past the start, partly into the ring's
        // initial spaces and partly into the output.
        QByteArray("x") + QByteArray(70, ' ') + QByteArray("x  x   x"),
        QByteArray("ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab "),
    };
    for (int size : {2, 3, 59, 60, 61, 4095, 4096, 4097, 20000})
        inputs.push_back(randomBytes(rng, size, 256));
    for (int alphabet : {2, 4, 16})
        inputs.push_back(randomBytes(rng, 30000, alphabet));
    // Repeating records with small changes, like a score's cell records.
    QByteArray records;
    for (int i = 0; i < 2000; ++i) {
        records.append("\xDF\xE0\xFF\xFF\xFF\x00\x00\x00\x00", 9);
        records.append(QByteArray::number(i));
        records.append(randomBytes(rng, 3, 256));
    }
    inputs.push_back(records);

    for (const QByteArray &input : inputs) {
        SCOPED_TRACE(input.size());
        const QByteArray packed = Lzari::pack(input);
        EXPECT_EQ(Lzari::unpack(packed), input);
    }
}

TEST(Lzari, rejectsContainersShorterThanTheLengthField)
{
    for (int size = 0; size < 4; ++size)
        EXPECT_EQ(unpackError(QByteArray(size, '\0')), LzariError::Kind::Truncated) << size;
}

TEST(Lzari, rejectsEveryTruncationOfAStream)
{
    const QByteArray plain = readVector(QStringLiteral("records.bin"));
    const QByteArray packed = Lzari::pack(plain);
    // Cutting one byte can leave every needed bit in place (the final byte
    // is mostly padding); cutting two never can.
    for (qsizetype cut = 2; cut < packed.size() - 4; cut += 1 + cut / 50) {
        SCOPED_TRACE(cut);
        const QByteArray shorter = packed.left(packed.size() - cut);
        try {
            const QByteArray decoded = Lzari::unpack(shorter);
            ADD_FAILURE() << "accepted, decoded " << decoded.size() << " bytes";
        } catch (const LzariError &e) {
            EXPECT_EQ(e.kind(), LzariError::Kind::Truncated);
        }
    }
}

TEST(Lzari, rejectsLengthsThatDoNotMatchTheStream)
{
    const QByteArray plain = readVector(QStringLiteral("text.bin"));
    QByteArray packed = Lzari::pack(plain);

    // One more byte than the stream holds: it runs out.
    QByteArray longer = packed;
    longer[0] = static_cast<char>(plain.size() + 1);
    longer[1] = static_cast<char>((plain.size() + 1) >> 8);
    EXPECT_EQ(unpackError(longer), LzariError::Kind::Truncated);

    // Fewer bytes than the stream holds: data is left over or a match
    // crosses the stated end.
    QByteArray shorter = packed;
    shorter[0] = static_cast<char>(plain.size() / 2);
    shorter[1] = static_cast<char>((plain.size() / 2) >> 8);
    EXPECT_EQ(unpackError(shorter), LzariError::Kind::LengthMismatch);

    // Extra bytes after a complete stream.
    EXPECT_EQ(unpackError(packed + QByteArray(8, '\0')), LzariError::Kind::LengthMismatch);
}

TEST(Lzari, refusesAClaimBeyondWhatTheStreamCanHoldWithoutAllocatingIt)
{
    QByteArray packed = Lzari::pack(QByteArrayLiteral("abcabcabc"));
    packed[0] = packed[1] = packed[2] = packed[3] = static_cast<char>(0xFF);
    EXPECT_EQ(unpackError(packed), LzariError::Kind::TooLong);
}

TEST(Lzari, theLengthBoundHoldsForTheBestCompressibleInputs)
{
    // Long runs compress best; the bound must leave room for them.
    for (const QByteArray &input : {QByteArray(1 << 20, '\0'), QByteArray(1 << 20, ' ')}) {
        const QByteArray stream = Lzari::compress(input);
        EXPECT_LE(uint64_t(input.size()), Lzari::maximumDecodedLength(stream.size()));
    }
}

TEST(Lzari, corruptStreamsEndInAnErrorOrInData)
{
    // Flipped bits decode to something else or fail; never a crash, hang or
    // output of another length.
    QRandomGenerator rng(7);
    const QByteArray plain = readVector(QStringLiteral("records.bin"));
    const QByteArray packed = Lzari::pack(plain);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = packed;
        const int flips = 1 + rng.bounded(8);
        for (int i = 0; i < flips; ++i) {
            const int at = 4 + rng.bounded(damaged.size() - 4);
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << rng.bounded(8)));
        }
        try {
            EXPECT_EQ(Lzari::unpack(damaged).size(), plain.size());
        } catch (const LzariError &) {
        }
    }
}
