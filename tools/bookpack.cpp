// bookpack: makes, inspects and binds book packages.
//
//   bookpack make MANUSCRIPT -o PROGRAM [--fix] [--reader READER] [--deb DIR]
//   bookpack make MANUSCRIPT --package -o PACKAGE [--fix]
//   bookpack make MANUSCRIPT --folder -o BOOKDIR [--fix]
//   bookpack build BOOKDIR -o PACKAGE
//   bookpack list FILE
//   bookpack extract FILE TYPE NAME
//   bookpack bind READER PACKAGE -o PROGRAM

#include "content/bookinfo.h"
#include "content/failure.h"
#include "content/package.h"
#include "debpackage.h"
#include "manuscript.h"
#include "readerprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

using content::Failure;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

// The whole file or, on any failure, nothing: a half-written program must
// never stand where the publisher expects one.
void writeAll(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms = {})
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || (perms && !f.setPermissions(perms))
        || !f.commit())
        throw Failure(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}

std::vector<content::NewEntry> collectBook(const QString &bookDir)
{
    const QDir dir(bookDir);
    if (!dir.exists())
        throw Failure(QStringLiteral("no such book folder: %1").arg(bookDir));
    std::vector<content::NewEntry> entries;

    // Chapters in numeric order; names without leading zeros, as readers ask for them.
    static const QRegularExpression chapterName(QStringLiteral("^([1-9][0-9]*)\\.rtf$"));
    std::map<int, QString> chapters;
    const QDir chapterDir(dir.filePath(QStringLiteral("chapters")));
    for (const QString &f : chapterDir.entryList(QDir::Files)) {
        const auto m = chapterName.match(f);
        bool isNumber = false;
        const int n = m.hasMatch() ? m.captured(1).toInt(&isNumber) : 0;
        if (!isNumber)
            throw Failure(QStringLiteral("unexpected chapter file name: chapters/%1").arg(f));
        chapters[n] = chapterDir.filePath(f);
    }
    for (const auto &[n, path] : chapters)
        entries.push_back(content::chapterEntry(n, readAll(path)));

    if (!dir.exists(QStringLiteral("contents.txt")))
        throw Failure(QStringLiteral("%1 has no contents.txt").arg(bookDir));
    entries.push_back({QStringLiteral("TXT"), QStringLiteral("TEXT1"), 1025,
                       readAll(dir.filePath(QStringLiteral("contents.txt")))});

    // "imageK@2x.jpg" is picture K with twice the pixels each way, for screens
    // of device pixel ratio above 1; it is stored as resource "imageK@2x".
    static const QRegularExpression pictureName(QStringLiteral("^(image[1-9][0-9]*(?:@2x)?)\\.jpg$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pageName(QStringLiteral("^([A-Za-z0-9_]+)\\.htm$"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) {
        if (const auto m = pictureName.match(f); m.hasMatch())
            entries.push_back({QStringLiteral("JPG"), m.captured(1), 1025, readAll(dir.filePath(f))});
        else if (const auto p = pageName.match(f); p.hasMatch())
            entries.push_back({QStringLiteral("HTM"), p.captured(1), 1025, readAll(dir.filePath(f))});
    }
    // The book's metadata, checked as the program will read it and stored in
    // its normal form.
    if (dir.exists(QStringLiteral("book.ini"))) {
        const content::BookInfo info =
            content::parseBookInfo(readAll(dir.filePath(QStringLiteral("book.ini"))));
        entries.push_back({QString::fromLatin1(content::kBookInfoType),
                           QString::fromLatin1(content::kBookInfoName), 1025,
                           content::serializeBookInfo(info)});
    }
    return entries;
}

int build(const QString &bookDir, const QString &out)
{
    const QByteArray package = content::serialize(collectBook(bookDir));
    content::Package::fromBytes(package, content::packageFile(out)); // what we write must read back
    writeAll(out, package);
    return 0;
}

int list(const QString &file)
{
    const content::Package p = content::Package::fromAnyFile(file);
    // What the book says of itself first, as comment lines.
    if (const content::BookInfo info = content::bookInfo(p); info.declared) {
        const std::pair<const char *, QString> lines[] = {{"title", info.title},
                                                          {"author", info.author},
                                                          {"language", info.language},
                                                          {"id", info.id},
                                                          {"version", info.version}};
        for (const auto &[key, value] : lines)
            if (!value.isEmpty())
                std::printf("# %s: %s\n", key, value.toUtf8().constData());
    }
    for (const content::Entry &e : p.entries())
        std::printf("%s\t%s\t%u\t%lld\n", e.type.constData(), e.name.constData(), unsigned(e.language),
                    static_cast<long long>(e.bytes.size()));
    return 0;
}

int extract(const QString &file, const QString &type, const QString &name)
{
    const content::Package p = content::Package::fromAnyFile(file);
    const content::Entry *e = p.find(name, type);
    if (!e)
        throw content::ResourceNotFound(name);
    return std::fwrite(e->bytes.data(), 1, size_t(e->bytes.size()), stdout) == size_t(e->bytes.size()) ? 0
                                                                                                       : 1;
}

QByteArray boundProgram(const QString &reader, const QByteArray &package)
{
    // The result is marked executable, so the reader must be one: a program
    // built on this project's shell, bare or with a book bound to it already.
    const QByteArray program = readAll(reader);
    const QByteArrayView bare = content::stripPackage(program, content::bookInside(reader));
    if (const QString why = bookpack::whyNotAReader(bare); !why.isEmpty())
        throw Failure(QStringLiteral("cannot bind a book to %1: %2").arg(reader, why));
    return content::bindProgram(program, package);
}

QFileDevice::Permissions programPermissions(const QString &reader)
{
    return QFileInfo(reader).permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner
        | QFileDevice::WriteOwner;
}

int bind(const QString &reader, const QString &packagePath, const QString &out)
{
    const QByteArray package = readAll(packagePath);
    content::Package::fromBytes(package, content::packageFile(packagePath)); // refuse a damaged one
    writeAll(out, boundProgram(reader, package), programPermissions(reader));
    return 0;
}

// The reader a made book is bound to: the one named, else the bare reader
// beside this tool, else the program beside it (whose book is replaced).
QString defaultReader()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const char *name : {"hafez-reader", "hafez"})
        if (QFileInfo(here.filePath(QLatin1String(name))).isExecutable())
            return here.filePath(QLatin1String(name));
    throw Failure(QStringLiteral("no reader program beside bookpack: name one with --reader"));
}

struct MakeArgs {
    QString manuscript, out, reader, deb;
    enum { Program, Package, Folder } to = Program;
    bookpack::MakeOptions options;
};

int make(const MakeArgs &args)
{
    bookpack::Report report;
    const bookpack::MadeBook book = bookpack::makeBook(args.manuscript, args.options, report);
    const QString findings = report.text();
    std::fputs(findings.toUtf8().constData(), stdout);
    if (report.refused()) {
        std::printf("refused: nothing written\n");
        return report.exitCode();
    }
    const QByteArray package = content::serialize(bookpack::packageEntries(book));
    content::Package::fromBytes(package, content::packageFile(args.out)); // what we write must read back
    switch (args.to) {
    case MakeArgs::Folder:
        bookpack::writeBookFolder(book, args.out);
        break;
    case MakeArgs::Package:
        writeAll(args.out, package);
        break;
    case MakeArgs::Program: {
        const QString reader = args.reader.isEmpty() ? defaultReader() : args.reader;
        const QByteArray program = boundProgram(reader, package);
        writeAll(args.out, program, programPermissions(reader));
        if (!args.deb.isEmpty()) {
            // The package's program without symbols, as Debian installs
            // programs: the reader stripped, then the book bound to it.
            QTemporaryDir work;
            const QString stripped = work.filePath(QStringLiteral("reader"));
            if (!work.isValid())
                throw Failure(QStringLiteral("cannot strip %1: %2").arg(reader, work.errorString()));
            bookpack::runTool(QStringLiteral("strip"),
                              {QStringLiteral("--strip-unneeded"), QStringLiteral("-o"), stripped, reader});
            const QString deb = bookpack::writeDebianPackage(book, boundProgram(stripped, package), args.deb);
            std::printf("made %s\n", qPrintable(deb));
        }
        break;
    }
    }
    std::printf("made %s: %d chapters, %d warnings\n", qPrintable(args.out), int(book.chapters.size()),
                int(report.findings.size()));
    return report.exitCode();
}

// Reads the options of make; false for a command line it does not take.
bool makeArgs(const QStringList &a, MakeArgs &m)
{
    if (a.size() < 2)
        return false;
    m.manuscript = a[1];
    for (qsizetype i = 2; i < a.size(); ++i) {
        const QString &o = a[i];
        const bool hasValue = i + 1 < a.size();
        if (o == u"-o" && hasValue)
            m.out = a[++i];
        else if (o == u"--reader" && hasValue)
            m.reader = a[++i];
        else if (o == u"--deb" && hasValue)
            m.deb = a[++i];
        else if (o == u"--package")
            m.to = MakeArgs::Package;
        else if (o == u"--folder")
            m.to = MakeArgs::Folder;
        else if (o == u"--fix")
            m.options.fix = true;
        else
            return false;
    }
    return !m.out.isEmpty() && (m.deb.isEmpty() || m.to == MakeArgs::Program)
        && (m.reader.isEmpty() || m.to == MakeArgs::Program);
}

int usage()
{
    std::fputs("usage:\n"
               "  bookpack make MANUSCRIPT -o PROGRAM [--fix] [--reader READER] [--deb DIR]\n"
               "  bookpack make MANUSCRIPT --package -o PACKAGE [--fix]\n"
               "  bookpack make MANUSCRIPT --folder -o BOOKDIR [--fix]\n"
               "  bookpack build BOOKDIR -o PACKAGE\n"
               "  bookpack list FILE\n"
               "  bookpack extract FILE TYPE NAME\n"
               "  bookpack bind READER PACKAGE -o PROGRAM\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList a;
    for (int i = 1; i < argc; ++i)
        a << QString::fromLocal8Bit(argv[i]);
    try {
        if (!a.isEmpty() && a[0] == u"make") {
            MakeArgs m;
            if (!makeArgs(a, m))
                return usage();
            // The pictures are painted off screen, the same on any machine.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication app(argc, argv);
            return make(m);
        }
        if (a.size() == 4 && a[0] == u"build" && a[2] == u"-o")
            return build(a[1], a[3]);
        if (a.size() == 2 && a[0] == u"list")
            return list(a[1]);
        if (a.size() == 4 && a[0] == u"extract")
            return extract(a[1], a[2], a[3]);
        if (a.size() == 5 && a[0] == u"bind" && a[3] == u"-o")
            return bind(a[1], a[2], a[4]);
        return usage();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bookpack: %s\n", e.what());
        return 1;
    }
}
