/*
 * Finds Persian typing slips in a chapter's RTF and corrects them in the bytes themselves, leaving
 * the markup around them as it was. A scanner walks the RTF once, in its constructor, and yields
 * lines of characters that remember which bytes wrote them. The slips are looked for in each
 * line's plain text, and one function decides what is written in place of each, so that the
 * proofreading report and the fix agree on what can be corrected. The fix splices its edits in by
 * byte range and scans the result again, since every edit shifts the positions after it. The list
 * of constructs the reader drops comes from the same scan.
 */
#include "proofread.h"

#include "richtext/codepage.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>

namespace bookpack {

namespace {

// The Arabic and Persian letters of each pair look alike in many positions but are different
// characters, so a search for one misses the other.
constexpr char16_t kArabicYeh = 0x064A, kPersianYeh = 0x06CC, kArabicKaf = 0x0643, kPersianKaf = 0x06A9,
                   kTatweel = 0x0640, kZwnj = 0x200C, kLrm = 0x200E, kRlm = 0x200F;

// One character of the chapter's text and the bytes that write it.
struct Char {
    char16_t c;
    qsizetype begin, end; // [begin, end) in the RTF bytes
    int uc;               // fallback characters after a \uN here
    bool cp1256;          // the run's code page writes Persian
};

// A paragraph of text: where it sits and its characters.
struct Line {
    QString place;
    std::vector<Char> chars;
};

// Destinations whose text is no part of what a reader reads.
bool isNonTextDestination(QByteArrayView word)
{
    static const QSet<QByteArray> words = {"fonttbl",
                                           "colortbl",
                                           "stylesheet",
                                           "info",
                                           "pict",
                                           "object",
                                           "header",
                                           "footer",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "listtable",
                                           "listoverridetable",
                                           "rsidtbl",
                                           "xmlnstbl",
                                           "generator",
                                           "pntext",
                                           "pntxta",
                                           "pntxtb",
                                           "nonshppict",
                                           "themedata",
                                           "colorschememapping",
                                           "latentstyles",
                                           "datastore",
                                           "filetbl",
                                           "revtbl",
                                           "fldinst",
                                           "shpinst",
                                           "sp",
                                           "sn",
                                           "sv",
                                           "bkmkstart",
                                           "bkmkend"};
    return words.contains(QByteArray(word.data(), word.size()));
}

// The state of one open group. An opening brace copies the parent's state and the closing brace
// drops the copy, so a font or a skip set inside a group ends with it. The default uc of 1 is
// RTF's own, and font -1 means that none has been chosen.
struct Group {
    int uc = 1;
    bool skip = false;
    bool note = false;
    int font = -1;
    bool fontTable = false;
};

// A pass over the RTF that splits its text into lines of characters with
// their byte ranges; what it also sees of the constructs the reader drops
// goes to `dropped`.
class Scanner {
public:
    // The whole scan happens here, so the results are ready once the object exists.
    explicit Scanner(const QByteArray &rtf) : m_rtf(rtf) { run(); }

    std::vector<Line> lines;
    std::vector<ChapterFinding> dropped;

private:
    void run()
    {
        // The bottom entry stands for the level outside all groups and is never popped, so
        // stack.back() is valid even when the file has closing braces too many.
        std::vector<Group> stack{Group{}};
        size_t overflow = 0;
        // True from an opening brace until the first thing after it. Line breaks and \* leave it
        // set, so in {\*\generator the word still counts as the first of its group.
        bool groupStart = false;
        int pendingSkip = 0;
        int bodyLine = 1, note = 0, noteLine = 0;
        Line current{QStringLiteral("line 1"), {}};
        // Picture groups open: depth and format word seen.
        struct Pict {
            size_t depth;
            QByteArray format;
            bool alternative;
        };
        std::vector<Pict> picts;
        // Stack size at which a \nonshppict group was opened, or -1 outside one. Pictures inside
        // are second copies for older readers, and are not reported.
        int nonShpDepth = -1;

        const auto endLine = [&] {
            if (!current.chars.empty())
                lines.push_back(std::move(current));
            current.chars.clear();
            if (stack.back().note)
                current.place = QStringLiteral("note %1, line %2").arg(note).arg(++noteLine);
            else
                current.place = QStringLiteral("line %1").arg(++bodyLine);
        };
        const auto addChar = [&](char16_t c, qsizetype begin, qsizetype end) {
            const Group &g = stack.back();
            // Skipping only keeps characters out of the text. The scan goes on reading the control
            // words of a skipped group, which is how the pictures and objects in it are still
            // noticed.
            if (g.skip || g.fontTable)
                return;
            const int cp = codePageOf(g.font);
            current.chars.push_back({c, begin, end, g.uc, cp == 1256});
        };

        const QByteArray &s = m_rtf;
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n;) {
            const char ch = s[i];
            if (ch == '{') {
                // Hostile nesting: past the bound a group shares its parent's
                // state, and its closing brace is counted off.
                if (stack.size() < kMaxDepth)
                    stack.push_back(stack.back());
                else
                    ++overflow;
                groupStart = true;
                pendingSkip = 0;
                ++i;
                continue;
            }
            if (ch == '}' && overflow > 0) {
                --overflow;
                ++i;
                continue;
            }
            if (ch == '}') {
                // The depth was taken when \pict was read, so equality means that the picture's
                // own group is closing, not one nested in it. Only now is its format word sure to
                // have been seen.
                if (!picts.empty() && picts.back().depth == stack.size()) {
                    const Pict p = picts.back();
                    picts.pop_back();
                    static const QSet<QByteArray> shown = {"jpegblip", "pngblip"};
                    if (!p.alternative && !shown.contains(p.format))
                        dropped.push_back({QString(),
                                           QStringLiteral("a picture the reader cannot show (%1)")
                                               .arg(p.format.isEmpty() ? QStringLiteral("unknown kind")
                                                                       : QString::fromLatin1(p.format))});
                }
                if (int(stack.size()) == nonShpDepth)
                    nonShpDepth = -1;
                const bool wasNote = stack.back().note;
                if (stack.size() > 1)
                    stack.pop_back();
                if (wasNote && !stack.back().note) {
                    // Back in the body: the note's last line ends with it.
                    if (!current.chars.empty())
                        lines.push_back(std::move(current));
                    current.chars.clear();
                    current.place = QStringLiteral("line %1").arg(bodyLine);
                }
                groupStart = false;
                pendingSkip = 0;
                ++i;
                continue;
            }
            // Bare line breaks in RTF are only layout of the source; paragraphs end with \par.
            if (ch == '\r' || ch == '\n') {
                ++i;
                continue;
            }
            if (ch != '\\') {
                const qsizetype begin = i++;
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                groupStart = false;
                addChar(decodeByte(uchar(ch), stack.back().font), begin, i);
                continue;
            }
            // A control symbol or word.
            const qsizetype begin = i++;
            if (i >= n)
                break;
            const char next = s[i];
            if (next == '\'') {
                // Steps over the apostrophe and two hex digits, or to the end when the file is cut
                // short there. Digits that do not read as hex add no character.
                i = std::min(n, i + 3);
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                groupStart = false;
                bool ok = false;
                const int b = s.mid(begin + 2, 2).toInt(&ok, 16);
                if (ok)
                    addChar(decodeByte(uchar(b), stack.back().font), begin, i);
                continue;
            }
            if (!isAsciiLetter(next)) {
                ++i;
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                // Marks a destination that readers may ignore if they do not know it. The whole
                // group is left out of the text, whether or not its word is in the list of
                // destinations.
                if (next == '*' && groupStart) {
                    stack.back().skip = true;
                    continue;
                }
                groupStart = false;
                if (next == '\\' || next == '{' || next == '}')
                    addChar(char16_t(next), begin, i);
                else if (next == '~')
                    addChar(0x00A0, begin, i);
                else if (next == '_')
                    addChar(0x2011, begin, i);
                else if (next == '-')
                    continue; // an optional hyphen shows nothing
                continue;
            }
            const qsizetype wordStart = i;
            while (i < n && isAsciiLetter(s[i]))
                ++i;
            const QByteArrayView word(s.constData() + wordStart, i - wordStart);
            qsizetype paramStart = i;
            if (i < n && s[i] == '-')
                ++i;
            while (i < n && s[i] >= '0' && s[i] <= '9')
                ++i;
            bool hasParam = false;
            const int param = s.mid(paramStart, i - paramStart).toInt(&hasParam);
            // One space after a control word is its delimiter and belongs to the word. A second
            // one is text, so this must take no more than one.
            if (i < n && s[i] == ' ')
                ++i;
            const bool atGroupStart = groupStart;
            groupStart = false;

            if (word == "u" && hasParam) {
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                const char16_t c = char16_t(param < 0 ? param + 65536 : param);
                const qsizetype start = begin;
                // The fallback that follows belongs to this character.
                int skip = stack.back().uc;
                qsizetype j = i;
                while (skip > 0 && j < n && s[j] != '{' && s[j] != '}') {
                    if (s[j] == '\\' && j + 1 < n && s[j + 1] == '\'')
                        j = std::min(n, j + 4);
                    else if (s[j] == '\\') {
                        ++j;
                        while (j < n && isAsciiLetter(s[j]))
                            ++j;
                        while (j < n && (s[j] == '-' || (s[j] >= '0' && s[j] <= '9')))
                            ++j;
                        if (j < n && s[j] == ' ')
                            ++j;
                    } else if (s[j] == '\r' || s[j] == '\n') {
                        // A line break inside the fallback is passed over without counting as one
                        // of its characters.
                        ++j;
                        continue;
                    } else {
                        ++j;
                    }
                    --skip;
                }
                i = j;
                addChar(c, start, i);
                continue;
            }
            if (word == "bin" && hasParam) {
                // Raw bytes: braces among them open and close nothing.
                i = std::min<qsizetype>(n, i + std::max(param, 0));
                if (pendingSkip > 0)
                    --pendingSkip;
                continue;
            }
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            Group &g = stack.back();
            if (word == "uc" && hasParam) {
                // The bound also limits how many fallback characters a replacement can come to
                // write.
                g.uc = std::clamp(param, 0, 16);
            } else if (word == "ansicpg" && hasParam) {
                m_documentCodePage = param;
            } else if (word == "fonttbl") {
                g.fontTable = true;
            } else if (word == "f" && hasParam) {
                // Inside the font table \f names the font being defined, and the charset or code
                // page words after it go to that entry. In the text the same word selects a font.
                if (g.fontTable)
                    m_fontDefinition = param;
                else
                    g.font = param;
            } else if (word == "fcharset" && hasParam && g.fontTable) {
                m_fontCodePages[m_fontDefinition] = richtext::codePageOfCharset(param);
            } else if (word == "cpg" && hasParam && g.fontTable) {
                m_fontCodePages[m_fontDefinition] = param;
            } else if (word == "footnote") {
                // A note stands in the middle of a paragraph, so the body text gathered so far is
                // stored first under its own place. Otherwise the note's words would join the
                // body's, and a slip could be seen across the border.
                g.note = true;
                ++note;
                noteLine = 1;
                if (!current.chars.empty())
                    lines.push_back(std::move(current));
                current.chars.clear();
                current.place = QStringLiteral("note %1, line 1").arg(note);
            } else if (word == "par" || word == "cell" || word == "line" || word == "sect") {
                // Cells and forced line breaks end a line as paragraphs do, so the reported
                // numbers count them too. Paragraph marks in skipped groups such as headers must
                // not move the count.
                if (!g.skip && !g.fontTable)
                    endLine();
            } else if (word == "tab") {
                addChar(u'\t', begin, i);
            } else if (word == "object" || word == "shp" || word == "shpgrp" || word == "do") {
                if (atGroupStart || word == "object")
                    dropped.push_back(
                        {QString(),
                         word == "object"
                             ? QStringLiteral("an embedded object (the reader leaves it out)")
                             : QStringLiteral("a drawing or text box (the reader leaves it out)")});
                g.skip = true;
            } else if (word == "nonshppict") {
                nonShpDepth = int(stack.size());
                g.skip = true;
            } else if (word == "pict") {
                // In the usual pair {\*\shppict{\pict\pngblip ...}}{\nonshppict{\pict\wmetafile8
                // ...}} the first is a format the reader shows and the second is marked as an
                // alternative, so neither is reported.
                picts.push_back({stack.size(), QByteArray(), nonShpDepth >= 0});
                g.skip = true;
            } else if (!picts.empty() && picts.back().depth == stack.size()
                       && (word.endsWith("blip") || word == "wmetafile" || word == "macpict"
                           || word == "pmmetafile" || word == "dibitmap" || word == "wbitmap")) {
                picts.back().format = QByteArray(word.data(), word.size());
            } else if (atGroupStart && isNonTextDestination(word)) {
                // These words name a destination only as the first word of a group.
                g.skip = true;
            }
        }
        if (!current.chars.empty())
            lines.push_back(std::move(current));
        // The bottom entry is no group, hence the 1 taken off. For "{\rtf1{\b x" the stack holds
        // three entries and two groups are open.
        openGroups = stack.size() - 1 + overflow;
    }

public:
    size_t openGroups = 0; // groups still open at the end of the file

private:
    // Bounds the memory the stack can take. Deeper braces are still matched, but a font or skip
    // set down there acts on the group at the bound.
    static constexpr size_t kMaxDepth = 4096;

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // A font's own code page comes first. A font that is unknown, or whose entry is 0, falls back
    // to the document's.
    int codePageOf(int font) const
    {
        const auto it = m_fontCodePages.find(font);
        return it != m_fontCodePages.end() && it->second != 0 ? it->second : m_documentCodePage;
    }
    // The code page depends on the font in force, so the same byte can give different letters:
    // 0xED is an Arabic yeh in 1256 and an accented i in 1252. Each table is built once and kept
    // for the rest of the scan.
    char16_t decodeByte(uchar b, int font)
    {
        const int cp = codePageOf(font);
        auto it = m_pages.find(cp);
        if (it == m_pages.end())
            it = m_pages.emplace(cp, richtext::CodePage(cp)).first;
        return it->second.single(b);
    }

    // Only a reference, read while the constructor runs; the lines and findings keep no link to
    // it.
    const QByteArray &m_rtf;
    int m_documentCodePage = 1252;
    int m_fontDefinition = 0;
    std::map<int, int> m_fontCodePages;
    std::map<int, richtext::CodePage> m_pages;
};

// Combining marks count, so vowel signs do not split a word. ZWNJ and the direction marks do not
// count, so they end one.
bool isWordChar(char16_t c)
{
    const QChar q(c);
    return q.isLetterOrNumber() || q.isMark();
}

// The main Arabic block, which also holds the Persian letters and both sets of eastern digits, and
// the two blocks of presentation forms.
bool isArabicScript(char16_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool isPrivateUse(char16_t c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

// Adds exactly one unit for each character, so an index into this text is also an index into the
// line's chars. The slips rely on that.
QString lineText(const Line &line)
{
    QString t;
    t.reserve(qsizetype(line.chars.size()));
    for (const Char &ch : line.chars)
        t += QChar(ch.c);
    return t;
}

// The word around position k of the line's text, for the report.
QString wordAt(const QString &text, qsizetype k)
{
    // k may itself be a space: the search then runs left from it over the word before, which is
    // how the word in front of a space is named.
    qsizetype b = k, e = k + 1;
    while (b > 0 && !text[b - 1].isSpace())
        --b;
    while (e < text.size() && !text[e].isSpace())
        ++e;
    QString w = text.mid(b, e - b).trimmed();
    // Invisible characters shown by their code, so the report says where they are.
    QString shown;
    for (QChar c : w) {
        if (c.unicode() == kZwnj || c.unicode() == kLrm || c.unicode() == kRlm || isPrivateUse(c.unicode()))
            shown += QStringLiteral("<U+%1>").arg(QString::number(c.unicode(), 16).toUpper());
        else
            shown += c;
    }
    return QStringLiteral("«%1»").arg(shown);
}

// The order here is also the order of the findings within a line and of the fix's report, since
// both go through maps keyed by kind.
enum class Kind { ArabicYeh, ArabicKaf, Tatweel, PrivateUse, DirectionMark, SpaceBeforeZwnj, DoubledSpace };

// What is wrong at character k of a line, and what the fix writes there.
struct Slip {
    Kind kind;
    qsizetype index; // into the line's chars
};

// True when k has a word character directly on both sides. The first and last positions of a line
// never qualify, and neither do two marks in a row.
bool between(const QString &t, qsizetype k)
{
    return k > 0 && k + 1 < t.size() && isWordChar(t[k - 1].unicode()) && isWordChar(t[k + 1].unicode());
}

// Each character gets at most one slip, the first test that fits, so no two edits can touch the
// same bytes. Of three spaces in a row the second and third are slips and the first stays.
std::vector<Slip> slipsOf(const QString &t)
{
    std::vector<Slip> slips;
    for (qsizetype k = 0; k < t.size(); ++k) {
        const char16_t c = t[k].unicode();
        bool inArabicWord = false;
        if (c == kArabicYeh || c == kArabicKaf) {
            qsizetype b = k;
            while (b > 0 && isWordChar(t[b - 1].unicode()))
                --b;
            // A yeh or kaf is reported only when the whole run of word characters around it is
            // Arabic script; one Latin letter or Western digit in the run is enough to leave it
            // alone. A ZWNJ ends the run, so the parts of a compound are judged separately.
            inArabicWord = true;
            for (qsizetype j = b; j < t.size() && isWordChar(t[j].unicode()); ++j)
                inArabicWord = inArabicWord && isArabicScript(t[j].unicode());
        }
        if (c == kArabicYeh && inArabicWord)
            slips.push_back({Kind::ArabicYeh, k});
        else if (c == kArabicKaf && inArabicWord)
            slips.push_back({Kind::ArabicKaf, k});
        else if (c == kTatweel)
            slips.push_back({Kind::Tatweel, k});
        else if (isPrivateUse(c) && between(t, k)) // elsewhere, a symbol font's character
            slips.push_back({Kind::PrivateUse, k});
        else if ((c == kRlm || c == kLrm) && between(t, k))
            slips.push_back({Kind::DirectionMark, k});
        else if (c == u' ' && k + 1 < t.size() && t[k + 1].unicode() == kZwnj)
            slips.push_back({Kind::SpaceBeforeZwnj, k});
        else if (c == u' ' && k > 0 && t[k - 1] == u' ')
            slips.push_back({Kind::DoubledSpace, k});
    }
    return slips;
}

// What a finding of each kind says before the words it names, and what the
// fix's report says it did.
struct Wording {
    QString finding, fixed;
};

Wording wording(Kind kind)
{
    switch (kind) {
    case Kind::ArabicYeh:
        return {QStringLiteral("Arabic yeh (U+064A) for Persian yeh in"),
                QStringLiteral("Arabic yeh made Persian")};
    case Kind::ArabicKaf:
        return {QStringLiteral("Arabic kaf (U+0643) for Persian kaf in"),
                QStringLiteral("Arabic kaf made Persian")};
    case Kind::Tatweel:
        return {QStringLiteral("tatweel (U+0640) in"), QStringLiteral("tatweel removed")};
    case Kind::PrivateUse:
        return {QStringLiteral("a private-use character as a half-space in"),
                QStringLiteral("private-use half-spaces made ZWNJ")};
    case Kind::DirectionMark:
        return {QStringLiteral("a direction mark (RLM or LRM) inside"),
                QStringLiteral("direction marks inside words made ZWNJ")};
    case Kind::SpaceBeforeZwnj:
        return {QStringLiteral("a space before a half-space (ZWNJ) in"),
                QStringLiteral("spaces before a ZWNJ removed")};
    case Kind::DoubledSpace:
        return {QStringLiteral("doubled spaces after"), QStringLiteral("doubled spaces removed")};
    }
    return {};
}

// What the fix writes for a slip; nullopt leaves the character as it is, an
// empty string removes it.
std::optional<QByteArray> replacement(const Slip &slip, const Char &ch, const QString &t)
{
    const auto unicode = [&](char16_t c, const char *fallback) {
        QByteArray out = "\\u" + QByteArray::number(c);
        if (ch.uc == 0)
            return out + ' ';
        out += fallback;
        for (int k = 1; k < ch.uc; ++k)
            out += '?';
        return out;
    };
    switch (slip.kind) {
    case Kind::ArabicYeh:
        // Code page 1256 has no Persian yeh: a word processor writes it as
        // \u1740 with the Arabic yeh's byte as its fallback.
        return unicode(kPersianYeh, ch.cp1256 ? "\\'ed" : "?");
    case Kind::ArabicKaf:
        // Code page 1256 does have the Persian kaf, at 0x98, and the ZWNJ at 0x9D, so in such a
        // run one byte is enough and no fallback is needed.
        return ch.cp1256 ? QByteArray("\\'98") : unicode(kPersianKaf, "?");
    case Kind::Tatweel:
    case Kind::SpaceBeforeZwnj:
    case Kind::DoubledSpace:
        return QByteArray();
    case Kind::PrivateUse:
    case Kind::DirectionMark:
        if (!between(t, slip.index))
            return std::nullopt;
        return ch.cp1256 ? QByteArray("\\'9d") : unicode(kZwnj, "?");
    }
    return std::nullopt;
}

// Looks at the line as a whole, not at single numbers, and gives an empty string when fewer than
// two sets occur.
QString digitSets(const QString &t)
{
    bool western = false, persian = false, arabic = false;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        western = western || (u >= '0' && u <= '9');
        persian = persian || (u >= 0x06F0 && u <= 0x06F9);
        arabic = arabic || (u >= 0x0660 && u <= 0x0669);
    }
    if (int(western) + int(persian) + int(arabic) < 2)
        return {};
    QStringList sets;
    if (persian)
        sets << QStringLiteral("Persian");
    if (arabic)
        sets << QStringLiteral("Arabic-Indic");
    if (western)
        sets << QStringLiteral("Western");
    return sets.join(QStringLiteral(", "));
}

} // namespace

// Findings come in the order of the text, and within a line by kind, with the digits last. The
// input is not changed.
std::vector<ChapterFinding> proofreadPersian(const QByteArray &rtf)
{
    std::vector<ChapterFinding> findings;
    const Scanner scan(rtf);
    for (const Line &line : scan.lines) {
        const QString t = lineText(line);
        // One finding per kind and line, naming the words.
        std::map<Kind, QStringList> words;
        std::map<Kind, bool> fixable;
        for (const Slip &slip : slipsOf(t)) {
            // A doubled space is named by the word before it, so the look starts two back, at the
            // character before the pair. For "a  b" the slip is at 2 and the look starts at 0. The
            // bound of 0 serves a line that begins with two spaces.
            const QString w = wordAt(
                t, slip.kind == Kind::DoubledSpace ? std::max<qsizetype>(0, slip.index - 2) : slip.index);
            if (!words[slip.kind].contains(w))
                words[slip.kind] << w;
            // Sets true only the first time a kind is met in the line, so a false set by an
            // earlier slip is kept: the finding is fixable only if all its slips are.
            fixable.try_emplace(slip.kind, true);
            if (!replacement(slip, line.chars[size_t(slip.index)], t))
                fixable[slip.kind] = false;
        }
        for (const auto &[kind, list] : words)
            findings.push_back(
                {line.place, wording(kind).finding + u' ' + list.join(QStringLiteral(", ")), fixable[kind]});
        // Never marked fixable, as the text does not tell which set was meant.
        if (const QString sets = digitSets(t); !sets.isEmpty())
            findings.push_back({line.place, QStringLiteral("digits of more than one set: ") + sets, false});
    }
    return findings;
}

namespace {

// One pass of the fixes; `counts` adds what it changed. Empty when nothing
// needed a change.
QByteArray fixOnce(const QByteArray &rtf, std::map<Kind, int> &counts)
{
    // Scans anew on each pass, because the byte positions of an earlier scan do not hold once
    // edits are made.
    const Scanner scan(rtf);
    // Edits by byte position; a character has at most one.
    std::map<qsizetype, std::pair<qsizetype, QByteArray>> edits;
    for (const Line &line : scan.lines) {
        const QString t = lineText(line);
        for (const Slip &slip : slipsOf(t)) {
            const Char &ch = line.chars[size_t(slip.index)];
            if (const auto r = replacement(slip, ch, t)) {
                edits[ch.begin] = {ch.end, *r};
                ++counts[slip.kind];
            }
        }
    }
    if (edits.empty())
        return {};
    QByteArray out;
    out.reserve(rtf.size());
    qsizetype at = 0;
    // The map gives the edits in byte order and their ranges do not overlap, so one pass forward
    // copies the bytes between them unchanged and puts each replacement in its place.
    for (const auto &[begin, edit] : edits) {
        out += rtf.mid(at, begin - at);
        out += edit.second;
        at = edit.first;
    }
    out += rtf.mid(at);
    return out;
}

} // namespace

QByteArray fixPersian(const QByteArray &rtf, QStringList *changes)
{
    // A fix can make another slip (a tatweel between two spaces leaves them
    // doubled), so the passes go on until one finds nothing, a few at most.
    std::map<Kind, int> counts;
    // Two spaces before a ZWNJ show why one pass is not enough: the first pass removes the second
    // space, which leaves the other one next to the ZWNJ for the second pass to remove.
    QByteArray fixed = rtf;
    for (int pass = 0; pass < 4; ++pass) {
        QByteArray next = fixOnce(fixed, counts);
        // A null array means that nothing was edited, and ends the loop with the last result kept.
        if (next.isNull())
            break;
        fixed = std::move(next);
    }
    if (changes) {
        // The counts are of characters changed, added up over all passes. Kinds with no change
        // have no entry and so no line.
        for (const auto &[kind, count] : counts)
            changes->append(QStringLiteral("%1: %2").arg(wording(kind).fixed).arg(count));
    }
    return fixed;
}

// The places are left empty, since a finding here sums up the whole chapter.
std::vector<ChapterFinding> droppedConstructs(const QByteArray &rtf)
{
    const Scanner scanner(rtf);
    std::vector<ChapterFinding> out = scanner.dropped;
    // A file cut short: the reader shows what it read, and the rest is lost.
    if (scanner.openGroups > 0)
        out.push_back({QString(),
                       QStringLiteral("the file ends with %1 group%2 not closed: it may be cut short")
                           .arg(scanner.openGroups)
                           .arg(scanner.openGroups == 1 ? "" : "s")});
    // One finding per kind of construct, with its count.
    std::map<QString, int> counts;
    // Equal messages are counted together, so two pictures of different formats stay two findings.
    // The summary comes out in the order of the message texts, not of the chapter.
    for (const ChapterFinding &f : out)
        ++counts[f.message];
    std::vector<ChapterFinding> summary;
    for (const auto &[message, count] : counts)
        summary.push_back(
            {QString(), count == 1 ? message : QStringLiteral("%1 (%2 times)").arg(message).arg(count)});
    return summary;
}

} // namespace bookpack
