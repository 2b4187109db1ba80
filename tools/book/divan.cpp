/*
 * Turns the TSV into poems in one pass and throws at the first row that breaks the expected shape.
 * Rows have to arrive in order, so the size of each list tells which number must come next, and a
 * change of poem number starts a new poem. In the result, poem N sits at index N - 1.
 */
#include "divan.h"

#include <QFile>
#include <QHash>
#include <stdexcept>

namespace book {

namespace {

[[noreturn]] void fail(const QString &path, int line, const QString &why)
{
    throw std::runtime_error(QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(why).toStdString());
}

// Refuses zero and negatives as well as text, since poems and couplets count from 1.
int number(const QString &field, const QString &path, int line)
{
    bool ok = false;
    const int n = field.toInt(&ok);
    if (!ok || n <= 0)
        fail(path, line, QStringLiteral("not a number: \"%1\"").arg(field));
    return n;
}

} // namespace

QList<Poem> readDivan(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    const QList<QByteArray> lines = file.readAll().split('\n');
    QList<Poem> poems;
    for (int i = 1; i < lines.size(); ++i) { // row 0 is the header
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        // A newline at the end of the file leaves an empty last piece. Blank rows are skipped but
        // still count in the line numbers.
        if (raw.isEmpty())
            continue;
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        const int line = i + 1;
        if (f.size() != 7)
            fail(path, line, QStringLiteral("%1 fields, expected 7").arg(f.size()));
        const int poem = number(f[0], path, line);
        const int couplet = number(f[2], path, line);
        if (poems.isEmpty() || poems.last().number != poem) {
            // With three poems read, a new number must be 4; both 2 and 5 fail here.
            if (poem != poems.size() + 1)
                fail(path, line, QStringLiteral("poem %1 out of order").arg(poem));
            poems.append(Poem{poem, f[1], {}});
        }
        // Taken after the append, which may move the list's storage.
        Poem &p = poems.last();
        if (couplet != p.couplets.size() + 1)
            fail(path, line, QStringLiteral("couplet %1 out of order").arg(couplet));
        if (f[3].trimmed().isEmpty() || f[4].trimmed().isEmpty())
            fail(path, line, QStringLiteral("empty hemistich"));
        p.couplets.append(Couplet{couplet, f[3].trimmed(), f[4].trimmed(), f[5].trimmed(), f[6].trimmed()});
    }
    if (poems.isEmpty())
        throw std::runtime_error(QStringLiteral("%1: no poems").arg(path).toStdString());
    return poems;
}

QString letterName(const QString &latinName)
{
    static const QHash<QString, QString> names = {
        {"Alif", "الف"}, {"Ba", "ب"},   {"Pa", "پ"},   {"Ta", "ت"},  {"Sa", "ث"},  {"Jim", "ج"}, {"Che", "چ"},
        {"Ha", "ح"},     {"Kha", "خ"},  {"Dal", "د"},  {"Zal", "ذ"}, {"Ra", "ر"},  {"Za", "ز"},  {"Zhe", "ژ"},
        {"Sin", "س"},    {"Shin", "ش"}, {"Sad", "ص"},  {"Zad", "ض"}, {"Ta2", "ط"}, {"Za2", "ظ"}, {"Ain", "ع"},
        {"Ghain", "غ"},  {"Fa", "ف"},   {"Ghaf", "ق"}, {"Kaf", "ک"}, {"Gaf", "گ"}, {"Lam", "ل"}, {"Mim", "م"},
        {"Nun", "ن"},    {"Waw", "و"},  {"He", "ه"},   {"Ya", "ی"},
    };
    // A name not in the table comes back unchanged.
    return names.value(latinName, latinName);
}

} // namespace book
