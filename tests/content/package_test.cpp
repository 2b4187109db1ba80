/*
 * Holds the book package to its rules from the writer's side and the reader's. Most tests build
 * bytes with serialize, hand them to Package::fromBytes and look at what entries, find and open
 * give back; others damage the bytes first and expect DamagedPackage. The later tests carry a
 * package inside a program, through bindProgram, stripPackage and the readers that take a file
 * path. The last one sends a good package and the kept regression files through
 * checks::checkPackage.
 */
#include "content/failure.h"
#include "content/package.h"
#include "package_check.h"

#include <QDirIterator>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace content;

namespace {

// Covers the kinds of entry the tests need: a compressed chapter, a text, a picture with bytes
// above 0x7f, and an entry of no bytes. The last three go in with lower-case types and names, so
// upper case coming back is the work of serialize.
Package sample()
{
    return Package::fromBytes(serialize({
        chapterEntry(7, "{\\rtf1 seven}"),
        {QStringLiteral("txt"), QStringLiteral("text1"), 1025, QByteArray("1.\tone\r\n2.\ttwo")},
        {QStringLiteral("jpg"), QStringLiteral("image1"), 1025, QByteArray("\xff\xd8\xff\xe0", 4)},
        {QStringLiteral("txt"), QStringLiteral("empty"), 1025, QByteArray()},
    }));
}

} // namespace

TEST(Package, RoundTripKeepsBytesAndStoresUpperCase)
{
    const Package p = sample();
    ASSERT_EQ(p.entries().size(), 4u);
    EXPECT_EQ(p.entries()[0].type, "RTF");
    EXPECT_EQ(p.entries()[0].name, "TRIAL7");
    EXPECT_EQ(p.entries()[0].language, 1025);
    // chapterEntry compresses its text, and 78 da is the zlib header of the highest compression
    // level. The plain entries keep their bytes as given.
    EXPECT_EQ(p.entries()[0].bytes.first(2), QByteArray("\x78\xda"));
    EXPECT_EQ(p.entries()[1].type, "TXT");
    EXPECT_EQ(p.entries()[1].name, "TEXT1");
    // find takes the name before the type, the reverse of the order in NewEntry.
    EXPECT_EQ(p.find(u"text1", u"txt")->bytes, QByteArray("1.\tone\r\n2.\ttwo"));
    EXPECT_EQ(p.find(u"empty", u"txt")->bytes.size(), 0);
}

TEST(Package, NameThatGrowsWhenUpperCasedKeepsTheOffsets)
{
    const Package p =
        Package::fromBytes(serialize({{QStringLiteral("txt"), QStringLiteral("stra\u00dfe"), 1025, "street"},
                                      {QStringLiteral("txt"), QStringLiteral("next"), 1025, "after"}}));
    ASSERT_EQ(p.entries().size(), 2u);
    EXPECT_EQ(p.entries()[0].name, "STRASSE");
    EXPECT_EQ(p.entries()[0].bytes, QByteArray("street"));
    EXPECT_EQ(p.entries()[1].bytes, QByteArray("after"));
}

TEST(Package, LookupIgnoresCase)
{
    const Package p = sample();
    // The first pair is spelled out to give the braced list its element type; the other two
    // convert to it.
    for (auto [name, type] : {std::pair{u"trial7", u"rtf"}, {u"TRIAL7", u"RTF"}, {u"Trial7", u"rTf"}})
        EXPECT_NE(p.find(name, type), nullptr) << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(p.find(u"trial7", u"txt"), nullptr);
    // Names match over their whole length: neither a prefix of TRIAL7 nor a longer name that
    // starts with it is found.
    EXPECT_EQ(p.find(u"trial", u"rtf"), nullptr);
    EXPECT_EQ(p.find(u"trial77", u"rtf"), nullptr);
}

TEST(Package, OpenGivesReadOnlyStreamOfTheResource)
{
    const Package p = sample();
    auto s = p.open(u"image1", u"jpg");
    EXPECT_FALSE(s->isWritable());
    EXPECT_EQ(s->pos(), 0);
    EXPECT_EQ(s->size(), 4);
    EXPECT_EQ(s->readAll(), QByteArray("\xff\xd8\xff\xe0", 4));
}

TEST(Package, StreamOutlivesItsPackage)
{
    // The book is replaced while a stream over it is still open.
    std::unique_ptr<QIODevice> s;
    // Watches the package bytes without keeping them alive, so expired tells when the last owner
    // is gone.
    std::weak_ptr<const QByteArray> storage;
    {
        auto bytes = std::make_shared<const QByteArray>(serialize({{"jpg", "image1", 1025, "picture"}}));
        storage = bytes;
        // The Package is a temporary that dies with this statement, and bytes dies with the block.
        // From then on the stream alone keeps the storage, until reset lets it go.
        s = Package::parse(bytes).open(u"image1", u"jpg");
    }
    EXPECT_FALSE(storage.expired());
    EXPECT_EQ(s->readAll(), "picture");
    s.reset();
    EXPECT_TRUE(storage.expired());
}

TEST(Package, MissingResourceNamesIt)
{
    const Package p = sample();
    try {
        p.open(u"trial8", u"rtf");
        FAIL();
    } catch (const ResourceNotFound &e) {
        // The message repeats the name as it was asked for, not in the stored upper case.
        EXPECT_EQ(e.message(), QStringLiteral("Resource trial8 not found"));
    }
}

TEST(Package, DamagedPackagesAreRejectedCleanly)
{
    const QByteArray good = serialize(
        {chapterEntry(1, "{\\rtf1 x}"), {QStringLiteral("txt"), QStringLiteral("text1"), 1025, "abc"}});
    // Overwrites bytes in a fresh copy of good, so the length stays and the damage is confined to
    // one field. The magic is at 0, the entry count at 8 and the first table entry at 12, with its
    // name length at +2, data offset at +8 and size at +16. After 24 bytes come the three letters
    // of the type, then the name: 12 + 24 + 3 is byte 39, the T of TRIAL1.
    auto patched = [&](qsizetype at, QByteArray with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    // Numbers are little-endian: ff ff ff 7f claims 2147483647 entries, and 09 00 00 00 claims
    // nine where two exist. A size of eight ff bytes wraps round when an offset is added to it, so
    // a bounds check by plain addition would let it pass.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"wrong magic", patched(0, "XFZBOOK1")},
        {"huge entry count", patched(8, QByteArray("\xff\xff\xff\x7f", 4))},
        {"count past the table", patched(8, QByteArray("\x09\x00\x00\x00", 4))},
        {"offset outside", patched(12 + 8, QByteArray(8, '\x7f'))},
        {"size outside", patched(12 + 16, QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff", 8))},
        {"name length outside", patched(12 + 2, QByteArray("\xff\xff", 2))},
        {"lower-case name", patched(12 + 24 + 3, "t")},
        {"truncated in the table", good.first(20)},
        {"truncated in the data", good.first(good.size() - 1)},
    };
    for (const auto &c : cases)
        EXPECT_THROW(Package::fromBytes(c.bytes), DamagedPackage) << c.what;
    // Every prefix is either valid or rejected: never an out-of-bounds read.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_THROW(Package::fromBytes(good.first(n)), DamagedPackage) << n;
}

// Entries are compared after upper-casing, so spellings that end up equal clash. The type is part
// of the key, which is why image1 may exist as both txt and jpg. serialize itself refuses the
// clash, before there are bytes to read.
TEST(Package, TwoResourcesOfOneTypeAndNameAreRefused)
{
    auto txt = [](const char *type, const char *name) {
        return NewEntry{QString::fromLatin1(type), QString::fromLatin1(name), 1025, "x"};
    };
    const struct {
        const char *what;
        std::vector<NewEntry> entries;
        bool refused;
    } cases[] = {
        {"same spelling", {txt("txt", "text1"), txt("txt", "text1")}, true},
        {"names differ in case", {txt("jpg", "image1"), txt("jpg", "IMAGE1")}, true},
        {"types differ in case", {txt("htm", "first1"), txt("HTM", "first1")}, true},
        {"a name that upper-cases to another",
         {txt("txt", "STRASSE"), {QStringLiteral("txt"), QStringLiteral("stra\u00dfe"), 1025, "x"}},
         true},
        {"one name, two types", {txt("txt", "image1"), txt("jpg", "image1")}, false},
    };
    for (const auto &c : cases) {
        if (c.refused)
            EXPECT_THROW(serialize(c.entries), Failure) << c.what;
        else
            EXPECT_EQ(Package::fromBytes(serialize(c.entries)).entries().size(), c.entries.size()) << c.what;
    }
}

TEST(Package, DamageNamesWhatIsDamaged)
{
    // The magic is right and the count is 2147483647, so reading gets as far as the count. The
    // same twelve bytes are read by four routes, and the message has to name the source.
    // fromAnyFile takes a file without a trailer for a bare package, while fromProgramFile insists
    // on the trailer.
    const QByteArray junk("HFZBOOK1\xff\xff\xff\x7f", 12);
    QTemporaryDir dir;
    const QString pkg = dir.filePath(QStringLiteral("junk.pkg"));
    QFile f(pkg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(junk);
    f.close();
    const struct {
        const char *what;
        std::function<void()> read;
        QString message;
    } cases[] = {
        {"the program's own book", [&] { Package::fromBytes(junk); },
         QStringLiteral("The book inside this program is damaged: bad entry count")},
        {"a package file", [&] { Package::fromPackageFile(pkg); },
         QStringLiteral("The package %1 is damaged: bad entry count").arg(pkg)},
        {"a file without a trailer", [&] { Package::fromAnyFile(pkg); },
         QStringLiteral("The package %1 is damaged: bad entry count").arg(pkg)},
        {"another program", [&] { Package::fromProgramFile(pkg); },
         QStringLiteral("The book inside %1 is damaged: junk.pkg carries no book").arg(pkg)},
    };
    for (const auto &c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.what;
        } catch (const DamagedPackage &e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
}

TEST(Package, BindAppendsAndReplacesTheBook)
{
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    const QByteArray reader("\x7f"
                            "ELF pretend program");
    const QByteArray one = serialize({{QStringLiteral("txt"), QStringLiteral("text1"), 1025, "first"}});
    const QByteArray two = serialize({{QStringLiteral("txt"), QStringLiteral("text1"), 1025, "second"}});

    const QByteArray bound = bindProgram(reader, one);
    EXPECT_EQ(stripPackage(bound), reader);
    // Binding over an older book replaces it. If books piled up, rebound would be longer than one
    // binding of two.
    const QByteArray rebound = bindProgram(bound, two);
    EXPECT_EQ(rebound, bindProgram(reader, two));
    EXPECT_EQ(stripPackage(rebound), reader);
    EXPECT_EQ(stripPackage(reader), reader);
}

TEST(Package, ProgramFileCarriesItsBook)
{
    QTemporaryDir dir;
    const QByteArray book = serialize({{QStringLiteral("txt"), QStringLiteral("text1"), 1025, "lines"}});
    const QString program = dir.filePath(QStringLiteral("program"));
    // The file closes as the lambda returns, so its bytes are written out before a reader opens
    // it.
    auto write = [&](const QByteArray &bytes) {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };

    write(bindProgram("program code", book));
    EXPECT_EQ(Package::fromProgramFile(program).find(u"TEXT1", u"TXT")->bytes, QByteArray("lines"));
    EXPECT_EQ(Package::fromAnyFile(program).entries().size(), 1u);

    write("program code without a book");
    EXPECT_THROW(Package::fromProgramFile(program), DamagedPackage);

    QByteArray badTrailer = bindProgram("program code", book);
    badTrailer[badTrailer.size() - 24] = '\x01'; // package offset no longer fits the file
    write(badTrailer);
    EXPECT_THROW(Package::fromProgramFile(program), DamagedPackage);
}

TEST(Package, KeptHostilePackagesAreReadCleanly)
{
    QTemporaryDir dir;
    const QString scratchFile = dir.filePath(QStringLiteral("program"));
    // The small book's package, and every kept input.
    std::vector<std::pair<QString, QByteArray>> inputs{
        {QStringLiteral("a package"),
         serialize({chapterEntry(1, "{\\rtf1 x}"),
                    {QStringLiteral("txt"), QStringLiteral("text1"), 1025, "1.\tx"}})}};
    QDirIterator it(QStringLiteral(HAFEZ_SOURCE_DIR "/tests/content/regressions/package"), QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        inputs.emplace_back(f.fileName(), f.readAll());
    }
    // checkPackage returns what went wrong, so an empty string is a pass.
    for (const auto &[name, bytes] : inputs)
        EXPECT_EQ(checks::checkPackage(bytes, scratchFile), QString()) << name.toStdString();
}
