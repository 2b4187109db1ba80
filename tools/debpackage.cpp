/*
 * Builds a .deb by laying out the installed file tree in a scratch folder and letting dpkg-deb
 * pack it. The id, version and maintainer are checked first, so a bad one throws before anything
 * is written. The tree's files all go through put(), which makes their folders and sets their
 * modes, while small helpers prepare the XML, gzip and PNG bytes. The control file is written
 * last: it needs the program on disk to find its libraries and the rest of the tree to add up the
 * size. Failures, those of the outside tools included, are thrown as content::Failure.
 */
#include "debpackage.h"

#include "content/failure.h"
#include "manuscript.h"
#include "skins.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageWriter>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <zlib.h>

namespace bookpack {

using content::Failure;

// Lower-cases the id and turns underscores into hyphens, so "org.example.My_Book" gives
// "org.example.my-book". The pattern wants at least two characters, the first a letter or digit;
// anything else gives a null string, which writeDebianPackage turns into a Failure.
QString debianName(const QString &id)
{
    QString name = id.toLower();
    name.replace(u'_', u'-');
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9][a-z0-9+.-]+$"));
    return valid.match(name).hasMatch() ? name : QString();
}

QByteArray runTool(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setProgram(program);
    // The arguments go to the program as a list, without a shell, so spaces or quotes in a path
    // need no escaping.
    p.setArguments(args);
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start();
    // waitForFinished also returns false when the program could not be started, so no separate
    // wait for the start is needed. The exit code means something only after a normal exit, hence
    // the order of the tests.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Failure(QStringLiteral("%1 failed: %2%3")
                          .arg(program, p.errorString(), QString::fromLocal8Bit(p.readAllStandardError())));
    return p.readAllStandardOutput();
}

namespace {

// The sizes of the hicolor icon theme's application folders.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Writes one file of a tree, making its parent folders on the way, so callers may add files in any
// order.
void put(const QString &path, const QByteArray &bytes, bool executable = false)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        throw Failure(QStringLiteral("cannot make the folder of %1").arg(path));
    QFile f(path);
    // A short write counts as a failure too, not just a file that cannot be opened.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw Failure(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    // The mode is set outright, 0644 or 0755 for a program, because dpkg-deb packs the modes it
    // finds and the umask of whoever runs this would otherwise show in the package.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                     | QFileDevice::ReadOther
                     | (executable ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                   : QFileDevice::Permissions()));
}

// gzip -9n: no name, no time stamp, as Debian's documentation is compressed.
QByteArray gzip(const QByteArray &data)
{
    // Zeroed, so that the null allocator fields make zlib use its own memory functions.
    z_stream z{};
    // 15 is the largest window (32 KiB); adding 16 asks for a gzip header and trailer in place of
    // zlib's own.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Failure(QStringLiteral("cannot start zlib"));
    // deflateBound gives the worst case for this stream, so the single deflate call below has room
    // to finish and no loop is needed.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // Cut to the bytes really written. The stream is then released before rc is looked at, so that
    // the throw does not leak it.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw Failure(QStringLiteral("cannot compress"));
    // The OS byte: Unix, as gzip writes it.
    out[9] = 3;
    return out;
}

// The format is named because a buffer, unlike a file, has no suffix to tell it from. The writer's
// output lands in `bytes` through the buffer.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw Failure(QStringLiteral("cannot encode an icon: %1").arg(writer.errorString()));
    return bytes;
}

// Escapes the angle brackets, the ampersand and the double quote, so the result fits both element
// text and the double-quoted attributes written below.
QString xml(const QString &s)
{
    return s.toHtmlEscaped();
}

// Debian's name for the processor Qt was built for, which is not asked of the running machine.
// Only x86_64 changes its name, to amd64; a processor not listed here keeps Qt's name.
QString architecture()
{
    const QString cpu = QSysInfo::buildCpuArchitecture();
    if (cpu == u"x86_64")
        return QStringLiteral("amd64");
    if (cpu == u"i386")
        return QStringLiteral("i386");
    if (cpu == u"arm64")
        return QStringLiteral("arm64");
    return cpu;
}

// The shared libraries the program needs, as Debian packages with versions.
QString libraryDepends(const QString &binary)
{
    // dpkg-shlibdeps looks for debian/control under its working folder, so it gets a folder of its
    // own, removed on return. `binary` must therefore be an absolute path.
    QTemporaryDir work;
    if (!work.isValid())
        throw Failure(QStringLiteral("cannot make a scratch folder"));
    // dpkg-shlibdeps reads the source package's control file for nothing
    // but its presence.
    put(work.filePath(QStringLiteral("debian/control")),
        "Source: book\n\nPackage: book\nArchitecture: any\n");
    // -O prints the result to standard output instead of writing it to a substvars file.
    const QString out = QString::fromUtf8(
        runTool(QStringLiteral("dpkg-shlibdeps"), {QStringLiteral("-O"), binary}, work.path()));
    // The dot stops at the line's end, so "shlibs:Depends=libc6 (>= 2.34)" yields "libc6 (>=
    // 2.34)". Without such a line the result is empty and the control file gets no Depends field.
    static const QRegularExpression depends(QStringLiteral("shlibs:Depends=(.*)"));
    const auto m = depends.match(out);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// A control file's extended description: lines of at most 79 columns, each
// with its leading space.
QString wrapped(const QString &text)
{
    QString out, line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // 78 leaves room for the leading space. A line of 70 takes a word of 7 (70 + 1 + 7 = 78),
        // while a word of 8 starts a new line. A word longer than 78 is not cut but gets a line to
        // itself.
        if (!line.isEmpty() && line.size() + 1 + word.size() > 78) {
            out += u' ' + line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The last line is still pending when the words run out. Empty text gives an empty string, not
    // a blank line.
    return line.isEmpty() ? out : out + u' ' + line + u'\n';
}

// Finds the licence by the start of its name, whatever the case: "GPL-3.0-or-later" begins with
// "GPL-3" and gives /usr/share/common-licenses/GPL-3. The file must exist on the machine that
// builds the package; otherwise, and for an empty licence, the result is empty.
QString commonLicense(const QString &license)
{
    // The book's licence: Debian ships the text of the common ones.
    for (const char *name : {"CC0-1.0", "Apache-2.0", "GPL-2", "GPL-3", "LGPL-2.1", "LGPL-3", "MPL-2.0"})
        if (license.startsWith(QLatin1String(name), Qt::CaseInsensitive)
            && QFile::exists(QStringLiteral("/usr/share/common-licenses/") + QLatin1String(name)))
            return QStringLiteral("/usr/share/common-licenses/") + QLatin1String(name);
    return {};
}

} // namespace

QString writeDebianPackage(const MadeBook &book, const QByteArray &program, const QString &folder)
{
    const content::BookInfo &info = book.info;
    const QString name = debianName(info.id);
    if (name.isEmpty())
        throw Failure(QStringLiteral("a Debian package needs the book's id in book.ini"));
    const QString version = info.version.isEmpty() ? QStringLiteral("1.0") : info.version;
    // Neither a hyphen nor a colon is allowed, so a version carries no Debian revision or epoch:
    // "1.2" passes, "1.2-3" and "v1.2" do not.
    static const QRegularExpression debVersion(QStringLiteral("^[0-9][A-Za-z0-9.+~]*$"));
    if (!debVersion.match(version).hasMatch())
        throw Failure(QStringLiteral("version %1 is not a Debian version (digits first)").arg(version));
    // A name, a space and an address in angle brackets, with a dot somewhere after the @. An empty
    // maintainer fails here as well.
    static const QRegularExpression maintainer(
        QStringLiteral("^[^<>]+ <[^<>@\\s]+@[^<>@\\s]+\\.[^<>@\\s]+>$"));
    if (!maintainer.match(info.maintainer).hasMatch())
        throw Failure(QStringLiteral("a Debian package needs maintainer=Name <address> in book.ini"));
    const QString arch = architecture();
    const QString english = info.titleEnglish.isEmpty() ? info.title : info.titleEnglish;

    // Holds the whole tree and is deleted when the function ends, by return or by throw. The
    // finished package is written to `folder`, outside it.
    QTemporaryDir work;
    if (!work.isValid())
        throw Failure(QStringLiteral("cannot make a scratch folder"));
    const QDir root(work.filePath(QStringLiteral("root")));
    const auto at = [&](const QString &path) { return root.filePath(path); };

    // Kept in a variable because libraryDepends inspects this same file further down.
    const QString binary = at(QStringLiteral("usr/bin/") + name);
    put(binary, program, true);

    // Desktop entry: Name in English, the title in the book's own language.
    QString desktop =
        QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.4\nName=%1\n").arg(english);
    // A Persian book gets "Name[fa]=" with its own title; an English one needs no second name.
    if (!info.language.isEmpty() && info.language != u"en")
        desktop += QStringLiteral("Name[%1]=%2\n").arg(info.language, info.title);
    // The four values go in with one arg call, so a "%2" inside a title is not taken for a
    // placeholder. Exec is the package name, as the program in usr/bin is called, while Icon is
    // the book's id, as the icon files below are named.
    desktop += QStringLiteral("GenericName=Book\nComment=%1 by %2\nExec=%3\nIcon=%4\nTerminal=false\n"
                              "StartupWMClass=%3\nCategories=Education;Literature;\n")
                   .arg(english, info.author, name, info.id);
    put(at(QStringLiteral("usr/share/applications/%1.desktop").arg(info.id)), desktop.toUtf8());

    for (int size : kIconSizes)
        put(at(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(info.id)),
            png(skins::emblem(size)));

    // AppStream metainfo from the metadata.
    QString meta = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<component type=\"desktop-application\">\n"
                                  "  <id>%1</id>\n  <metadata_license>CC0-1.0</metadata_license>\n")
                       .arg(xml(info.id));
    // With a licence "X" this reads "GPL-3.0-or-later AND LicenseRef-X AND OFL-1.1"; without one
    // the middle part drops out.
    meta +=
        QStringLiteral("  <project_license>GPL-3.0-or-later%1 AND OFL-1.1</project_license>\n")
            .arg(info.license.isEmpty() ? QString() : QStringLiteral(" AND LicenseRef-") + xml(info.license));
    meta += QStringLiteral("  <name>%1</name>\n").arg(xml(english));
    if (!info.language.isEmpty() && info.language != u"en")
        meta +=
            QStringLiteral("  <name xml:lang=\"%1\">%2</name>\n").arg(xml(info.language), xml(info.title));
    meta +=
        QStringLiteral("  <summary>A book by %1 to read on the desktop</summary>\n").arg(xml(info.author));
    meta += QStringLiteral("  <developer_name>%1</developer_name>\n").arg(xml(info.author));
    meta +=
        QStringLiteral("  <description>\n    <p>%1 by %2: %3 chapters with their contents list, find in a "
                       "chapter, a search of the whole book, copy and printing.</p>\n  </description>\n")
            .arg(xml(english), xml(info.author))
            .arg(book.chapters.size());
    // Must match the file name of the desktop entry written above, which is how a software centre
    // ties the two together.
    meta += QStringLiteral("  <launchable type=\"desktop-id\">%1.desktop</launchable>\n").arg(xml(info.id));
    // Only the first site that has an address becomes the home page.
    for (const content::BookSite &site : info.sites)
        if (!site.url.isEmpty()) {
            meta += QStringLiteral("  <url type=\"homepage\">%1</url>\n").arg(xml(site.url));
            break;
        }
    meta += QStringLiteral("  <provides>\n    <binary>%1</binary>\n  </provides>\n"
                           "  <categories>\n    <category>Education</category>\n  </categories>\n"
                           "  <content_rating type=\"oars-1.1\"/>\n")
                .arg(xml(name));
    if (!info.language.isEmpty())
        meta +=
            QStringLiteral("  <languages>\n    <lang>%1</lang>\n  </languages>\n").arg(xml(info.language));
    // The release carries today's date, so packages of the same book built on different days
    // differ.
    meta += QStringLiteral(
                "  <releases>\n    <release version=\"%1\" date=\"%2\"/>\n  </releases>\n</component>\n")
                .arg(xml(version), QDate::currentDate().toString(Qt::ISODate));
    put(at(QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(info.id)), meta.toUtf8());

    // Manual page, copyright, changelog.
    const QString man =
        QStringLiteral(".TH %1 1 \"%2\" \"%3\" \"Books\"\n.SH NAME\n%1 \\- %4\n.SH SYNOPSIS\n.B %1\n"
                       ".SH DESCRIPTION\n.B %1\nshows the book \"%4\" by %5 in windows of its own: "
                       "its contents list, each chapter, find, a search of the whole book, copy "
                       "and printing. It takes no options.\n")
            .arg(name, QDate::currentDate().toString(Qt::ISODate), version, english, info.author);
    put(at(QStringLiteral("usr/share/man/man1/%1.1.gz").arg(name)), gzip(man.toUtf8()));
    const QString docs = QStringLiteral("usr/share/doc/") + name;
    QString copyright = QStringLiteral("%1\n\nThe book \"%2\" by %3").arg(name, english, info.author);
    // With a licence the sentence is left open here and closed below. "GPL-3.0" gives "under the
    // licence GPL-3.0 (its text is in /usr/share/common-licenses/GPL-3)."; a licence without a
    // common text just gets the full stop.
    copyright += info.license.isEmpty() ? QStringLiteral(".\n")
                                        : QStringLiteral(", under the licence %1").arg(info.license);
    if (const QString text = commonLicense(info.license); !text.isEmpty())
        copyright += QStringLiteral(" (its text is in %1).\n").arg(text);
    else if (!info.license.isEmpty())
        copyright += QStringLiteral(".\n");
    copyright += QStringLiteral(
        "\nThe reader program the book is bound to: Copyright 2026 The Divan of Hafez reader\n"
        "maintainers. It is free software under the GNU General Public\n"
        "License, version 3 or later; its text is in /usr/share/common-licenses/GPL-3.\n"
        "\nThe Amiri typeface, embedded in the program: Copyright 2010-2022 The Amiri Project\n"
        "Authors (Khaled Hosny). It is under the SIL Open Font License, version 1.1.\n");
    put(at(docs + QStringLiteral("/copyright")), copyright.toUtf8());
    // Debian wants English day and month names whatever the user's locale, hence the C locale. The
    // time is taken in UTC because the offset is written as a fixed +0000.
    const QString changelog =
        QStringLiteral(
            "%1 (%2) unstable; urgency=medium\n\n  * The book made into its own program by bookpack.\n\n"
            " -- %3  %4\n")
            .arg(name, version, info.maintainer,
                 QLocale::c().toString(QDateTime::currentDateTimeUtc(),
                                       QStringLiteral("ddd, dd MMM yyyy hh:mm:ss +0000")));
    put(at(docs + QStringLiteral("/changelog.gz")), gzip(changelog.toUtf8()));

    // The control file, with the libraries the program needs.
    const QString depends = libraryDepends(binary);
    // Added up before DEBIAN/control exists, so only files that will be installed count.
    qint64 bytes = 0;
    for (QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        bytes += QFileInfo(it.next()).size();
    // Installed-Size is in KiB, rounded up: 1025 bytes give (1025 + 1023) / 1024 = 2.
    QString control = QStringLiteral("Package: %1\nVersion: %2\nArchitecture: %3\nMaintainer: %4\n"
                                     "Installed-Size: %5\n")
                          .arg(name, version, arch, info.maintainer)
                          .arg((bytes + 1023) / 1024);
    if (!depends.isEmpty())
        control += QStringLiteral("Depends: %1\n").arg(depends);
    control += QStringLiteral("Section: text\nPriority: optional\nDescription: book \"%1\" by %2\n")
                   .arg(english, info.author);
    // Has to follow the Description line directly, since lines with a leading space continue the
    // field before them.
    control += wrapped(QStringLiteral("The book \"%1\" by %2 as a desktop program of its own, with its "
                                      "contents list, find in a chapter, a search of the whole book, copy "
                                      "and printing.")
                           .arg(english, info.author));
    put(at(QStringLiteral("DEBIAN/control")), control.toUtf8());

    if (!QDir().mkpath(folder))
        throw Failure(QStringLiteral("cannot make %1").arg(folder));
    const QString deb = QDir(folder).filePath(QStringLiteral("%1_%2_%3.deb").arg(name, version, arch));
    // --root-owner-group records the files as owned by root, so the build needs neither root nor
    // fakeroot.
    runTool(QStringLiteral("dpkg-deb"),
            {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), root.path(), deb});
    return deb;
}

} // namespace bookpack
