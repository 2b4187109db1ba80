/*
 * Turns numbers into label text in a chosen style, and takes link targets out of field
 * instructions. markText() adjusts its arguments and hands over to numberText(), which clamps the
 * number before choosing a helper; the helpers rely on that and do not check for zero or negative
 * input. The link functions work on strings alone, and nothing here keeps state between calls.
 */
#include "rtfmarks.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <string_view>
#include <utility>

namespace richtext::rtf {

namespace {

QString romanNumber(int n, bool upper)
{
    static constexpr std::pair<int, const char *> Parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString s;
    // The cap bounds the output, since a larger number would only add more m's. The table runs
    // downwards with the subtractive pairs in place, so taking the largest part that fits is
    // enough: 1994 gives m, cm, xc, iv.
    n = std::min(n, 3999);
    for (const auto &[value, text] : Parts) {
        while (n >= value) {
            s += QLatin1StringView(text);
            n -= value;
        }
    }
    return upper ? s.toUpper() : s;
}

// Decimal digits from `zero` on (U+0660 Arabic-Indic, U+06F0 Persian).
QString digits(int n, char16_t zero)
{
    QString s = QString::number(n);
    // Shifts each ASCII digit by its distance from '0', so 25 from U+0660 becomes U+0662 U+0665. A
    // minus sign would be shifted too, hence n must not be negative.
    for (QChar &c : s)
        c = QChar(char16_t(zero + (c.unicode() - u'0')));
    return s;
}

// The n-th (1-based) of `letters`, doubled, tripled... past the last, as
// word processors count in letters (y, z, aa, bb...); at most 16 long.
QString letterNumber(int n, std::u16string_view letters)
{
    const int count = int(letters.size());
    // Needs n of at least 1, as 0 would index before the first letter. With 26 letters, 28 gives
    // 27 / 26 + 1 = 2 copies of letter 27 % 26 = 1, "bb".
    return QString(std::min((n - 1) / count + 1, 16), QChar(letters[size_t((n - 1) % count)]));
}

constexpr std::u16string_view AbjadLetters =
    u"\u0627\u0628\u062C\u062F\u0647\u0648\u0632\u062D\u0637\u064A\u0643"
    u"\u0644\u0645\u0646\u0633\u0639\u0641\u0635\u0642\u0631\u0634\u062A"
    u"\u062B\u062E\u0630\u0636\u0638\u063A";
constexpr std::u16string_view AlefbaLetters =
    u"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630\u0631\u0632"
    u"\u0633\u0634\u0635\u0636\u0637\u0638\u0639\u063A\u0641\u0642\u0643"
    u"\u0644\u0645\u0646\u0647\u0648\u064A";

} // namespace

QString markText(int n, NumberStyle style)
{
    // A note needs a visible mark, so None falls back to Arabic here, while numberText() returns
    // an empty string for it.
    return numberText(std::max(n, 1), style == NumberStyle::None ? NumberStyle::Arabic : style);
}

QString numberText(int n, NumberStyle style)
{
    n = std::max(n, 0);
    // Letters and roman numerals have no zero: a list started at 0 shows 1.
    const int counted = std::max(n, 1);
    switch (style) {
    case NumberStyle::Arabic:
        return QString::number(n);
    case NumberStyle::ArabicZero:
        return n < 10 ? u'0' + QString::number(n) : QString::number(n);
    case NumberStyle::ArabicIndic:
        return digits(n, 0x0660);
    case NumberStyle::Persian:
        return digits(n, 0x06F0);
    case NumberStyle::RomanLower:
        return romanNumber(counted, false);
    case NumberStyle::RomanUpper:
        return romanNumber(counted, true);
    case NumberStyle::AlphaLower:
        return letterNumber(counted, u"abcdefghijklmnopqrstuvwxyz");
    case NumberStyle::AlphaUpper:
        return letterNumber(counted, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    case NumberStyle::Abjad:
        return letterNumber(counted, AbjadLetters);
    case NumberStyle::Alefba:
        return letterNumber(counted, AlefbaLetters);
    case NumberStyle::Chicago:
        return letterNumber(counted, u"*\u2020\u2021\u00A7");
    case NumberStyle::None:
        return {};
    }
    // Reached only by a value outside the enumerators, as each case returns.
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
            // Steps over the closing quote. Where it is missing, i ends one past the size, which
            // the loop conditions allow for.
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
            // The switch consumes the token after it, so a bookmark or tip is not taken for the
            // target. Switches not named here are passed over alone.
            if (sw == u"l" && t + 1 < tokens.size())
                bookmark = tokens[++t];
            else if ((sw == u"o" || sw == u"t") && t + 1 < tokens.size())
                ++t;
        } else if (target.isEmpty()) {
            target = tok;
        }
    }
    // "a.htm" with \l "b" gives a.htm#b; a bookmark without a target gives #b, a place in the
    // document itself.
    if (!bookmark.isEmpty())
        target += u'#' + bookmark;
    return target;
}

bool isWebLink(const QString &target)
{
    const QUrl url(target);
    if (!url.isValid())
        return false;
    // A bare #bookmark or relative path has no scheme and is refused here.
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace richtext::rtf
