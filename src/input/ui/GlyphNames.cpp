#include "input/ui/GlyphNames.h"

#include <QFile>
#include <QStringList>

namespace melonta::GlyphNames {

QHash<uint32_t, QString> parse(const QString &table)
{
    QHash<uint32_t, QString> names;
    const QStringList lines = table.split(u'\n');
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        if (cols.size() < 2)
            continue;
        bool ok = false;
        const uint code = cols[0].trimmed().toUInt(&ok, 16);
        const QString name = cols[1].trimmed();
        if (ok && !name.isEmpty())
            names.insert(code, name);
    }
    return names;
}

QString of(uint32_t code)
{
    static const QHash<uint32_t, QString> names = [] {
        QFile file(QStringLiteral(":/melonta/glyphs.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            return QHash<uint32_t, QString>();
        return parse(QString::fromUtf8(file.readAll()));
    }();
    const auto it = names.constFind(code);
    if (it != names.constEnd())
        return *it;
    return QStringLiteral("U+") + QString::number(code, 16).toUpper().rightJustified(4, u'0');
}

} // namespace melonta::GlyphNames
