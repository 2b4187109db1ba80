/*
 * Converts a book's metadata between its text form and BookInfo, and fetches it from a package.
 * parseBookInfo goes line by line, remembering the current section, and stores plain text keys
 * through the kTextKeys table; serializeBookInfo walks the same table, so both directions agree on
 * names. Unusable text raises Failure. The bookInfo overload taking a package turns that into an
 * empty BookInfo, while bookInfoIfAny also absorbs a Failure raised while getting the package.
 */
#include "content/bookinfo.h"

#include "content/failure.h"
#include "content/package.h"

#include <QStringDecoder>
#include <algorithm>
#include <set>

namespace content {

namespace {

// Metadata is a handful of short lines; anything larger is not metadata.
constexpr qsizetype kMaxInfoBytes = 64 * 1024;
// A book has at most this many chapters worth drawing from; it bounds what a
// range such as "1-2000000000" can make us allocate.
constexpr int kMaxChapterNumber = 100000;

// The [book] keys that hold text as it is written (the language lowercased),
// each with its member, in the order serializeBookInfo writes them.
struct TextKey {
    QLatin1StringView name;
    QString BookInfo::*member;
};
constexpr TextKey kTextKeys[] = {
    {QLatin1StringView("title"), &BookInfo::title},
    {QLatin1StringView("title-en"), &BookInfo::titleEnglish},
    {QLatin1StringView("author"), &BookInfo::author},
    {QLatin1StringView("language"), &BookInfo::language},
    {QLatin1StringView("id"), &BookInfo::id},
    {QLatin1StringView("version"), &BookInfo::version},
    {QLatin1StringView("license"), &BookInfo::license},
    {QLatin1StringView("maintainer"), &BookInfo::maintainer},
    {QLatin1StringView("motto"), &BookInfo::motto},
    {QLatin1StringView("cover"), &BookInfo::cover},
    {QLatin1StringView("page"), &BookInfo::page},
};

} // namespace

const QStringList &bookInfoKeys()
{
    // Holds every name in kTextKeys plus "fal" and "chapters", which are handled apart.
    // parseBookInfo checks this list first, so a key added only to kTextKeys would be written but
    // reported as unknown on reading.
    static const QStringList keys = {
        QStringLiteral("title"),     QStringLiteral("author"),   QStringLiteral("language"),
        QStringLiteral("id"),        QStringLiteral("version"),  QStringLiteral("license"),
        QStringLiteral("motto"),     QStringLiteral("cover"),    QStringLiteral("page"),
        QStringLiteral("fal"),       QStringLiteral("chapters"), QStringLiteral("title-en"),
        QStringLiteral("maintainer")};
    return keys;
}

std::vector<int> parseChapterRanges(QStringView text)
{
    std::set<int> numbers;
    const auto bad = [&] { return Failure(QStringLiteral("not a list of chapter numbers: %1").arg(text)); };
    for (QStringView part : text.split(u',', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        const qsizetype dash = part.indexOf(u'-');
        bool ok1 = false, ok2 = false;
        const int from = (dash < 0 ? part : part.first(dash)).trimmed().toInt(&ok1);
        const int to = dash < 0 ? from : part.sliced(dash + 1).trimmed().toInt(&ok2);
        // A missing end fails its toInt, so "-5" and "3-" are both rejected. Checking `to` against
        // the limit is enough, since `from` is not above it.
        if (!ok1 || (dash >= 0 && !ok2) || from < 1 || to < from || to > kMaxChapterNumber)
            throw bad();
        for (int n = from; n <= to; ++n)
            numbers.insert(n);
    }
    // The set sorts and drops repeats: "5,1-3,2" gives 1, 2, 3, 5. Text with no numbers, such as
    // "" or ",", gives an empty list.
    return {numbers.begin(), numbers.end()};
}

BookInfo parseBookInfo(QByteArrayView text, QStringList *unknown)
{
    if (text.size() > kMaxInfoBytes)
        throw Failure(QStringLiteral("the book's metadata is larger than %1 bytes").arg(kMaxInfoBytes));
    // Stateless makes a character cut off at the end of the text count as an error, instead of
    // being held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (utf8.hasError())
        throw Failure(QStringLiteral("the book's metadata is not UTF-8 text"));
    // Left in place, the byte order mark would keep the first line from starting with "[", and the
    // keys below it would fall outside their section.
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);

    BookInfo info;
    info.declared = true;
    // Empty until the first header, so a key above it matches no section and is reported as
    // "/key".
    QString section;
    for (QStringView line : QStringView(decoded).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.sliced(1, line.size() - 2).trimmed().toString().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // No "=" at all, or nothing before it: there is no key to name, so the whole line is
        // reported.
        if (eq <= 0) {
            if (unknown)
                unknown->append(section + u'/' + line.toString());
            continue;
        }
        const QString key = line.first(eq).trimmed().toString().toLower();
        // Only the first "=" separates, so a url with "=" in its query stays whole.
        QString value = line.sliced(eq + 1).trimmed().toString();
        // QSettings writes a value with commas or leading spaces in quotes.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.sliced(1, value.size() - 2);

        if (section == u"book" && bookInfoKeys().contains(key)) {
            // A repeated "fal" replaces the earlier list instead of adding to it; repeated text
            // keys likewise keep the last value.
            if (key == u"fal")
                info.falChapters = parseChapterRanges(value);
            for (const TextKey &k : kTextKeys)
                if (key == k.name)
                    info.*k.member = key == u"language" ? value.toLower() : value;
            // "chapters" orders a manuscript's files; the package has no use for it.
            continue;
        }
        if (section.startsWith(u"site") && (key == u"label" || key == u"url")) {
            bool ok = false;
            const int k = section.sliced(4).toInt(&ok);
            // The upper bound limits the resize below. A plain "[site]" has no number, fails toInt
            // and ends up among the unknown keys.
            if (ok && k >= 1 && k <= 16) {
                // Sections may come in any order: "[site3]" first makes three entries, and the two
                // before it stay empty until their own sections are read.
                if (info.sites.size() < size_t(k))
                    info.sites.resize(size_t(k));
                (key == u"label" ? info.sites[size_t(k - 1)].label : info.sites[size_t(k - 1)].url) = value;
                continue;
            }
        }
        if (unknown)
            unknown->append(section + u'/' + key);
    }
    return info;
}

QByteArray serializeBookInfo(const BookInfo &info)
{
    QString out = QStringLiteral("[book]\n");
    const auto put = [&out](QLatin1StringView key, const QString &value) {
        if (!value.isEmpty())
            out += key + u'=' + value + u'\n';
    };
    for (const TextKey &k : kTextKeys)
        put(k.name, info.*k.member);
    if (!info.falChapters.empty()) {
        // Written back as ranges, so "1-495" stays short.
        QStringList ranges;
        const auto &f = info.falChapters;
        for (size_t i = 0; i < f.size();) {
            size_t j = i;
            // Extends j while the numbers are consecutive, which relies on the list being
            // ascending without repeats: 1, 2, 3, 7, 9, 10 becomes "1-3,7,9-10".
            while (j + 1 < f.size() && f[j + 1] == f[j] + 1)
                ++j;
            ranges << (i == j ? QString::number(f[i]) : QStringLiteral("%1-%2").arg(f[i]).arg(f[j]));
            i = j + 1;
        }
        put(QLatin1StringView("fal"), ranges.join(u','));
    }
    for (size_t k = 0; k < info.sites.size(); ++k) {
        // The header is written even for an empty site, so the sites after it keep their numbers
        // when read back.
        out += QStringLiteral("[site%1]\n").arg(k + 1);
        put(QLatin1StringView("label"), info.sites[k].label);
        put(QLatin1StringView("url"), info.sites[k].url);
    }
    return out.toUtf8();
}

BookInfo bookInfo(const Package &package)
{
    const Entry *e = package.find(QString::fromLatin1(kBookInfoName), QString::fromLatin1(kBookInfoType));
    if (!e)
        return {};
    try {
        return parseBookInfo(e->bytes);
    } catch (const Failure &) {
        // What was parsed before the failure is lost with the exception: one malformed "fal" line
        // costs the title and author too.
        return {};
    }
}

BookInfo bookInfo()
{
    // bookPackage() is evaluated before the overload's try block is entered, so a Failure from it
    // reaches the caller.
    return bookInfo(bookPackage());
}

BookInfo bookInfoIfAny()
{
    try {
        return bookInfo();
    } catch (const Failure &) {
        // Every way the book cannot be read is a Failure. Anything else (no
        // memory left, a fault of ours) is not "no book", and is not passed
        // off as one.
        return {};
    }
}

} // namespace content
