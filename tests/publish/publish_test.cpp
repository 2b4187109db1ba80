// bookpack make: the checks and the proofreading on the manuscript's own
// bytes, and the whole road through the real tool on a manuscript with
// planted faults (findings, places, exit codes, --fix).

#include "content/failure.h"
#include "content/package.h"
#include "manuscript.h"
#include "proofread.h"
#include "publish_fixture.h"
#include "richtext/rtfload.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using publishtest::persianChapter;
using publishtest::writeFile;

TEST(Manuscript, ChapterFilesSortByTheNumbersInTheirNames)
{
    // In each pair the first name must sort before the second. Plain character order would put
    // 10.rtf before 2.rtf, since '1' is below '2', and so mix up the chapters from the tenth on.
    // In 02-b and 10-a the number decides before the letter after it is looked at.
    const std::pair<const char *, const char *> lessThan[] = {{"2.rtf", "10.rtf"},
                                                              {"ch2.rtf", "ch10.rtf"},
                                                              {"02-b.rtf", "10-a.rtf"},
                                                              {"a.rtf", "b.rtf"},
                                                              {"chapter 9.rtf", "chapter 10.rtf"},
                                                              {"A.rtf", "b.rtf"},
                                                              {"1.rtf", "1a.rtf"}};
    for (const auto &[a, b] : lessThan) {
        EXPECT_TRUE(bookpack::naturalLess(QString::fromUtf8(a), QString::fromUtf8(b))) << a << " < " << b;
        // The reverse must be false as well: a comparison that answers true both ways is no valid
        // order for sorting, and the first expectation alone would not notice it.
        EXPECT_FALSE(bookpack::naturalLess(QString::fromUtf8(b), QString::fromUtf8(a))) << b << " < " << a;
    }
}

TEST(Manuscript, ContentsLinesInCodePage1256)
{
    // Persian yeh as the code page's yeh; keheh is in the code page.
    EXPECT_EQ(bookpack::contentsLine(7, QStringLiteral("یک")), QByteArray("7.\t\xED\x98 "));
    // The shape of a line is the number, a dot, a tab, the title and one space after it. The line
    // break is not part of it; makeBook's contents have it between lines.
    EXPECT_EQ(bookpack::contentsLine(12, QStringLiteral("Title")), QByteArray("12.\tTitle "));
    // Persian and Arabic-Indic digits as the code page's ASCII digits.
    bool digits = false;
    // The optional flag tells the caller that digits were replaced. It must stay false here
    // although the line holds the ASCII number 3, because that comes from the chapter number and
    // not from the title.
    EXPECT_EQ(bookpack::contentsLine(3, QStringLiteral("Title"), &digits), QByteArray("3.\tTitle "));
    EXPECT_FALSE(digits);
    // Both digit sets end up as ASCII: the Persian ۱۲ gives 12 and the Arabic-Indic ٣٠ gives 30,
    // with the space between them kept.
    EXPECT_EQ(bookpack::contentsLine(3, QStringLiteral("۱۲ ٣٠"), &digits), QByteArray("3.\t12 30 "));
    EXPECT_TRUE(digits);
    try {
        // The fourth letter is the single character U+06C0, not heh with a separate mark. FAIL
        // returns from the test rather than throwing, so the catch below sees only what
        // contentsLine throws.
        bookpack::contentsLine(1, QStringLiteral("خانۀ ما"));
        FAIL() << "heh with yeh above is not in code page 1256";
    } catch (const content::Failure &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("the title has \"ۀ\" (U+06C0), which code page 1256 cannot hold"));
    }
}

// Each slip a Persian typist makes, where the proofreading puts it and what
// --fix makes of it (as the reader then reads the chapter).
TEST(Proofreading, FindsEachSlipByLineAndFixesIt)
{
    // `line` is the paragraph as typed, `finding` the exact message, and `fixed` the paragraph as
    // loadText gives it after fixPersian. Where `fixed` equals `line`, as with the mixed digits,
    // the slip is reported but left for a person to decide.
    struct Case {
        QString line, finding, fixed;
    };
    // These characters cannot be seen in an editor, so they are built from their code points and
    // joined into the strings. The expected messages spell them out, as in <U+F00C>, for the same
    // reason.
    const QChar zwnj(0x200C), rlm(0x200F), pua(0xF00C);
    const Case cases[] = {
        {QStringLiteral("این ميوه است"), QStringLiteral("Arabic yeh (U+064A) for Persian yeh in «ميوه»"),
         QStringLiteral("این میوه است")},
        {QStringLiteral("این كتاب است"), QStringLiteral("Arabic kaf (U+0643) for Persian kaf in «كتاب»"),
         QStringLiteral("این کتاب است")},
        {QStringLiteral("کتـاب"), QStringLiteral("tatweel (U+0640) in «کتـاب»"), QStringLiteral("کتاب")},
        // A tatweel typed as a dash: its spaces are not left doubled.
        {QStringLiteral("دادن ـ اشتراک"), QStringLiteral("tatweel (U+0640) in «ـ»"),
         QStringLiteral("دادن اشتراک")},
        {QStringLiteral("می") + pua + QStringLiteral("روم"),
         QStringLiteral("a private-use character as a half-space in «می<U+F00C>روم»"),
         QStringLiteral("می") + zwnj + QStringLiteral("روم")},
        {QStringLiteral("می") + rlm + QStringLiteral("روم"),
         QStringLiteral("a direction mark (RLM or LRM) inside «می<U+200F>روم»"),
         QStringLiteral("می") + zwnj + QStringLiteral("روم")},
        {QStringLiteral("می ") + zwnj + QStringLiteral("روم"),
         QStringLiteral("a space before a half-space (ZWNJ) in «می <U+200C>روم»"),
         QStringLiteral("می") + zwnj + QStringLiteral("روم")},
        {QStringLiteral("دو  فاصله"), QStringLiteral("doubled spaces after «دو»"),
         QStringLiteral("دو فاصله")},
        {QStringLiteral("سال ۱۴۰۲ و 2023"), QStringLiteral("digits of more than one set: Persian, Western"),
         QStringLiteral("سال ۱۴۰۲ و 2023")},
    };
    for (const Case &c : cases) {
        const QByteArray rtf = persianChapter({QStringLiteral("عنوان"), c.line});
        const auto findings = bookpack::proofreadPersian(rtf);
        // Exactly one finding: a slip must not also set off another check. It is an assertion
        // because findings[0] is read right after it.
        ASSERT_EQ(findings.size(), 1u) << c.finding.toStdString();
        EXPECT_EQ(findings[0].line, QStringLiteral("line 2"));
        EXPECT_EQ(findings[0].message, c.finding);

        QStringList changes;
        const QByteArray fixed = bookpack::fixPersian(rtf, &changes);
        // The loaded text has a separator between paragraphs, so index 1 is the second one.
        // value() gives an empty string if the fix lost the paragraph, which fails the comparison
        // instead of reading past the end.
        EXPECT_EQ(richtext::loadText(fixed).split(QChar::ParagraphSeparator).value(1), c.fixed)
            << c.finding.toStdString();
        // The two functions have to agree: a finding marked fixable must bring an entry in the
        // list of changes, and one not marked so must bring none.
        EXPECT_EQ(changes.isEmpty(), !findings[0].fixable);
        if (findings[0].fixable) {
            // A fix must not leave a new slip behind. Taking the tatweel out of «دادن ـ اشتراک»
            // and nothing else would leave two spaces, which is a finding of its own.
            EXPECT_TRUE(bookpack::proofreadPersian(fixed).empty()) << c.finding.toStdString();
        }
    }
    // Clean text, an Arabic phrase in Arabic letters, and a note's line: no finding.
    EXPECT_TRUE(bookpack::proofreadPersian(persianChapter({QStringLiteral("الا یا ایها الساقی"),
                                                           QStringLiteral("که عشق آسان نمود اول")}))
                    .empty());
}

TEST(Proofreading, CountsNotesApartFromTheBody)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1256{\\fonttbl{\\f0\\fcharset178 Arial;}}\\f0 "
        "\\u1601?\\par \\u1575?{\\footnote \\u1705?\\u1578?\\u1600?\\u1575?\\u1576?\\par}\\par "
        "\\u1605?\\u1610?\\u1608?\\u1607?\\par}";
    const auto findings = bookpack::proofreadPersian(rtf);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].line, QStringLiteral("note 1, line 1"));
    EXPECT_EQ(findings[1].line, QStringLiteral("line 3"));
}

TEST(Checks, ConstructsTheReaderDrops)
{
    // Five constructs, of which three are lost to the reader. The PNG under \shppict gives no
    // finding, and neither does the metafile under \nonshppict, which RTF defines as the fallback
    // copy of the same picture. The metafile with \emfblip stands alone, so it is reported.
    const QByteArray rtf = "{\\rtf1\\ansi text{\\object\\objemb{\\*\\objdata 0102}}"
                           "{\\*\\shppict{\\pict\\pngblip 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0100}}"
                           "{\\pict\\emfblip 0100}{\\shp{\\*\\shpinst{\\shptxt boxed}}}\\par}";
    std::vector<QString> messages;
    for (const auto &f : bookpack::droppedConstructs(rtf))
        messages.push_back(f.message);
    // The order counts in this comparison and is not that of the document: the object comes first
    // in the RTF but last here.
    const std::vector<QString> expected = {QStringLiteral("a drawing or text box (the reader leaves it out)"),
                                           QStringLiteral("a picture the reader cannot show (emfblip)"),
                                           QStringLiteral("an embedded object (the reader leaves it out)")};
    EXPECT_EQ(messages, expected);

    // A file cut short; braces escaped or in \bin data close nothing.
    const std::vector<std::pair<QByteArray, QString>> ends = {
        {"{\\rtf1\\ansi garbage {\\b not closed",
         QStringLiteral("the file ends with 2 groups not closed: it may be cut short")},
        {"{\\rtf1\\ansi a \\} b\\\\{\\pict\\bin2 }}}",
         QStringLiteral("the file ends with 1 group not closed: it may be cut short")},
        {"{\\rtf1\\ansi \\'7d{\\b x}\\{}", QString()}};
    for (const auto &[bytes, message] : ends) {
        const auto findings = bookpack::droppedConstructs(bytes);
        // The check for open groups is expected last, after whatever else was found, so back()
        // picks it. No findings at all count as an empty message.
        EXPECT_EQ(findings.empty() ? QString() : findings.back().message, message) << bytes.constData();
    }
}

// The title is the first heading, by outline level or by heading style,
// else the first paragraph with text.
TEST(Checks, ChapterTitles)
{
    QTemporaryDir dir;
    const QString ini = QStringLiteral("[book]\ntitle=T\nauthor=A\nlanguage=en\nid=org.example.t\n");
    writeFile(dir.filePath(QStringLiteral("book.ini")), ini.toUtf8());
    // The heading is the second paragraph, so a title taken simply from the first text would come
    // out as "First line".
    writeFile(dir.filePath(QStringLiteral("1.rtf")),
              "{\\rtf1\\ansi \\pard First line\\par\\pard\\outlinelevel0 By level\\par}");
    // No outline level here: style 20 is a heading only by its name in the style sheet, so the
    // title depends on looking \s20 up there.
    writeFile(dir.filePath(QStringLiteral("2.rtf")),
              "{\\rtf1\\ansi{\\stylesheet{Normal;}{\\s20\\b Heading 1;}}\\pard Body\\par"
              "\\pard\\plain\\s20 By style\\par}");
    // No heading at all, and the first paragraph is empty. The title is the first paragraph with
    // text, its runs of spaces made single: "Plain words".
    writeFile(dir.filePath(QStringLiteral("10.rtf")),
              "{\\rtf1\\ansi \\pard \\par\\pard   Plain   words \\par}");
    // A heading below the top level still gives the title, and the title ends at the \line: "Half
    // one".
    writeFile(dir.filePath(QStringLiteral("3.rtf")),
              "{\\rtf1\\ansi \\pard\\outlinelevel1 Half one\\line Half two\\par}");
    bookpack::Report report;
    const bookpack::MadeBook book = bookpack::makeBook(dir.path(), {}, report);
    EXPECT_EQ(report.text(), QString());
    // The files were written as 1, 2, 10, 3 but are numbered by their sorted names, so 3.rtf is
    // chapter 3 and 10.rtf chapter 4. CRLF stands between the lines and not after the last.
    EXPECT_EQ(book.contents,
              QByteArray("1.\tBy level \r\n2.\tBy style \r\n3.\tHalf one \r\n4.\tPlain words "));
}

TEST(Checks, Metadata)
{
    struct Case {
        const char *ini;
        QString report;
    };
    // An unknown key is only a warning, while a missing or wrong value is a refusal. A refusal
    // does not end the checking: two faults in one file are both reported, so a publisher can mend
    // them in one go. In the third case `fal` is reported before `cover` although it stands after
    // it in the file, so the order is that of the checks.
    const Case cases[] = {
        {"[book]\nauthor=A\nlanguage=en\nid=org.example.t\ncolour=blue\n",
         QStringLiteral("warning: book.ini: unknown key book/colour\n"
                        "refused: book.ini: the required key title is missing\n")},
        {"[book]\ntitle=One, two\nauthor=A\nlanguage=en\nid=../x\n[site1]\nlabel=Home\nurl=file:///etc\n",
         QStringLiteral("refused: book.ini: id ../x is not a reverse-domain name such as org.example.mybook\n"
                        "refused: book.ini: site1: url must be an http or https address\n")},
        {"[book]\ntitle=T\nauthor=A\nlanguage=en\nid=org.example.t\ncover=../cover.jpg\nfal=3-1\n",
         QStringLiteral("refused: book.ini: fal: not a list of chapter numbers: 3-1\n"
                        "refused: book.ini: ../cover.jpg is not a file of the manuscript\n")},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so no file of one case is there for the next.
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("book.ini")), c.ini);
        writeFile(dir.filePath(QStringLiteral("1.rtf")), "{\\rtf1\\ansi Text\\par}");
        bookpack::Report report;
        (void)bookpack::makeBook(dir.path(), {}, report);
        EXPECT_EQ(report.text(), c.report) << c.ini;
    }
    // A title with commas survives QSettings' lists.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("book.ini")),
              "[book]\ntitle=Peace, Love, War\nauthor=A\nlanguage=en\nid=org.example.t\n");
    writeFile(dir.filePath(QStringLiteral("1.rtf")), "{\\rtf1\\ansi Text\\par}");
    bookpack::Report report;
    // QSettings reads an unquoted value with commas as a list of strings, and a list of several
    // strings turned straight into one string comes out empty. The title therefore has to be put
    // together again, commas and spaces included.
    EXPECT_EQ(bookpack::makeBook(dir.path(), {}, report).info.title, QStringLiteral("Peace, Love, War"));
}

// The format alone decides how the bytes are encoded, whatever file name they are stored under
// later; that is how one case gets PNG data into a file named .jpg.
QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A pattern that changes from pixel to pixel and depends only on the position: at x 300, y 10 it
// is red 44, green 10, blue 54. Equal sizes thus give equal pictures, and a cut-short or repainted
// one can be told apart.
QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// Enough for makeBook to report nothing. It ends with a line break and still inside [book], so a
// test can append further keys to it.
const char kPlainIni[] = "[book]\ntitle=T\nauthor=A\nlanguage=en\nid=org.example.t\n";

// The publisher's own pictures: used as they are where they fit their
// window, refused by name where they do not.
TEST(Checks, PublishersOwnPictures)
{
    // An empty report means the picture is accepted. The size needed goes with the name: image3 is
    // 640 x 250 and image3@2x twice that each way. The name is matched without regard to case,
    // while the content is judged by its bytes and not by the .jpg ending.
    const struct {
        const char *file;
        QByteArray bytes;
        QString report;
    } cases[] = {
        {"image3.jpg", encoded(picture({640, 250}), "jpg"), QString()},
        {"Image3.JPG", encoded(picture({640, 250}), "jpg"), QString()},
        {"image3.jpg", encoded(picture({640, 250}), "jpg", true),
         QStringLiteral(
             "refused: image3.jpg: a progressive JPEG; the windows' pictures must be baseline JPEG\n")},
        {"image3@2x.jpg", encoded(picture({640, 250}), "jpg"),
         QStringLiteral("refused: image3@2x.jpg: 640 x 250 pixels; the window needs 1280 x 500\n")},
        {"image1.jpg", encoded(picture({550, 315}), "png"),
         QStringLiteral("refused: image1.jpg: not a JPEG picture\n")},
        {"image4.jpg", encoded(picture({800, 600}), "jpg").left(300),
         QStringLiteral("refused: image4.jpg: a damaged JPEG picture (cut short)\n")},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("book.ini")), kPlainIni);
        writeFile(dir.filePath(QStringLiteral("1.rtf")), "{\\rtf1\\ansi Text\\par}");
        writeFile(dir.filePath(QString::fromLatin1(c.file)), c.bytes);
        bookpack::Report report;
        const bookpack::MadeBook book = bookpack::makeBook(dir.path(), {}, report);
        EXPECT_EQ(report.text(), c.report) << c.file;
        // A refused picture is settled by the report; the rest looks at the pictures of an
        // accepted one.
        if (!c.report.isEmpty())
            continue;
        // Taken as it is, and no painted picture of another look beside it.
        QStringList names;
        for (const auto &p : book.pictures) {
            names << p.name;
            if (p.name == u"image3") {
                // Compared byte for byte, because decoding and saving again would change a JPEG
                // even at the same size. That image3 is there at all is checked by the list of
                // names below.
                EXPECT_EQ(p.jpeg, c.bytes);
            }
        }
        // The list has image3 without image3@2x: a painted one would show a different picture on a
        // high-density screen. There is no image5, as this book.ini sets no page.
        EXPECT_EQ(names,
                  QStringList(
                      {QStringLiteral("image1"), QStringLiteral("image1@2x"), QStringLiteral("image2"),
                       QStringLiteral("image2@2x"), QStringLiteral("image3"), QStringLiteral("image4"),
                       QStringLiteral("image4@2x"), QStringLiteral("image6"), QStringLiteral("image6@2x")}));
    }
}

// A cover goes on the splash; a page brings the page viewer and its picture.
TEST(Checks, CoverAndPage)
{
    // cover.jpg is written in both cases, so the two books differ only in the cover line of
    // book.ini. The folder is gone once the lambda returns; the comparisons below work on the
    // bytes held in the returned book.
    const auto make = [](bool cover) {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("book.ini")),
                  QByteArray(kPlainIni) + (cover ? "cover=cover.jpg\n" : "") + "page=about.htm\n");
        writeFile(dir.filePath(QStringLiteral("1.rtf")), "{\\rtf1\\ansi Text\\par}");
        writeFile(dir.filePath(QStringLiteral("about.htm")), "<p>About</p>");
        writeFile(dir.filePath(QStringLiteral("cover.jpg")), encoded(picture({300, 420}), "jpg"));
        bookpack::Report report;
        bookpack::MadeBook book = bookpack::makeBook(dir.path(), {}, report);
        EXPECT_EQ(report.text(), QString());
        return book;
    };
    const bookpack::MadeBook with = make(true), without = make(false);
    EXPECT_EQ(with.page, QByteArray("<p>About</p>"));
    // Decodes the picture, so the comparisons are between pixels. A name that is not there gives a
    // null image, whose size is 0 x 0 and fails the size checks.
    const auto find = [](const bookpack::MadeBook &b, const QString &name) {
        for (const auto &p : b.pictures)
            if (p.name == name)
                return QImage::fromData(p.jpeg, "JPG");
        return QImage();
    };
    EXPECT_EQ(find(with, QStringLiteral("image5")).size(), QSize(800, 600));
    EXPECT_EQ(find(with, QStringLiteral("image5@2x")).size(), QSize(1600, 1200));
    // The cover must change image1 and leave image2 alone; the second half shows that two runs
    // otherwise paint the same picture.
    EXPECT_NE(find(with, QStringLiteral("image1")), find(without, QStringLiteral("image1")));
    EXPECT_EQ(find(with, QStringLiteral("image2")), find(without, QStringLiteral("image2")));
    bool page = false;
    // The page has to reach the package too, as the entry of type HTM named first1, and not only
    // the book in memory.
    for (const content::NewEntry &e : bookpack::packageEntries(with))
        page = page || (e.type == u"HTM" && e.name == u"first1");
    EXPECT_TRUE(page);
}

// The manuscript the publisher might hand in on a bad day, through the real
// tool: exactly its faults, by place, and the exit codes.
class PlantedFaults : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so what one test mends in the manuscript is
    // faulty again for the next. The manuscript is a folder inside the temporary one, which keeps
    // the package written beside it out of the tool's input.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_manuscript = m_dir.filePath(QStringLiteral("manuscript"));
        QDir().mkpath(m_manuscript);
        put(QStringLiteral("book.ini"),
            QStringLiteral("[book]\ntitle=دفتر آزمون\nauthor=نویسنده\nlanguage=fa\n"
                           "id=org.example.planted\n")
                .toUtf8());
        put(QStringLiteral("1.rtf"),
            persianChapter({QStringLiteral("فصل یکم"), QStringLiteral("این ميوه است")}));
        put(QStringLiteral("2.rtf"),
            persianChapter({QStringLiteral("فصل ۲"), QStringLiteral("این کتـاب است")}));
        put(QStringLiteral("3.rtf"), persianChapter({}));
        // The title has U+06C0, which the code page of the contents list lacks, so this is a
        // refusal and not a warning.
        put(QStringLiteral("4.rtf"), persianChapter({QStringLiteral("خانۀ ما"), QStringLiteral("متن")}));
        QImage small(100, 100, QImage::Format_RGB32);
        small.fill(Qt::darkBlue);
        ASSERT_TRUE(small.save(path(QStringLiteral("image2.jpg")), "jpg"));
    }
    QString path(const QString &name) const { return QDir(m_manuscript).filePath(name); }
    void put(const QString &name, const QByteArray &bytes) const { writeFile(path(name), bytes); }

    struct Run {
        int exitCode;
        QString out;
    };
    // Runs the tool on the manuscript with `extra` put after the fixed arguments. Each run writes
    // to the same book.pkg. Only standard output is returned, so the expected texts hold nothing
    // of what goes to standard error.
    Run make(const QStringList &extra) const
    {
        QProcess p;
        p.start(QStringLiteral(BOOKPACK),
                QStringList{QStringLiteral("make"), m_manuscript, QStringLiteral("--package"),
                            QStringLiteral("-o"), m_dir.filePath(QStringLiteral("book.pkg"))}
                    + extra);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    }

    QTemporaryDir m_dir;
    QString m_manuscript;
};

// The expected lines of the report, each with its own line break, so that a whole report is their
// sum. The notes come first, then the chapters' messages by number, then the pictures.
const QString kYeh =
    QStringLiteral("warning: chapter 1 (1.rtf), line 2: Arabic yeh (U+064A) for Persian yeh in «ميوه»\n");
const QString kTatweel = QStringLiteral("warning: chapter 2 (2.rtf), line 2: tatweel (U+0640) in «کتـاب»\n");
const QString kEmpty =
    QStringLiteral("warning: chapter 3 (3.rtf): empty: the chapter has no text; its contents "
                   "entry is its file name\n");
const QString kTitle =
    QStringLiteral("refused: chapter 4 (4.rtf): the title has \"ۀ\" (U+06C0), which code page "
                   "1256 cannot hold\n");
const QString kPicture =
    QStringLiteral("refused: image2.jpg: 100 x 100 pixels; the window needs 640 x 480\n");
const QString kDigits = QStringLiteral("note: chapter 2 (2.rtf): the title's digits are written as ASCII "
                                       "digits in the contents list, which code page 1256 holds\n");
// The --fix lines stand together at the head of the report, one for each chapter changed, with the
// number of changes at the end.
const QString kFixed = QStringLiteral("fixed: chapter 1 (1.rtf): Arabic yeh made Persian: 1\n"
                                      "fixed: chapter 2 (2.rtf): tatweel removed: 1\n");

TEST_F(PlantedFaults, ExactlyTheirFindingsAndARefusal)
{
    // Exit code 1 stands for a refusal. The warnings are still printed in full, and no package may
    // be left on disk.
    const Run run = make({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              kDigits + kYeh + kTatweel + kEmpty + kTitle + kPicture
                  + QStringLiteral("refused: nothing written\n"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("book.pkg"))));

    const Run fixing = make({QStringLiteral("--fix")});
    EXPECT_EQ(fixing.exitCode, 1);
    // With --fix the yeh and tatweel warnings give way to the fixed lines. The empty chapter, the
    // title and the picture need a person, so their messages stay and the run is still refused.
    EXPECT_EQ(fixing.out,
              kFixed + kDigits + kEmpty + kTitle + kPicture + QStringLiteral("refused: nothing written\n"));
}

TEST_F(PlantedFaults, WarningsBindAndFixGoesIntoThePackageOnly)
{
    // The two refusals mended, the warnings left.
    QFile::remove(path(QStringLiteral("image2.jpg")));
    // The same title written with heh, a half-space and Persian yeh, which are all characters that
    // code page 1256 can take.
    put(QStringLiteral("4.rtf"),
        persianChapter({QStringLiteral("خانه‌ی ما"), QStringLiteral("متن")}));
    const QByteArray before = publishtest::readFile(path(QStringLiteral("1.rtf")));

    const Run run = make({});
    // Exit code 3 means the package was made but with warnings. The three are the yeh, the tatweel
    // and the empty chapter; the note on the digits is not counted, and the empty chapter still
    // counts as one of the four.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out,
              kDigits + kYeh + kTatweel + kEmpty
                  + QStringLiteral("made %1: 4 chapters, 3 warnings\n")
                        .arg(m_dir.filePath(QStringLiteral("book.pkg"))));

    const Run fixing = make({QStringLiteral("--fix")});
    EXPECT_EQ(fixing.exitCode, 3);
    EXPECT_EQ(fixing.out,
              kFixed + kDigits + kEmpty
                  + QStringLiteral("made %1: 4 chapters, 1 warnings\n")
                        .arg(m_dir.filePath(QStringLiteral("book.pkg"))));
    // Both runs wrote to this path, so what is read here is the package of the --fix run.
    const content::Package package =
        content::Package::fromAnyFile(m_dir.filePath(QStringLiteral("book.pkg")));
    // Chapter n is the entry trial<n> of type rtf, stored as a zlib stream that has to be inflated
    // before it is loaded. A missing entry gives an empty text, which fails the checks below.
    const auto chapterText = [&](int n) {
        const content::Entry *e = package.find(QStringLiteral("trial%1").arg(n), QStringLiteral("rtf"));
        return e ? richtext::loadText(publishtest::inflate(e->bytes.toByteArray())) : QString();
    };
    EXPECT_TRUE(chapterText(1).contains(QStringLiteral("این میوه است")));
    EXPECT_TRUE(chapterText(2).contains(QStringLiteral("این کتاب است")));
    // `before` was read ahead of both runs, so this shows that --fix corrects the copy in the
    // package and never writes to the publisher's file.
    EXPECT_EQ(publishtest::readFile(path(QStringLiteral("1.rtf"))), before) << "the manuscript was changed";
    const content::Entry *contents = package.find(QStringLiteral("text1"), QStringLiteral("txt"));
    ASSERT_TRUE(contents);
    // No line break follows the last line, so splitting gives exactly one piece for each chapter,
    // the empty one included.
    EXPECT_EQ(contents->bytes.toByteArray().split('\n').size(), 4);
}

} // namespace
