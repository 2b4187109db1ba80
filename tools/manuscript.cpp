/*
 * Reads a manuscript folder into a MadeBook in memory and hands that book on either as package
 * entries or as a folder of separate files. makeBook reads book.ini first, because its chapter
 * order, language and sites steer the chapter checks and the painted pictures that follow. Faults
 * in the manuscript are gathered in the Report passed along, so that one run can name many of
 * them, while a file that cannot be read or written throws Failure. makeBook returns a book even
 * after refusals, so its caller has to ask the report before using the result.
 */
#include "manuscript.h"

#include "content/failure.h"
#include "content/staging.h"
#include "proofread.h"
#include "richtext/codepage.h"
#include "richtext/rtfload.h"
#include "richtext/rtfreader.h"
#include "skins.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <iterator>
#include <map>
#include <set>

namespace bookpack {

using content::Failure;

// A single refusal is enough; warnings alone do not refuse the book.
bool Report::refused() const
{
    return std::any_of(findings.begin(), findings.end(), [](const Finding &f) { return f.refusal; });
}

// 1 for a refusal, 3 when there are only warnings, 0 when there are no findings. Fixes and notes
// do not affect the code.
int Report::exitCode() const
{
    return refused() ? 1 : findings.empty() ? 0 : 3;
}

QString Report::text() const
{
    // What was changed and noted first, the findings after: the verdict the
    // caller prints last then follows the refusals it comes from.
    QString out;
    for (const QString &fix : fixes)
        out += QStringLiteral("fixed: %1\n").arg(fix);
    for (const QString &note : notes)
        out += QStringLiteral("note: %1\n").arg(note);
    for (const Finding &f : findings)
        out +=
            QStringLiteral("%1: %2: %3\n")
                .arg(f.refusal ? QStringLiteral("refused") : QStringLiteral("warning"), f.place, f.message);
    return out;
}

// An order for file names in which "chapter2" comes before "chapter10". Both names are walked
// together: where both have a digit the whole runs are compared as numbers, elsewhere single
// characters without regard to case.
bool naturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && a[ie].isDigit())
                ++ie;
            while (je < b.size() && b[je].isDigit())
                ++je;
            // Compare by value: leading zeros dropped, then length, then digits.
            QStringView x = QStringView(a).sliced(i, ie - i), y = QStringView(b).sliced(j, je - j);
            // The last digit is kept even if it is a zero, so "000" becomes "0" and not an empty
            // run.
            while (x.size() > 1 && x.front() == u'0')
                x = x.sliced(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.sliced(1);
            // Without leading zeros the longer number is the larger one: 9 comes before 10 by
            // length alone. No conversion to an integer is made, so long runs cannot overflow.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int c = x.compare(y); c != 0)
                return c < 0;
            // Equal values, such as 01 and 1, are stepped over whole, though the runs may differ
            // in length; the rest of the names decides.
            i = ie;
            j = je;
            continue;
        }
        const QChar ca = a[i].toLower(), cb = b[j].toLower();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // One name has run out: the one with less left comes first, "ch1" before "ch1a". When both end
    // together, as "ch01" and "ch1" do, the plain comparison below settles it, so different names
    // never count as equal.
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b; // same but for case: a fixed order all the same
}

// One line of the contents list in code page 1256: number, point, tab, title and a closing space,
// so chapter 3 titled "Ab" gives "3.", a tab and "Ab ". Throws Failure at the first character that
// cannot be written. `digitsAsAscii` may be null.
QByteArray contentsLine(int chapter, const QString &title, bool *digitsAsAscii)
{
    // The code page writes Persian with the Arabic yeh and, where a font
    // lacks the Persian kaf, the Arabic one: what contents texts of this code
    // page hold for Persian titles.
    static const std::map<char16_t, char16_t> persianInCodePage = {{0x06CC, 0x064A}, {0x06A9, 0x0643}};
    // The code page turned round, from character to byte, and built once. Counting down lets the
    // lowest byte win should two bytes stand for the same character; 0xFFFD marks a byte that has
    // none.
    static const std::map<char16_t, uchar> table = [] {
        std::map<char16_t, uchar> t;
        const richtext::CodePage cp(1256);
        for (int b = 255; b >= 0; --b)
            if (const char16_t c = cp.single(uchar(b)); c != 0xFFFD)
                t[c] = uchar(b);
        return t;
    }();
    QByteArray out = QByteArray::number(chapter) + ".\t";
    // Cleared first, so a value left from an earlier call does not survive.
    if (digitsAsAscii)
        *digitsAsAscii = false;
    for (QChar ch : title) {
        char16_t c = ch.unicode();
        // The code page has only ASCII digits; the reader shows them as
        // Persian digits again for a Persian book.
        if ((c >= 0x06F0 && c <= 0x06F9) || (c >= 0x0660 && c <= 0x0669)) {
            // Persian and Arabic-Indic digits both map by their distance from zero: U+06F5 and
            // U+0665 each give '5'.
            out += char('0' + (c >= 0x06F0 ? c - 0x06F0 : c - 0x0660));
            if (digitsAsAscii)
                *digitsAsAscii = true;
            continue;
        }
        // The character itself is looked up first; the Arabic letter is tried only when the code
        // page lacks the Persian one.
        auto it = table.find(c);
        if (it == table.end()) {
            if (const auto p = persianInCodePage.find(c); p != persianInCodePage.end())
                it = table.find(p->second);
        }
        // Control characters are refused even where the code page has them: a tab or line break in
        // a title would upset a list whose lines are split by just those.
        if (it == table.end() || c < 0x20)
            throw Failure(QStringLiteral("the title has \"%1\" (U+%2), which code page 1256 cannot hold")
                              .arg(QString(ch), QString::number(c, 16).toUpper().rightJustified(4, u'0')));
        out += char(it->second);
    }
    return out + ' ';
}

namespace {

// The windows' sizes, one for each picture the skins paint (image1 ...).
const QSize kPictureSizes[] = {{550, 315}, {640, 480}, {640, 250}, {800, 600}, {800, 600}, {560, 400}};
// Both arrays are indexed by the same picture number, so adding a picture to only one of them must
// not compile.
static_assert(std::size(kPictureSizes) == std::size(skins::kPainters));
constexpr int kPictures = int(std::size(kPictureSizes));

// A file name in the manuscript folder itself: what the metadata names must
// not lead anywhere else.
bool isPlainName(const QString &name)
{
    // "../cover.jpg" and "/tmp/cover.jpg" fail on the slash. The test for a leading dot shuts out
    // hidden files as well.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u".."
        && !name.startsWith(u'.');
}

// Throws instead of returning an empty array, so an unreadable file is not mistaken for an empty
// one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

// A settings value as text: QSettings reads an unquoted value with commas
// as a list, which is joined back.
QString settingText(const QSettings &ini, const QString &key)
{
    // "title=One,Two" arrives as a list of two and comes back as "One, Two", so the comma gains a
    // space if it had none. A missing key gives an empty string.
    const QVariant v = ini.value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", ")).trimmed();
    return v.toString().trimmed();
}

struct Metadata {
    content::BookInfo info;
    // When empty, chapterFiles takes the RTF files it finds in natural order.
    QStringList chapterOrder; // the `chapters` list, when given
};

// Returns early only when the file is missing, too large or not UTF-8. Past that point each fault
// is reported and reading goes on, so the author sees the others too.
Metadata readMetadata(const QDir &dir, Report &report)
{
    Metadata m;
    const QString place = QStringLiteral("book.ini");
    const QString path = dir.filePath(place);
    if (!QFileInfo(path).isFile()) {
        report.refuse(place, QStringLiteral("the manuscript has no book.ini"));
        return m;
    }
    // Tested before the file is loaded, so an oversized file is never read into memory. Exactly 64
    // KiB still passes.
    if (QFileInfo(path).size() > 64 * 1024) {
        report.refuse(place, QStringLiteral("larger than 64 KiB: not a book's metadata"));
        return m;
    }
    // QSettings reads INI files as UTF-8 but passes bad bytes over in silence.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(readFile(path));
    if (utf8.hasError()) {
        report.refuse(place, QStringLiteral("not UTF-8 text"));
        return m;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        report.warn(place, QStringLiteral("lines that are neither [section] nor key=value are passed over"));

    // site1 to site99, without a leading zero: site0 and site01 end up as unknown keys.
    static const QRegularExpression siteGroup(QStringLiteral("^site([1-9][0-9]?)$"));
    content::BookInfo &info = m.info;
    // Set only after the checks above, so the early returns leave the field as BookInfo starts it.
    info.declared = true;
    // This pass finds unknown keys and line breaks, and collects the chapters list and the sites.
    // The other known keys of [book] are read by name afterwards.
    for (const QString &key : ini.allKeys()) {
        const qsizetype slash = key.indexOf(u'/');
        const QString group = slash < 0 ? QString() : key.first(slash);
        // "book/title" splits into "book" and "title". A key outside a section has no slash:
        // indexOf gives -1, and slicing from 0 keeps the whole key as the name.
        const QString name = key.sliced(slash + 1);
        const QString value = settingText(ini, key);
        if (value.contains(u'\n') || value.contains(u'\r')) {
            report.refuse(place, QStringLiteral("%1 holds a line break").arg(key));
            continue;
        }
        if (group == u"book" && content::bookInfoKeys().contains(name)) {
            // Taken as the raw list, not the joined text of settingText, since each item is a file
            // name.
            if (name == u"chapters")
                m.chapterOrder = ini.value(key).toStringList();
            continue;
        }
        if (const auto s = siteGroup.match(group); s.hasMatch() && (name == u"label" || name == u"url")) {
            const size_t k = size_t(s.captured(1).toInt());
            // Keys may come in any order and numbers may be skipped: site3 alone makes three
            // entries, of which the first two stay empty.
            if (info.sites.size() < k)
                info.sites.resize(k);
            (name == u"label" ? info.sites[k - 1].label : info.sites[k - 1].url) = value;
            continue;
        }
        report.warn(place, QStringLiteral("unknown key %1").arg(group.isEmpty() ? name : key));
    }
    const auto get = [&](const char *key) {
        return settingText(ini, QStringLiteral("book/") + QLatin1String(key));
    };
    info.title = get("title");
    info.titleEnglish = get("title-en");
    info.maintainer = get("maintainer");
    info.author = get("author");
    // Lower-cased before the checks, so "FA" is accepted as "fa".
    info.language = get("language").toLower();
    info.id = get("id");
    info.version = get("version");
    info.license = get("license");
    info.motto = get("motto");
    info.cover = get("cover");
    info.page = get("page");
    // The value is trimmed before this test, so a key holding only spaces counts as missing.
    for (const char *required : {"title", "author"})
        if (get(required).isEmpty())
            report.refuse(place,
                          QStringLiteral("the required key %1 is missing").arg(QLatin1String(required)));
    if (info.language.isEmpty())
        report.warn(place, QStringLiteral("no language given: the book is taken as English (en)"));
    // Two or three letters and nothing more: "fa" passes, "fa-IR" is refused.
    static const QRegularExpression language(QStringLiteral("^[a-z]{2,3}$"));
    if (!info.language.isEmpty() && !language.match(info.language).hasMatch())
        report.refuse(
            place, QStringLiteral("language %1 is not a language code such as fa or en").arg(info.language));
    // At least one dot is needed and the first character must be a letter: "org.example.my-book"
    // passes, "mybook" does not.
    static const QRegularExpression identity(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]*(\\.[A-Za-z0-9_-]+)+$"));
    if (info.id.isEmpty())
        report.warn(place, QStringLiteral("no id: the book has no identity for a desktop entry or package"));
    else if (!identity.match(info.id).hasMatch())
        report.refuse(
            place,
            QStringLiteral("id %1 is not a reverse-domain name such as org.example.mybook").arg(info.id));
    try {
        info.falChapters = content::parseChapterRanges(get("fal"));
    } catch (const Failure &e) {
        // Turned into a refusal here so that the sites and files below are still checked.
        report.refuse(place, QStringLiteral("fal: %1").arg(e.message()));
    }
    for (size_t k = 0; k < info.sites.size(); ++k) {
        const content::BookSite &site = info.sites[k];
        const QString where = QStringLiteral("site%1").arg(k + 1);
        // An entry left empty by a gap in the numbering is no fault. One with only a label fails
        // the address test that follows.
        if (site.url.isEmpty() && site.label.isEmpty())
            continue;
        if (!site.url.startsWith(u"https://") && !site.url.startsWith(u"http://"))
            report.refuse(place, QStringLiteral("%1: url must be an http or https address").arg(where));
        if (site.label.isEmpty())
            report.refuse(place, QStringLiteral("%1: no label for its button").arg(where));
    }
    for (const QString *file : {&info.cover, &info.page}) {
        if (file->isEmpty())
            continue;
        // The name is tested first, so a path that leads out of the manuscript is not even looked
        // up.
        if (!isPlainName(*file) || !dir.exists(*file))
            report.refuse(place, QStringLiteral("%1 is not a file of the manuscript").arg(*file));
    }
    return m;
}

// The chapter's title and notes as the reader reads them.
class ChapterReading final : public richtext::RtfSink {
public:
    // The formats are needed: by them text() tells notes, labels and hidden text from the
    // chapter's own words, and blockFormat() knows a heading.
    bool ignoresFormats() const override { return false; }
    void text(QStringView text, const richtext::CharFormat &format) override
    {
        using F = richtext::CharFormat;
        if (format.has(F::NoteMark)) {
            // Only the number of the note is kept; the mark's own characters must not end up in a
            // title.
            m_marks.insert(format.note);
            return;
        }
        if (format.has(F::NoteText)) {
            // Appended, because the text of one note can arrive in several runs.
            m_noteText[format.note] += text;
            return;
        }
        if (!format.has(F::ListLabel) && !format.has(F::Hidden))
            m_block += text;
    }
    void blockFormat(const richtext::BlockFormat &format) override
    {
        // Once set, the flag holds until the block is closed, even if a later format for the same
        // block has no outline level.
        m_heading = m_heading || format.outlineLevel >= 0;
    }
    // Closes the block gathered so far. The first block with text and the first heading with text
    // are remembered as candidates for the title; later ones do not replace them.
    void newBlock() override
    {
        // A title broken over lines (a couplet's two halves) is its first line.
        const QString t = m_block.section(QChar::LineSeparator, 0, 0).simplified();
        if (!t.isEmpty()) {
            if (m_first.isEmpty())
                m_first = t;
            if (m_heading && m_headingText.isEmpty())
                m_headingText = t;
            m_anyText = true;
        }
        // Done for an empty block too, so that an empty heading does not pass its flag on to the
        // next paragraph.
        m_block.clear();
        m_heading = false;
    }
    // A table's edges and cells close the block as a new paragraph does; otherwise text from
    // neighbouring cells would run together into one title.
    void beginTable(int, int, const richtext::TableFormat &) override { newBlock(); }
    void beginCell(int, int, int, int) override { newBlock(); }
    void endTable() override { newBlock(); }

    // The first heading if there is one, else the first text. The last block has to be closed
    // here, as no newBlock may have followed it, so this must be called before hasText().
    QString title()
    {
        newBlock();
        return m_headingText.isEmpty() ? m_first : m_headingText;
    }
    bool hasText() const { return m_anyText; }
    // The marks are a set, so a note marked twice is listed once and the numbers come out
    // ascending. A mark whose text never arrived is treated like one with blank text.
    std::vector<int> notesWithoutText() const
    {
        std::vector<int> out;
        for (int n : m_marks)
            if (m_noteText.value(n).trimmed().isEmpty())
                out.push_back(n);
        return out;
    }

private:
    // m_block grows with each run and is emptied by newBlock(); the two others are filled once and
    // then stay.
    QString m_block, m_first, m_headingText;
    bool m_heading = false, m_anyText = false;
    std::set<int> m_marks;
    QHash<int, QString> m_noteText;
};

QStringList chapterFiles(const QDir &dir, const Metadata &meta, Report &report)
{
    QStringList found;
    for (const QString &f : dir.entryList(QDir::Files | QDir::Readable))
        if (f.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) && !f.startsWith(u'.'))
            found << f;
    // Sorted even when book.ini gives an order, so the files it leaves out are reported in natural
    // order.
    std::sort(found.begin(), found.end(), naturalLess);
    if (meta.chapterOrder.isEmpty())
        return found;
    QStringList ordered;
    for (const QString &raw : meta.chapterOrder) {
        const QString f = raw.trimmed();
        // The name must match a found file in case as well. A bad entry is refused and skipped,
        // and the rest of the list is still checked.
        if (!isPlainName(f) || !found.contains(f))
            report.refuse(QStringLiteral("book.ini"),
                          QStringLiteral("chapters: %1 is not an RTF file of the manuscript").arg(f));
        else if (ordered.contains(f))
            report.refuse(QStringLiteral("book.ini"), QStringLiteral("chapters: %1 is listed twice").arg(f));
        else
            ordered << f;
    }
    // Only a warning: leaving a draft out of the list is allowed.
    for (const QString &f : found)
        if (!ordered.contains(f))
            report.warn(f, QStringLiteral("not in the chapters list of book.ini: left out"));
    return ordered;
}

// Kind and size of a JPEG as the picture control is asked to read it:
// baseline (SOF0) or extended sequential (SOF1); an empty string when fine.
QString jpegProblem(const QByteArray &bytes, const QSize &expected)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return QStringLiteral("not a JPEG picture");
    // A picture ends with its end marker (padding after it aside): one that
    // does not was cut short, and would show grey where its data is missing.
    qsizetype end = n;
    // Stops at 2, so the two reads that follow stay inside the array even if only the start marker
    // is left.
    while (end > 2 && b[end - 1] == 0)
        --end;
    if (b[end - 2] != 0xFF || b[end - 1] != 0xD9)
        return QStringLiteral("a damaged JPEG picture (cut short)");
    // Starts after the two bytes of the start marker and steps from segment to segment. The bound
    // keeps the reads up to b[i + 8] inside the data.
    for (qsizetype i = 2; i + 9 < n;) {
        if (b[i] != 0xFF)
            return QStringLiteral("a damaged JPEG picture");
        const uchar marker = b[i + 1];
        // Extra 0xFF bytes may stand before a marker as padding; they are stepped over one at a
        // time.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const int length = (b[i + 2] << 8) | b[i + 3];
        // 0xC0 to 0xCF are the frame headers, except 0xC4, 0xC8 and 0xCC, which do not describe a
        // frame and are skipped like other segments.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE)
                return QStringLiteral("a progressive JPEG; the windows' pictures must be baseline JPEG");
            if (marker != 0xC0 && marker != 0xC1)
                return QStringLiteral("a JPEG of a kind the picture decoder does not read (not baseline)");
            // The height is stored before the width, each with its high byte first: 0x02 0x26 is 2
            // * 256 + 38 = 550.
            const QSize size((b[i + 7] << 8) | b[i + 8], (b[i + 5] << 8) | b[i + 6]);
            if (size != expected)
                return QStringLiteral("%1 x %2 pixels; the window needs %3 x %4")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(expected.width())
                    .arg(expected.height());
            return {};
        }
        // The length includes its own two bytes, so less than 2 is impossible. A segment of length
        // 16 moves i on by 18, the marker's two bytes included.
        if (length < 2)
            return QStringLiteral("a damaged JPEG picture");
        i += 2 + length;
    }
    return QStringLiteral("a damaged JPEG picture (no frame header)");
}

skins::Skin skinFor(const content::BookInfo &info, const QImage &cover, Report &report)
{
    // Direction is decided apart from the labels: an Arabic book runs from right to left although
    // its buttons are in English.
    static const QStringList rightToLeft = {QStringLiteral("fa"), QStringLiteral("ar"), QStringLiteral("ur"),
                                            QStringLiteral("he"), QStringLiteral("ps"), QStringLiteral("ku")};
    const bool persian = info.isPersian();
    if (!persian && !info.language.isEmpty() && info.language != u"en")
        report.warn(QStringLiteral("book.ini"),
                    QStringLiteral("no button labels in language %1 yet: the pictures say them in English")
                        .arg(info.language));
    const skins::Labels &l = persian ? skins::persianLabels() : skins::englishLabels();
    skins::Skin s = skins::labelled(l);
    s.rightToLeft = rightToLeft.contains(info.language);
    s.title = info.title;
    s.author = info.author;
    // A couplet is written on one line with " / " between its halves.
    for (const QString &half : info.motto.split(QStringLiteral(" / "), Qt::SkipEmptyParts).mid(0, 2))
        s.motto << half.trimmed();
    // A motto of two halves becomes one line with the sign between them; a single half stands
    // without it.
    s.readerMotto = s.motto.join(QStringLiteral("   ٭   "));
    s.cover = cover;
    // A label without an address gives the same empty string as a site that is not there.
    const auto site = [&](size_t k) {
        return k < info.sites.size() && !info.sites[k].url.isEmpty() ? info.sites[k].label : QString();
    };
    s.menu = skins::menuEntries(l, site(0), site(1));
    s.readerEntries = skins::readerEntries(l, !info.falChapters.empty());
    return s;
}

// `size`: the file's; a chapter too large to stage is not read at all.
void checkChapter(MadeChapter &chapter, int n, qint64 size, const content::BookInfo &info,
                  const MakeOptions &options, Report &report)
{
    const QString place = QStringLiteral("chapter %1 (%2)").arg(n).arg(chapter.file);
    // makeBook has left the bytes of such a chapter empty, so this must return before the RTF
    // test, which would report the wrong fault. The shift by 20 turns bytes into MiB.
    if (size > content::kChapterLimit) {
        report.refuse(place,
                      QStringLiteral("larger than the %1 MiB a chapter may inflate to")
                          .arg(content::kChapterLimit >> 20));
        return;
    }
    if (!richtext::isRtf(chapter.rtf)) {
        report.refuse(place, QStringLiteral("not an RTF document"));
        return;
    }
    if (info.isPersian()) {
        if (options.fix) {
            QStringList changes;
            // The repaired text replaces the chapter before it is proofread and read for its
            // title, so the warnings and the contents line describe what will be written out.
            chapter.rtf = fixPersian(chapter.rtf, &changes);
            for (const QString &c : changes)
                report.fixes << QStringLiteral("%1: %2").arg(place, c);
        }
        for (const ChapterFinding &f : proofreadPersian(chapter.rtf))
            report.warn(place + QStringLiteral(", ") + f.line, f.message);
    }
    for (const ChapterFinding &f : droppedConstructs(chapter.rtf))
        report.warn(place, f.message);

    ChapterReading reading;
    richtext::readRtf(chapter.rtf, reading);
    chapter.title = reading.title();
    if (!reading.hasText()) {
        report.warn(place,
                    QStringLiteral("empty: the chapter has no text; its contents entry is its file name"));
        // "03 Autumn.rtf" is listed as "03 Autumn"; only the last suffix is taken off.
        chapter.title = QFileInfo(chapter.file).completeBaseName();
    }
    for (int note : reading.notesWithoutText())
        report.warn(place, QStringLiteral("note %1 has no text").arg(note));
    try {
        bool digits = false;
        chapter.contentsLine = contentsLine(n, chapter.title, &digits);
        if (digits)
            report.notes << QStringLiteral("%1: the title's digits are written as ASCII digits in the "
                                           "contents list, which code page 1256 holds")
                                .arg(place);
    } catch (const Failure &e) {
        // The contents line stays empty in this case, and makeBook leaves it out of the list.
        report.refuse(place, e.message());
    }
}

} // namespace

// Only a missing folder ends the work at once; after other refusals it goes on to the end, to
// report what else is wrong.
MadeBook makeBook(const QString &folder, const MakeOptions &options, Report &report)
{
    MadeBook book;
    const QDir dir(folder);
    if (!dir.exists()) {
        report.refuse(folder, QStringLiteral("no such manuscript folder"));
        return book;
    }
    const Metadata meta = readMetadata(dir, report);
    book.info = meta.info;

    const QStringList files = chapterFiles(dir, meta, report);
    if (files.isEmpty())
        report.refuse(folder, QStringLiteral("no chapters: the manuscript holds no *.rtf files"));
    for (const QString &f : files) {
        const qint64 size = QFileInfo(dir.filePath(f)).size();
        // An oversized file is not loaded; checkChapter refuses it by the size passed beside it.
        MadeChapter chapter{f, QString(),
                            size > content::kChapterLimit ? QByteArray() : readFile(dir.filePath(f)),
                            QByteArray()};
        checkChapter(chapter, int(book.chapters.size()) + 1, size, book.info, options, report);
        // Refused chapters are kept too, so the number of each following chapter still agrees with
        // its place in the list.
        book.chapters.push_back(std::move(chapter));
    }
    QList<QByteArray> lines;
    for (const MadeChapter &chapter : book.chapters)
        if (!chapter.contentsLine.isEmpty())
            lines << chapter.contentsLine;
    // Line breaks stand only between the lines, with none after the last.
    book.contents = lines.join("\r\n");
    for (int c : book.info.falChapters)
        if (c > int(book.chapters.size())) {
            report.warn(QStringLiteral("book.ini"),
                        QStringLiteral("fal names chapter %1, past the last chapter (%2)")
                            .arg(c)
                            .arg(book.chapters.size()));
            // One warning is enough, however many chapters lie past the end.
            break;
        }

    // The pictures: the publisher's own where the manuscript has them, the
    // rest painted for the book. The page viewer's only when there is a page;
    // the bookmarks window's (image6) always.
    QImage cover;
    // readMetadata has already refused a bad name, but the work goes on after a refusal, so the
    // name is tested again before it is opened.
    if (!book.info.cover.isEmpty() && isPlainName(book.info.cover) && dir.exists(book.info.cover)) {
        cover = QImage(dir.filePath(book.info.cover));
        if (cover.isNull())
            report.refuse(book.info.cover, QStringLiteral("the cover is not a picture Qt can read"));
    }
    const skins::Skin skin = skinFor(book.info, cover, report);
    const QStringList present = dir.entryList(QDir::Files);
    // Finds "image1.JPG" for "image1.jpg" also where the file system tells the two apart, and
    // returns the name as it is really spelled.
    const auto fileNamed = [&](const QString &name) {
        for (const QString &f : present)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        return QString();
    };
    for (int k = 1; k <= kPictures; ++k) {
        if (k == 5 && book.info.page.isEmpty())
            continue;
        bool ownSingle = false;
        for (int scale : {1, 2}) {
            const QString name =
                QStringLiteral("image%1%2").arg(k).arg(scale == 2 ? QStringLiteral("@2x") : QString());
            const QString file = fileNamed(name + QStringLiteral(".jpg"));
            if (!file.isEmpty()) {
                const QByteArray jpeg = readFile(dir.filePath(file));
                // The first picture must be 550 x 315 pixels, and its doubled form 1100 x 630. A
                // refused picture is still added to the book, so only the report tells that it is
                // unusable.
                if (const QString why = jpegProblem(jpeg, kPictureSizes[k - 1] * scale); !why.isEmpty())
                    report.refuse(file, why);
                book.pictures.push_back({name, jpeg, false});
                ownSingle = ownSingle || scale == 1;
            } else if (!(scale == 2 && ownSingle)) {
                // A publisher's own picture is shown doubled on a dense
                // screen rather than beside a painted one of another look.
                book.pictures.push_back(
                    {name, skins::baselineJpeg(skins::kPainters[k - 1](skin, scale)), true});
            }
        }
    }
    if (!book.info.page.isEmpty() && isPlainName(book.info.page) && dir.exists(book.info.page))
        book.page = readFile(dir.filePath(book.info.page));
    return book;
}

// Puts the book into entries: the chapters numbered from 1, the contents list, the pictures, the
// page if there is one, and the book's metadata at the end.
std::vector<content::NewEntry> packageEntries(const MadeBook &book)
{
    std::vector<content::NewEntry> entries;
    for (size_t k = 0; k < book.chapters.size(); ++k)
        entries.push_back(content::chapterEntry(int(k) + 1, book.chapters[k].rtf));
    entries.push_back({QStringLiteral("TXT"), QStringLiteral("TEXT1"), 1025, book.contents});
    for (const MadePicture &p : book.pictures)
        entries.push_back({QStringLiteral("JPG"), p.name, 1025, p.jpeg});
    if (!book.page.isEmpty())
        entries.push_back({QStringLiteral("HTM"), QStringLiteral("first1"), 1025, book.page});
    entries.push_back({QString::fromLatin1(content::kBookInfoType),
                       QString::fromLatin1(content::kBookInfoName), 1025,
                       content::serializeBookInfo(book.info)});
    return entries;
}

namespace {

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves an
// earlier file of that name as it was.
void saveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Failure(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}

} // namespace

// Clears what an earlier run may have left and then writes the book afresh. A failure part of the
// way leaves the folder incomplete.
void writeBookFolder(const MadeBook &book, const QString &folder)
{
    QDir dir(folder);
    // Makes `folder` itself too when it does not exist.
    if (!dir.mkpath(QStringLiteral("chapters")))
        throw Failure(QStringLiteral("cannot make %1/chapters").arg(folder));
    QDir chapters(dir.filePath(QStringLiteral("chapters")));
    // A book that now has 8 chapters must not keep the 9.rtf of a longer one.
    for (const QString &f : chapters.entryList({QStringLiteral("*.rtf")}, QDir::Files))
        if (!chapters.remove(f))
            throw Failure(QStringLiteral("cannot remove %1").arg(chapters.filePath(f)));
    // Removes pictures and pages by pattern, so a file of that kind put here by hand goes as well;
    // other files stay.
    for (const QString &f :
         dir.entryList({QStringLiteral("image*.jpg"), QStringLiteral("*.htm")}, QDir::Files))
        if (!dir.remove(f))
            throw Failure(QStringLiteral("cannot remove %1").arg(dir.filePath(f)));
    // The files are named by number, 1.rtf onwards, whatever they were called in the manuscript.
    for (size_t k = 0; k < book.chapters.size(); ++k)
        saveFile(chapters.filePath(QStringLiteral("%1.rtf").arg(k + 1)), book.chapters[k].rtf);
    saveFile(dir.filePath(QStringLiteral("contents.txt")), book.contents);
    for (const MadePicture &p : book.pictures)
        saveFile(dir.filePath(p.name + QStringLiteral(".jpg")), p.jpeg);
    if (!book.page.isEmpty())
        saveFile(dir.filePath(QStringLiteral("first1.htm")), book.page);
    saveFile(dir.filePath(QStringLiteral("book.ini")), content::serializeBookInfo(book.info));
}

} // namespace bookpack
