// Manuscripts as publishers bring them: the chapters of a small text written
// out by LibreOffice (from a Flat ODT), AbiWord (from HTML) and pandoc (from
// Markdown), made into a program by bookpack make. The program's contents
// list holds the chapters' titles, its search finds the text's count of a
// word, and its pictures are the windows' sizes and not blank.

#include "content/booksearch.h"
#include "content/package.h"
#include "honest.h"
#include "publish_fixture.h"
#include "richtext/rtfload.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Carries one short text through a word processor and bookpack make, then looks into the finished
// program. A parameterised test runs once for each entry of kWriters, whose function writes a
// chapter's source file and has the outside program turn it into RTF. The checks afterwards are
// worked out from kSource itself, so the text, kWordCount and the expected contents must be
// changed together. Each run has its own temporary folder, which also serves as HOME for the
// outside programs.
struct SourceChapter {
    QString title;
    QStringList paragraphs;
};

// "lantern" five times in the body, never in a title or capitalised.
const std::vector<SourceChapter> kSource = {
    {QStringLiteral("The Keeper of the Light"),
     {QStringLiteral("Every night the keeper lit the lantern at the top of the tower."),
      QStringLiteral("A second lantern hung by the door, and the lantern swung in the wind.")}},
    {QStringLiteral("The Harbour"),
     {QStringLiteral("Ships came in by the light of one lantern."),
      QStringLiteral("Nobody in the harbour remembered a night without it.")}},
    {QStringLiteral("Morning"), {QStringLiteral("At dawn the lantern went out.")}},
};
// Three in the first chapter (one and then two in its paragraphs), one in the second and one in
// the third.
constexpr int kWordCount = 5;

// The title is a real heading of level 1, so that the RTF can mark it as one and bookpack can find
// the title. Titles and paragraphs are escaped, as a bare & or < would make the XML invalid.
QString fodt(const SourceChapter &c)
{
    QString body =
        QStringLiteral("<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">%1</text:h>\n")
            .arg(c.title.toHtmlEscaped());
    for (const QString &p : c.paragraphs)
        body += QStringLiteral("<text:p>%1</text:p>\n").arg(p.toHtmlEscaped());
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
               "<office:body><office:text>\n%1</office:text></office:body></office:document>\n")
        .arg(body);
}

QString html(const SourceChapter &c)
{
    QString body = QStringLiteral("<h1>%1</h1>\n").arg(c.title.toHtmlEscaped());
    for (const QString &p : c.paragraphs)
        body += QStringLiteral("<p>%1</p>\n").arg(p.toHtmlEscaped());
    // Both values go into one arg() call, which fills them in a single pass: a %2 inside the title
    // would stay text and not be replaced by the body.
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n%2</body></html>\n")
        .arg(c.title.toHtmlEscaped(), body);
}

// Blank lines separate the paragraphs; without them Markdown would join the lines into one. The
// text goes in unescaped, so kSource has to do without characters that Markdown reads as marks.
QString markdown(const SourceChapter &c)
{
    return QStringLiteral("# %1\n\n%2\n").arg(c.title, c.paragraphs.join(QStringLiteral("\n\n")));
}

// Runs an outside program with HOME set to a folder of the test, so the user's own settings
// neither change the result nor get changed. A program that does not start, takes over three
// minutes or exits with an error is recorded as a failure, and false tells the caller to stop.
bool run(const QString &program, const QStringList &args, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// `write` is a plain function pointer, so the lambdas below cannot capture anything and get all
// they need as arguments. Chapters count from 1, hence the k - 1 when they index kSource.
struct Writer {
    const char *name;
    const char *program;
    // Writes chapter k's source into `dir` and makes `rtf` from it.
    bool (*write)(const QString &dir, int k, const QString &rtf, const QString &home);
};

const Writer kWriters[] = {
    {"LibreOffice", "soffice",
     [](const QString &dir, int k, const QString &rtf, const QString &home) {
         const QString source = QDir(dir).filePath(QStringLiteral("chapter%1.fodt").arg(k));
         publishtest::writeFile(source, fodt(kSource[size_t(k - 1)]).toUtf8());
         const QString out = QFileInfo(rtf).path();
         // A profile folder of its own keeps this run apart from a LibreOffice the user may have
         // open.
         if (!run(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=file://") + home + QStringLiteral("/lo"),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                   QStringLiteral("--outdir"), out, source},
                  home))
             return false;
         // soffice takes only an output folder and names the file after its source, so
         // chapter1.rtf has to be renamed to the name asked for. If the conversion left no file,
         // the rename fails and with it the step.
         return QFile::rename(QDir(out).filePath(QStringLiteral("chapter%1.rtf").arg(k)), rtf);
     }},
    {"AbiWord", "abiword",
     [](const QString &dir, int k, const QString &rtf, const QString &home) {
         const QString source = QDir(dir).filePath(QStringLiteral("chapter%1.html").arg(k));
         publishtest::writeFile(source, html(kSource[size_t(k - 1)]).toUtf8());
         return run(QStringLiteral("abiword"),
                    {QStringLiteral("--to=rtf"), QStringLiteral("-o"), rtf, source}, home);
     }},
    {"pandoc", "pandoc",
     [](const QString &dir, int k, const QString &rtf, const QString &home) {
         const QString source = QDir(dir).filePath(QStringLiteral("chapter%1.md").arg(k));
         publishtest::writeFile(source, markdown(kSource[size_t(k - 1)]).toUtf8());
         // With -s pandoc writes a whole document; without it the output would be a fragment
         // lacking the RTF header.
         return run(QStringLiteral("pandoc"), {QStringLiteral("-s"), source, QStringLiteral("-o"), rtf},
                    home);
     }},
};

class WordProcessor : public ::testing::TestWithParam<Writer> { };

TEST_P(WordProcessor, ManuscriptBecomesAProgram)
{
    const Writer &w = GetParam();
    if (QStandardPaths::findExecutable(QLatin1String(w.program)).isEmpty())
        HAFEZ_SKIP_OR_FAIL_IN_CI(std::string("no ") + w.program);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home")),
                  sources = dir.filePath(QStringLiteral("sources")),
                  manuscript = dir.filePath(QStringLiteral("manuscript"));
    for (const QString &d : {home, sources, manuscript})
        QDir().mkpath(d);
    // The file names have a space and a number in them, and the numbers set the order of the
    // chapters.
    for (int k = 1; k <= int(kSource.size()); ++k)
        ASSERT_TRUE(
            w.write(sources, k, QDir(manuscript).filePath(QStringLiteral("part %1.rtf").arg(k)), home));
    publishtest::writeFile(
        QDir(manuscript).filePath(QStringLiteral("book.ini")),
        "[book]\ntitle=The Lighthouse\nauthor=A. Keeper\nlanguage=en\nid=org.example.lighthouse\n"
        "motto=One light / for every ship\n");

    const QString program = dir.filePath(QStringLiteral("lighthouse"));
    QProcess make;
    // Given a reader and no --package, the tool makes a program, which the package is then read
    // back from.
    make.start(QStringLiteral(BOOKPACK),
               {QStringLiteral("make"), manuscript, QStringLiteral("-o"), program, QStringLiteral("--reader"),
                QStringLiteral(READER)});
    ASSERT_TRUE(make.waitForFinished(60000));
    // Zero and not 3: the word processor's RTF must not bring even a warning.
    EXPECT_EQ(make.exitCode(), 0) << make.readAllStandardOutput().toStdString();

    const content::Package package = content::Package::fromAnyFile(program);
    const content::Entry *contents = package.find(QStringLiteral("text1"), QStringLiteral("txt"));
    ASSERT_TRUE(contents);
    QByteArray expected;
    // The line break goes before each line but the first, giving "1.", a tab, "The Keeper of the
    // Light", a space, CRLF, "2." and so on.
    for (size_t k = 0; k < kSource.size(); ++k)
        expected += (k ? "\r\n" : "") + QByteArray::number(k + 1) + ".\t" + kSource[k].title.toLatin1() + ' ';
    EXPECT_EQ(contents->bytes.toByteArray(), expected);

    // The search the program runs, over the chapters staged from the program.
    content::installBookPackage(package);
    // The loader returns a reference, so the text lives out here, declared before `chapters`, and
    // is overwritten with each chapter loaded.
    QString text;
    content::StagedChapters chapters([&text](QByteArray &staged) -> const QString & {
        text = richtext::loadText(staged);
        return text;
    });
    content::ChapterTitleTable titles;
    content::SearchResultTable results;
    // `hits` counts occurrences and not chapters: five, though there are only three chapters.
    const content::BookSearchOutcome found = content::searchBook(
        chapters, QStringLiteral("lantern"), int(kSource.size()), titles, results, [](auto &, auto &) {});
    EXPECT_EQ(found.hits, kWordCount);

    // Indexed by picture number less one. The empty fifth entry only keeps the places right, as
    // image5 is not looked for below.
    const QSize sizes[] = {{550, 315}, {640, 480}, {640, 250}, {800, 600}, {}, {560, 400}};
    for (int k : {1, 2, 3, 4, 6})
        for (int scale : {1, 2}) {
            const QString name = QStringLiteral("image%1%2").arg(k).arg(scale == 2 ? "@2x" : "");
            const content::Entry *e = package.find(name, QStringLiteral("jpg"));
            ASSERT_TRUE(e) << name.toStdString();
            const QImage image = QImage::fromData(e->bytes.toByteArray(), "JPG");
            EXPECT_EQ(image.size(), sizes[k - 1] * scale) << name.toStdString();
            QSet<QRgb> colours;
            // Every seventh pixel each way is enough: even the smallest picture, 640 x 250, gives
            // 92 x 36 = 3312 samples, while a plain or barely painted one would stay under 200
            // colours.
            for (int y = 0; y < image.height(); y += 7)
                for (int x = 0; x < image.width(); x += 7)
                    colours.insert(image.pixel(x, y));
            EXPECT_GT(colours.size(), 200) << name.toStdString() << " is nearly blank";
        }
}

// Names each run after its writer. GoogleTest allows only letters, digits and underscores in such
// a name, so `name` must keep to those.
INSTANTIATE_TEST_SUITE_P(Writers, WordProcessor, ::testing::ValuesIn(kWriters),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
