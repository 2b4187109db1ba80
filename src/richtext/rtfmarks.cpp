#include "rtfmarks.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace richtext::rtf {

namespace {

QString romanNumber(int n, bool upper)
{
    static constexpr std::pair<int, const char *> Parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    QString s;
    n = std::min(n, 3999);
    for (const auto &[value, text] : Parts) {
        while (n >= value) {
            s += QLatin1StringView(text);
            n -= value;
        }
    }
    return upper ? s.toUpper() : s;
}

} // namespace

QString markText(int n, NumberStyle style)
{
    n = std::max(n, 1);
    switch (style) {
    case NumberStyle::Arabic: return QString::number(n);
    case NumberStyle::RomanLower: return romanNumber(n, false);
    case NumberStyle::RomanUpper: return romanNumber(n, true);
    case NumberStyle::AlphaLower:
    case NumberStyle::AlphaUpper: {
        const QChar c(char16_t((style == NumberStyle::AlphaLower ? 'a' : 'A') + (n - 1) % 26));
        return QString(std::min((n - 1) / 26 + 1, 16), c);
    }
    case NumberStyle::Chicago: {
        static constexpr char16_t Signs[] = {u'*', u'\u2020', u'\u2021', u'\u00A7'};
        return QString(std::min((n - 1) / 4 + 1, 16), QChar(Signs[(n - 1) % 4]));
    }
    }
    return QString::number(n);
}

// HYPERLINK "target" [\l "bookmark"] [\o "tip"] ...: the link target, or empty.
QString hyperlinkTarget(const QString &instruction)
{
    QStringList tokens;
    const QStringView s(instruction);
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i].isSpace())
            ++i;
        if (i >= s.size())
            break;
        QString token;
        if (s[i] == u'"') {
            ++i;
            while (i < s.size() && s[i] != u'"')
                token += s[i++];
            ++i;
        } else {
            while (i < s.size() && !s[i].isSpace())
                token += s[i++];
        }
        tokens.append(token);
    }
    if (tokens.isEmpty() || tokens.front().compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString target, bookmark;
    for (qsizetype t = 1; t < tokens.size(); ++t) {
        const QString &tok = tokens[t];
        if (tok.startsWith(u'\\')) {
            const QString sw = tok.mid(1).toLower();
            if (sw == u"l" && t + 1 < tokens.size())
                bookmark = tokens[++t];
            else if ((sw == u"o" || sw == u"t") && t + 1 < tokens.size())
                ++t;
        } else if (target.isEmpty()) {
            target = tok;
        }
    }
    if (!bookmark.isEmpty())
        target += u'#' + bookmark;
    return target;
}

} // namespace richtext::rtf
