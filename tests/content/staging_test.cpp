/*
 * Tests the way from the installed book to a file in the scratch folder. A test installs a small
 * package, calls EnsureScratchFolder, then StageChapter or StageResource, and looks at the file,
 * the error and what is left in the folder. Other tests plant links, folders and locks to see
 * which scratch folder a run takes and what it clears. The last ones compare staging and its fast
 * inflater with zlib over streams of many shapes. The book, the scratch base and the chapter limit
 * are shared by the whole process, so the order of these calls matters.
 */
#include "content/failure.h"
#include "content/inflate.h"
#include "content/package.h"
#include "content/scratch.h"
#include "content/staging.h"
#include "deflate_writer.h"
#include "honest.h"
#include "staging_check.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace content;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives the same letters at each call, so a test can build its expected text again instead of
// keeping it, and a shorter result is a prefix of a longer one. The letters follow no pattern that
// would let them compress to almost nothing.
QByteArray pseudoRandom(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : b) {
        // The product wraps at 32 bits, as unsigned arithmetic may. The letter comes from the
        // upper half: the first x is 3554416254, its upper half is 54236, which leaves 0 when
        // divided by 26, so the text starts with 'a'.
        x = x * 1103515245u + 12345u;
        c = char('a' + (x >> 16) % 26);
    }
    return b;
}

// Gives a test a scratch base of its own inside a temporary folder that goes away with the
// fixture, so neither the real scratch folder nor another test's files are touched.
class Staging : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_base.isValid());
        ::chmod(QFile::encodeName(m_base.path()).constData(), 0700);
        // The base is named here but not made. EnsureScratchFolder has to create it, and
        // MissingFolderShowsAsCannotCreateFile needs it to be absent.
        m_root = m_base.filePath(QStringLiteral("scratch"));
        scratch::setBaseForTesting(m_root);
    }
    void TearDown() override { scratch::setBaseForTesting(QString()); }

    // Replaces the book for the whole process; the staging functions read from whichever book was
    // installed last. Chapter n is looked up as the rtf entry trial followed by n, the name that
    // chapterEntry gives it.
    void install(std::vector<NewEntry> entries)
    {
        installBookPackage(Package::fromBytes(serialize(entries)));
    }

    QTemporaryDir m_base;
    QString m_root;
};

} // namespace

TEST_F(Staging, FolderIsPrivateAndEnsuringTwiceIsQuiet)
{
    EnsureScratchFolder();
    EnsureScratchFolder();
    struct stat st { };
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(::lstat(QFile::encodeName(ScratchFolder()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ScratchFile(u"5.rtf"), ScratchFolder() + QStringLiteral("/5.rtf"));
}

TEST_F(Staging, ResourceIsCopiedExactly)
{
    const QByteArray picture = pseudoRandom(10000);
    install({{QStringLiteral("jpg"), QStringLiteral("image1"), 1025, picture}});
    EnsureScratchFolder();
    {
        // The resource is asked for in another case than it was stored in, and the name of the
        // scratch file is the caller's choice.
        const StagedFile staged = StageResource(u"IMAGE1", u"jpg", ScratchFile(u"1.jpg"));
        EXPECT_EQ(staged.path(), ScratchFile(u"1.jpg"));
        EXPECT_EQ(fileBytes(staged.path()), picture);
    }
    EXPECT_FALSE(QFile::exists(ScratchFile(u"1.jpg")));
    DeleteScratchFile(ScratchFile(u"1.jpg")); // already gone: ignored
}

TEST_F(Staging, StagedFileGoesWithItsScopeUnlessKept)
{
    install({chapterEntry(1, "{\\rtf1 one}")});
    EnsureScratchFolder();
    const QString file = ScratchFile(u"5.rtf");
    // A consumer that fails while the file is staged: the file still goes.
    EXPECT_THROW(
        {
            const StagedFile staged = StageChapter(1);
            throw Failure(QStringLiteral("cannot load"));
        },
        Failure);
    EXPECT_FALSE(QFile::exists(file));
    {
        StagedFile staged = StageChapter(1);
        // Both objects leave the scope here. The one moved from must no longer delete, or the file
        // could be removed twice.
        const StagedFile moved = std::move(staged); // one owner deletes, once
        EXPECT_TRUE(QFile::exists(file));
    }
    EXPECT_FALSE(QFile::exists(file));
    // The StagedFile is a temporary that ends with this statement; without keep its destructor
    // would remove the file before the next line reads it.
    StageChapter(1).keep();
    EXPECT_EQ(fileBytes(file), "{\\rtf1 one}");
}

TEST_F(Staging, MissingResourceLeavesThePreviousFileAlone)
{
    install({{QStringLiteral("txt"), QStringLiteral("text1"), 1025, "old"}});
    EnsureScratchFolder();
    StageResource(u"text1", u"txt", ScratchFile(u"x.txt")).keep();
    // The lookup fails before the target is opened, so the file of the earlier staging keeps its
    // bytes. A missing chapter behaves differently, see MissingChapterLeavesAnEmptyFile.
    EXPECT_THROW(StageResource(u"image9", u"jpg", ScratchFile(u"x.txt")).keep(), ResourceNotFound);
    EXPECT_EQ(fileBytes(ScratchFile(u"x.txt")), "old");
}

TEST_F(Staging, ChapterInflatesExactlyAtEverySize)
{
    // Sizes around the 4096-byte step: exact multiples end on a 0-byte request.
    const qsizetype sizes[] = {0, 1, 4095, 4096, 4097, 3 * 4096, 636591};
    std::vector<NewEntry> entries;
    for (int i = 0; i < int(std::size(sizes)); ++i)
        entries.push_back(chapterEntry(i + 1, pseudoRandom(sizes[i])));
    install(entries);
    EnsureScratchFolder();
    // Growing, then each over a longer one: the file holds exactly the last,
    // and so do the bytes a caller keeps (the search's), in one buffer.
    const int count = int(std::size(sizes));
    QByteArray kept;
    // Walks up through the sizes and back down. With seven sizes k runs from 0 to 12 and i goes 0
    // to 6, then 5 to 0: at k = 7, i is 14 - 2 - 7 = 5. On the way down a shorter chapter lands on
    // a longer file, whose tail would survive if the file were not cut.
    for (int k = 0; k < 2 * count - 1; ++k) {
        const int i = k < count ? k : 2 * count - 2 - k;
        StageChapter(i + 1).keep();
        EXPECT_EQ(fileBytes(ScratchFile(u"5.rtf")), pseudoRandom(sizes[i])) << sizes[i];
        // The same buffer is passed at each size, so its old contents have to be replaced, not
        // added to.
        StageChapterTo(i + 1, ScratchFile(u"5.rtf"), &kept).keep();
        EXPECT_EQ(kept, pseudoRandom(sizes[i])) << sizes[i];
        EXPECT_EQ(fileBytes(ScratchFile(u"5.rtf")), kept) << sizes[i];
    }
}

TEST_F(Staging, BytesAfterTheStreamAreIgnored)
{
    NewEntry e = chapterEntry(1, "{\\rtf1 text}");
    // A zlib stream marks its own end, so the inflater stops there even though the entry is
    // longer.
    e.bytes += "trailing junk";
    install({e});
    EnsureScratchFolder();
    StageChapter(1).keep();
    EXPECT_EQ(fileBytes(ScratchFile(u"5.rtf")), "{\\rtf1 text}");
}

TEST_F(Staging, MissingChapterLeavesAnEmptyFile)
{
    install({chapterEntry(1, "{\\rtf1 one}")});
    EnsureScratchFolder();
    StageChapter(1).keep();
    try {
        StageChapter(2).keep();
        FAIL();
    } catch (const ResourceNotFound &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Resource trial2 not found"));
    }
    // The previous chapter must be gone: the file is there but empty, where a missing resource
    // would have left the old bytes alone.
    EXPECT_EQ(fileBytes(ScratchFile(u"5.rtf")), QByteArray());
}

TEST_F(Staging, CorruptChapterRaisesError)
{
    NewEntry corrupt = chapterEntry(1, pseudoRandom(20000));
    // Starts past the two-byte zlib header, so the header still passes and the damage is met in
    // the compressed data.
    for (qsizetype i = 10; i < 40; ++i)
        corrupt.bytes[i] = char(corrupt.bytes[i] ^ 0x5a);
    NewEntry badHeader = chapterEntry(2, "{\\rtf1 x}");
    // A zlib header read as a big-endian number must be divisible by 31. 78 da is 30938, or 31
    // times 998; with the first byte zeroed it is 218, which leaves 1.
    badHeader.bytes[0] = 0x00;
    // Damage that inflates cleanly and only the check value at the end
    // reveals: the check itself altered, and a letter altered inside a
    // stored block, where the text stands in the clear.
    NewEntry badCheck = chapterEntry(3, pseudoRandom(20000));
    badCheck.bytes[badCheck.bytes.size() - 1] = char(badCheck.bytes.back() ^ 0x01);
    const QByteArray text = "{\\rtf1 stored text, left uncompressed}";
    // compressBound gives the room for the worst case. compress2 at level 0 stores the text
    // without compressing it and sets size to the length really used, which the resize below cuts
    // the buffer to.
    uLongf size = compressBound(uLong(text.size()));
    QByteArray stored(qsizetype(size), Qt::Uninitialized);
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(stored.data()), &size,
                        reinterpret_cast<const Bytef *>(text.constData()), uLong(text.size()), 0),
              Z_OK);
    stored.resize(qsizetype(size));
    const qsizetype letter = stored.indexOf("stored");
    ASSERT_GT(letter, 0);
    // The changed letter leaves the block structure intact, so the text inflates to its full
    // length and only the Adler-32 value at the end disagrees.
    stored[letter] = 'S';
    // Built by hand because chapterEntry would compress the finished stream a second time.
    const NewEntry badLetter{QStringLiteral("RTF"), QStringLiteral("TRIAL4"), 1025, stored};
    install({corrupt, badHeader, badCheck, badLetter});
    EnsureScratchFolder();
    for (int n : {1, 2, 3, 4}) {
        try {
            StageChapter(n).keep();
            FAIL() << n;
        } catch (const InflateError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("error"));
        }
        // A chapter that fails while inflating takes its file with it, unlike one that is missing
        // from the book.
        EXPECT_FALSE(QFile::exists(ScratchFile(u"5.rtf"))) << "the partial chapter stays behind: " << n;
    }
    // The failed staging released the file: the next one can overwrite it.
    install({chapterEntry(1, "{\\rtf1 fine}")});
    StageChapter(1).keep();
    EXPECT_EQ(fileBytes(ScratchFile(u"5.rtf")), "{\\rtf1 fine}");
}

TEST_F(Staging, ChapterPastTheLimitIsRefusedAndLeavesNothing)
{
    // Real zlib bombs: runs of one byte deflate about a thousandfold.
    constexpr qint64 limit = 1 << 20;
    // The limit holds for the whole process, so it is set back to 0 below before other tests stage
    // longer chapters.
    setChapterLimitForTesting(limit);
    const struct {
        qint64 inflated;
        // The limit is inclusive: 1048576 bytes fit and 1048577 do not. The third case goes far
        // past it, to 32 MiB.
        bool fits;
    } cases[] = {{limit, true}, {limit + 1, false}, {32 * limit, false}};
    int n = 0;
    std::vector<NewEntry> entries;
    for (const auto &c : cases)
        entries.push_back(chapterEntry(++n, QByteArray(c.inflated, 'a')));
    install(entries);
    EnsureScratchFolder();
    n = 0;
    for (const auto &c : cases) {
        ++n;
        if (c.fits) {
            // The file is removed as this object leaves the scope, so the check for an empty
            // folder in the later cases sees no leftover from this one.
            const StagedFile staged = StageChapter(n);
            EXPECT_EQ(QFileInfo(staged.path()).size(), c.inflated);
            continue;
        }
        try {
            StageChapter(n).keep();
            ADD_FAILURE() << c.inflated;
        } catch (const ChapterTooLarge &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Chapter %1 is damaged: it inflates to more than 1 MiB").arg(n));
        }
        EXPECT_TRUE(QDir(ScratchFolder()).isEmpty()) << c.inflated;
    }
    setChapterLimitForTesting(0);
    // A real chapter is far below the limit every reader, search and print has.
    EXPECT_GE(kChapterLimit, 100 * 636591);
}

// A chapter and a picture of 200000 bytes each are staged onto a file system of 64 KiB. Both have
// to fail and give their space back, which the small chapter staged last then needs.
TEST_F(Staging, FullDiskLeavesNoPartialFile)
{
    // A tiny tmpfs of our own, mounted in a private mount namespace of a child
    // process so nothing outside the test sees it. Needs root.
    if (::geteuid() != 0)
        HAFEZ_SKIP_OR_FAIL_IN_CI("mounting a small file system needs root");
    const QString mountPoint = m_base.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    // Installed before the fork, so the child starts with the book already in memory.
    install({chapterEntry(1, pseudoRandom(200'000)),
             chapterEntry(2, "{\\rtf1 fits}"),
             {QStringLiteral("jpg"), QStringLiteral("image1"), 1025, pseudoRandom(200'000)}});

    const QByteArray where = QFile::encodeName(mountPoint);
    const QString reasonFile = m_base.filePath(QStringLiteral("namespace-error"));
    // The child leaves by _exit on its paths below. Returning would run the rest of the test
    // program a second time, and the destructor of m_base would delete the folder that the parent
    // still uses.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 passed, 77 no namespace (the reason in reasonFile),
        // others name the failed step.
        const auto noNamespace = [&reasonFile](const char *step) {
            // The child cannot skip the test for its parent, so it leaves the reason in a file
            // outside the small mount, where the parent can read it.
            QFile reason(reasonFile);
            if (reason.open(QIODevice::WriteOnly))
                reason.write(QByteArray(step) + ": " + std::strerror(errno));
            ::_exit(77);
        };
        if (::unshare(CLONE_NEWNS) != 0)
            noNamespace("unshare");
        // Where the root is no mount point (a chroot) its propagation cannot
        // be changed; the mount point itself is made a private mount instead.
        // Its bind may reach the parent namespace; the parent takes it away.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            && (errno != EINVAL
                || ::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) != 0
                || ::mount("none", where.constData(), nullptr, MS_PRIVATE, nullptr) != 0))
            noNamespace("private mount");
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            noNamespace("mount tmpfs");
        // Moves the scratch base onto the small file system; this changes the child's copy of the
        // setting and not the parent's.
        scratch::setBaseForTesting(mountPoint + QStringLiteral("/scratch"));
        EnsureScratchFolder();
        try {
            StageChapter(1).keep();
            ::_exit(1);
        } catch (const Failure &e) {
            // The start of the message tells a failed write from a failed open; the text after it
            // may vary with the system.
            if (!e.message().startsWith(
                    QStringLiteral("Cannot write file \"%1\".").arg(ScratchFile(u"5.rtf"))))
                ::_exit(2);
        }
        if (QFile::exists(ScratchFile(u"5.rtf")))
            ::_exit(3);
        try {
            StageResource(u"image1", u"jpg", ScratchFile(u"1.jpg")).keep();
            ::_exit(4);
        } catch (const Failure &) { }
        if (QFile::exists(ScratchFile(u"1.jpg")))
            ::_exit(5);
        // The space is free again: the next staging goes through.
        StageChapter(2).keep();
        ::_exit(fileBytes(ScratchFile(u"5.rtf")) == "{\\rtf1 fits}" ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The bind of the child's chroot fallback, where it reached this
    // namespace; elsewhere the folder is no mount point and this does nothing.
    ::umount2(where.constData(), MNT_DETACH);
    // A child killed by a signal has no exit code to read, so this is checked before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        QFile reason(reasonFile);
        const QByteArray why = reason.open(QIODevice::ReadOnly) ? reason.readAll() : QByteArray("unknown");
        HAFEZ_SKIP_OR_FAIL_IN_CI("no private mount namespace here (" + why.toStdString() + ")");
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "step that failed, see the exit codes in the test";
}

// A stream that ends too early is not an error: what inflated is staged, and it has to be a prefix
// of the text. Damaged data, by contrast, raises InflateError and leaves no file.
TEST_F(Staging, StreamCutShortStagesWhatInflated)
{
    // Long enough that the writes reach the disk before the cut is met.
    const QByteArray text = pseudoRandom(300'000);
    const QByteArray whole = chapterEntry(1, text).bytes;
    const struct {
        qsizetype cut, staged; // staged -1: a part, more than one 64 KiB write
    } cases[] = {
        {1, 0},                          // inside the header: nothing
        {whole.size() / 2, -1},          // halfway
        {whole.size() - 2, text.size()}, // inside the check value: all of it, unchecked
    };
    for (const auto &c : cases) {
        const QByteArray stream = whole.first(c.cut);
        // checkStaging works under its own limit of 262144 bytes, so with the last cut it expects
        // a refusal as too large. It sets the limit back to 0 at its end, and the staging below
        // can then take all 300000 bytes.
        EXPECT_EQ(checks::checkStaging(stream), QString()) << c.cut; // as zlib inflates it
        install({{QStringLiteral("RTF"), QStringLiteral("TRIAL1"), 1025, stream}});
        EnsureScratchFolder();
        EXPECT_NO_THROW(StageChapter(1).keep()) << c.cut;
        const QByteArray staged = fileBytes(ScratchFile(u"5.rtf"));
        // A missing file would read as "<missing>" and fail here, so the first cut has to leave a
        // real, empty file.
        EXPECT_TRUE(text.startsWith(staged)) << c.cut;
        if (c.staged >= 0) {
            EXPECT_EQ(staged.size(), c.staged) << c.cut;
        } else {
            EXPECT_GT(staged.size(), 64 * 1024);
            EXPECT_LT(staged.size(), text.size());
        }
    }
}

TEST_F(Staging, PlantedLinksAreRefused)
{
    install({chapterEntry(1, "{\\rtf1 x}"), {QStringLiteral("jpg"), QStringLiteral("image1"), 1025, "jpg"}});
    EnsureScratchFolder();
    const QString victim = m_base.filePath(QStringLiteral("victim"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me");
    v.close();
    // Following either link would overwrite victim, which lies outside the scratch folder.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(ScratchFile(u"5.rtf")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(ScratchFile(u"1.jpg")).constData()),
              0);

    EXPECT_THROW(StageChapter(1).keep(), CannotCreateFile);
    EXPECT_THROW(StageResource(u"image1", u"jpg", ScratchFile(u"1.jpg")).keep(), CannotCreateFile);
    EXPECT_EQ(fileBytes(victim), "keep me");

    // The file is written in place, so whatever else is planted at its name
    // is refused too, and the open does not wait on a FIFO.
    const QByteArray chapter = QFile::encodeName(ScratchFile(u"5.rtf"));
    // A hard link is an ordinary file under a second name, so refusing symbolic links alone would
    // still let the chapter overwrite victim.
    const std::pair<const char *, std::function<int()>> planted[] = {
        {"hard link", [&] { return ::link(QFile::encodeName(victim).constData(), chapter.constData()); }},
        {"FIFO", [&] { return ::mkfifo(chapter.constData(), 0600); }},
        {"folder", [&] { return ::mkdir(chapter.constData(), 0700); }},
    };
    // unlink clears the link or FIFO planted before, the symbolic link from above included, and
    // rmdir clears the folder. Whichever of them does not fit the planted thing fails and changes
    // nothing.
    for (const auto &[what, plant] : planted) {
        ::unlink(chapter.constData());
        ASSERT_EQ(plant(), 0) << what;
        EXPECT_THROW(StageChapter(1).keep(), CannotCreateFile) << what;
        EXPECT_EQ(fileBytes(victim), "keep me") << what;
        ::rmdir(chapter.constData());
    }
}

TEST_F(Staging, FolderThatIsALinkOrOpenToOthersIsRefused)
{
    install({chapterEntry(1, "{\\rtf1 x}")});
    EnsureScratchFolder();
    const QString slot = ScratchFolder();
    const QString elsewhere = m_base.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));

    ASSERT_TRUE(QDir(slot).removeRecursively());
    // The slot now leads to a folder elsewhere. EnsureScratchFolder does not throw over it; the
    // refusal comes when a file is to be created.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(slot).constData()), 0);
    EnsureScratchFolder();
    try {
        StageChapter(1).keep();
        FAIL();
    } catch (const CannotCreateFile &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1/5.rtf\".").arg(slot)))
            << e.message().toStdString();
    }
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    // The folders are checked as an operation starts: one opened to others
    // since the last operation is closed again before anything is written.
    ::unlink(QFile::encodeName(slot).constData());
    EnsureScratchFolder();
    ::chmod(QFile::encodeName(slot).constData(), 0777);
    EnsureScratchFolder();
    StageChapter(1).keep();
    // In Qt's permission bits 0x0070 stands for the group and 0x0007 for the others, so the mask
    // asks that neither has any access.
    EXPECT_EQ(QFileInfo(slot).permissions() & 0x0077, QFileDevice::Permissions());
}

TEST_F(Staging, MissingFolderShowsAsCannotCreateFile)
{
    install({{QStringLiteral("jpg"), QStringLiteral("image1"), 1025, "jpg"}});
    // No EnsureScratchFolder: the folder does not exist yet.
    EXPECT_THROW(StageResource(u"image1", u"jpg", ScratchFile(u"1.jpg")).keep(), CannotCreateFile);
}

TEST_F(Staging, RunningCopiesGetSeparateBoundedFolders)
{
    // The first call of ScratchFolder takes the slot, so this has to come before the extra slots
    // are taken.
    const QString mine = ScratchFolder();
    EXPECT_EQ(mine, m_root + QStringLiteral("/1"));
    // Another running copy takes the next free slot, never ours.
    std::vector<int> others;
    // One call more than there are free slots, since slot 1 is already taken: the calls give 2 up
    // to kSlots, and the last gives 0 because nothing is left.
    for (int i = 0; i < scratch::kSlots; ++i)
        others.push_back(scratch::takeExtraSlotForTesting());
    EXPECT_EQ(others.front(), 2);
    EXPECT_EQ(others[scratch::kSlots - 2], scratch::kSlots);
    EXPECT_EQ(others.back(), 0) << "the set of folders is bounded";
    scratch::releaseExtraSlotsForTesting();
    // The lowest free number is given out again after a release.
    EXPECT_EQ(scratch::takeExtraSlotForTesting(), 2);
}

// The dense picture is taken on a screen ratio above 1.0, here from 1.25, and its pixelRatio is
// then 2, the picture's own scale and not the screen's. A book without the @2x entry falls back to
// the plain picture even at 2.0. The dense entry is stored in upper case, which the lookup has to
// ignore.
TEST_F(Staging, DensePictureOnlyOnADenseScreenAndOnlyWhenTheBookHasIt)
{
    struct Case {
        const char *what;
        qreal screenRatio;
        bool bookHasDense;
        QString name, scratchName;
        int pixelRatio;
    };
    const Case cases[] = {
        {"ordinary screen", 1.0, true, "image2", "2.jpg", 1},
        {"fractional scale", 1.25, true, "image2@2x", "2@2x.jpg", 2},
        {"double scale", 2.0, true, "image2@2x", "2@2x.jpg", 2},
        {"book without dense pictures", 2.0, false, "image2", "2.jpg", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NewEntry> book{{QStringLiteral("jpg"), QStringLiteral("image2"), 1025, "plain"}};
        if (c.bookHasDense)
            book.push_back({QStringLiteral("jpg"), QStringLiteral("IMAGE2@2X"), 1025, "dense"});
        install(book);
        const PictureChoice choice =
            ChoosePicture(QStringLiteral("image2"), QStringLiteral("2.jpg"), c.screenRatio);
        EXPECT_EQ(choice.name, c.name);
        EXPECT_EQ(choice.scratchName, c.scratchName);
        EXPECT_EQ(choice.pixelRatio, c.pixelRatio);
    }
}

TEST_F(Staging, TheRunsFolderIsRemovedAtItsEndAndWhatKilledRunsLeftAtTheNextStart)
{
    install({chapterEntry(1, "{\\rtf1 x}")});
    // What killed runs left: slot 2 and a private folder whose locks are
    // free, and beside them what copies still running hold.
    const auto leave = [](const QString &folder) {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        QFile f(folder + QStringLiteral("/5.rtf"));
        f.open(QIODevice::WriteOnly);
        f.write("a chapter");
    };
    QDir().mkpath(m_root);
    ::chmod(QFile::encodeName(m_root).constData(), 0700);
    leave(m_root + QStringLiteral("/2"));
    // The lock file exists but nobody holds the lock, because the temporary QFile closes at once.
    // A dead run is told by that, not by a missing file.
    QFile(m_root + QStringLiteral("/2.lock")).open(QIODevice::WriteOnly);
    leave(m_root + QStringLiteral("/private-killed"));
    QFile(m_root + QStringLiteral("/private-killed/run.lock")).open(QIODevice::WriteOnly);
    leave(m_root + QStringLiteral("/private-living"));
    // Opened directly to keep the descriptor. A flock belongs to the open file and not to the
    // process, so another open of run.lock finds it taken even within this test.
    const int living =
        ::open(QFile::encodeName(m_root + QStringLiteral("/private-living/run.lock")).constData(),
               O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(living, LOCK_EX | LOCK_NB), 0);
    leave(m_root + QStringLiteral("/private-nolock")); // being made right now: no lock yet
    // Taken before the first EnsureScratchFolder, so this run finds slot 1 busy and has to settle
    // for slot 2.
    ASSERT_EQ(scratch::takeExtraSlotForTesting(), 1);
    leave(m_root + QStringLiteral("/1")); // slot 1 is another copy's

    EnsureScratchFolder();
    EXPECT_EQ(scratch::slotNumber(), 2);
    // Slot 2 is taken over and emptied, so the chapter of the killed run is not shown as this
    // run's.
    EXPECT_EQ(QDir(ScratchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/private-killed")));
    for (const char *kept : {"/1/5.rtf", "/private-living/5.rtf", "/private-nolock/5.rtf"})
        EXPECT_TRUE(QFileInfo::exists(m_root + QLatin1String(kept))) << kept;
    ::close(living);
    // With the descriptor closed and the extra slot released, nothing holds private-living or slot
    // 1 any more, and the next run may clear both.
    scratch::releaseExtraSlotsForTesting();

    // While the run lasts, the last chapter staged stays; at its end the
    // slot goes with it.
    StageChapter(1).keep();
    EXPECT_TRUE(QFileInfo::exists(ScratchFile(u"5.rtf")));
    const QString mine = ScratchFolder();
    scratch::endRun();
    EXPECT_FALSE(QFileInfo::exists(mine));
    // The next run clears slot 1 and the private folder left behind.
    EnsureScratchFolder();
    EXPECT_EQ(scratch::slotNumber(), 1);
    EXPECT_EQ(QDir(ScratchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/private-living")));
}

// When all kSlots folders are held by others, this run gets a folder of its own named private- and
// something, and slotNumber reports kSlots + 1.
TEST_F(Staging, SeventeenthCopyGetsAPrivateFolderRemovedAtTheEnd)
{
    install({chapterEntry(1, "{\\rtf1 x}")});
    std::vector<int> others;
    // This run has not asked for its folder yet, so the extra slots take the whole set, slot 1
    // included.
    for (int i = 0; i < scratch::kSlots; ++i)
        others.push_back(scratch::takeExtraSlotForTesting());
    ASSERT_EQ(others.back(), scratch::kSlots);

    const QString mine = ScratchFolder();
    EXPECT_TRUE(mine.startsWith(m_root + QStringLiteral("/private-"))) << mine.toStdString();
    EXPECT_EQ(scratch::slotNumber(), scratch::kSlots + 1);
    EnsureScratchFolder();
    StageChapter(1).keep();
    EXPECT_EQ(fileBytes(mine + QStringLiteral("/5.rtf")), "{\\rtf1 x}");
    for (int slot = 1; slot <= scratch::kSlots; ++slot)
        EXPECT_FALSE(QFile::exists(QStringLiteral("%1/%2/5.rtf").arg(m_root).arg(slot))) << slot;

    scratch::setBaseForTesting(m_root); // as at the end of the run
    EXPECT_FALSE(QFileInfo::exists(mine));
    // Setting the base again also let go of the extra slots, so slot 1 is free for the next call.
    EXPECT_EQ(ScratchFolder(), m_root + QStringLiteral("/1"));
}

// Something that is not a folder of our own sits where the base should be. The run has to leave it
// as it is and use a base beside it, named m_root followed by a dash and more.
TEST_F(Staging, PlantedBaseIsNeverUsedAndAPrivateOneIsTaken)
{
    install({chapterEntry(1, "{\\rtf1 x}")});
    const QString elsewhere = m_base.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    const struct {
        const char *what;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to a folder",
         [&] {
             return ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(m_root).constData())
                 == 0;
         }},
        {"a dangling link",
         [&] { return ::symlink("/nonexistent/hafez", QFile::encodeName(m_root).constData()) == 0; }},
        {"a file",
         [&] {
             QFile f(m_root);
             return f.open(QIODevice::WriteOnly);
         }},
        {"another user's folder", // root can make one; others skip this row
         [&] {
             // Giving a folder away needs root, so without it plant returns false and the loop
             // goes on without this row.
             return ::geteuid() == 0 && QDir().mkdir(m_root)
                 && ::chown(QFile::encodeName(m_root).constData(), 65534, 65534) == 0;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before planted. QFile::remove takes away a link itself, so
        // removeRecursively does not reach into the folder behind it.
        QFile::remove(m_root);
        QDir(m_root).removeRecursively();
        if (!c.plant())
            continue;
        // Records the planted thing itself, not what a link points to, for comparison after the
        // staging.
        struct stat before { };
        ASSERT_EQ(::lstat(QFile::encodeName(m_root).constData(), &before), 0);

        // Makes the scratch code choose its base afresh; the choice from the row before would
        // otherwise still hold.
        scratch::setBaseForTesting(m_root);
        const QString mine = ScratchFolder();
        EXPECT_TRUE(mine.startsWith(m_root + u'-')) << mine.toStdString();
        EnsureScratchFolder();
        StageChapter(1).keep();
        EXPECT_EQ(fileBytes(ScratchFile(u"5.rtf")), "{\\rtf1 x}");

        struct stat after { };
        ASSERT_EQ(::lstat(QFile::encodeName(m_root).constData(), &after), 0);
        // Neither the mode nor the owner may change: closing a folder to others is for a base that
        // is our own, see OwnBaseOpenToOthersIsClosedAgain.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        if (S_ISDIR(after.st_mode)) {
            EXPECT_TRUE(QDir(m_root).isEmpty());
        }

        // Drops the last part of the path, so a folder /tmp/scratch-x/1 gives /tmp/scratch-x. The
        // private base has to go as a whole, not just the slot in it.
        const QString privateBase = mine.section(u'/', 0, -2);
        scratch::setBaseForTesting(m_root); // as at the end of the run
        EXPECT_FALSE(QFileInfo::exists(privateBase)) << privateBase.toStdString();
    }
}

TEST_F(Staging, OwnBaseOpenToOthersIsClosedAgain)
{
    // This base belongs to the user who runs the test, so it is narrowed from 0755 to 0700 and
    // used, where a foreign one would be passed over.
    ASSERT_TRUE(QDir().mkdir(m_root));
    ::chmod(QFile::encodeName(m_root).constData(), 0755);
    install({chapterEntry(1, "{\\rtf1 x}")});
    EnsureScratchFolder();
    StageChapter(1).keep();
    EXPECT_EQ(ScratchFolder(), m_root + QStringLiteral("/1"));
    struct stat st { };
    ASSERT_EQ(::lstat(QFile::encodeName(m_root).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Text with repeats near and far, so that matches reach back across blocks.
QByteArray verses(qsizetype n)
{
    // The text starts with a header, so its length is above zero when the loop below divides by
    // it.
    QByteArray text = "{\\rtf1\\ansi ";
    quint32 x = 7;
    while (text.size() < n) {
        x = x * 1103515245u + 12345u;
        text += QByteArray("\\par \xe3\xed \xc8\xc7\xcf\xe5 ") + QByteArray::number(x % 500);
        // The top four bits give a run of 1 to 16 letters. The first x is 3429651764, whose top
        // bits are 12, so the first run is 13 times the letter 'u'.
        text += QByteArray(int(x >> 28) + 1, char('a' + (x >> 20) % 26));
        if (x % 7 == 0)
            text += text.mid(qsizetype(x >> 8) % text.size(), 300);
    }
    // The last round can overshoot, so the text is cut to exactly n bytes.
    text.resize(n);
    return text;
}

// The fast road itself: every stream zlib takes, of one block or many, from
// zlib at each level, with flushes between blocks, and from the writer of
// chosen codes, inflates without zlib's second reading; every stream with a
// header zlib refuses is left to it.
TEST_F(Staging, FastRoadKeepsSoundStreamsAndLeavesRefusedHeadersToZlib)
{
    using deflatewriter::BlockPlan;
    using deflatewriter::Code;
    const QByteArray text = verses(300'000);
    // Compresses text in pieces of flushEvery bytes and ends all but the last with a sync flush,
    // which closes the block and adds an empty stored one. With 10'000 there are 30 pieces and 29
    // flushes, with 20 there are 15000 pieces; 1 << 30 is longer than the text and gives a single
    // piece.
    const auto zlibAt = [&](int level, int flushEvery) {
        z_stream z{};
        deflateInit(&z, level);
        // The output space is handed to zlib once, so it has to hold the whole stream with the
        // extra bytes of the flushes.
        QByteArray out(qsizetype(deflateBound(&z, uLong(text.size())) + 1024), Qt::Uninitialized);
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype n = std::min(text.size() - at, qsizetype(flushEvery));
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData() + at));
            z.avail_in = uInt(n);
            at += n;
            deflate(&z, at == text.size() ? Z_FINISH : Z_SYNC_FLUSH);
        }
        out.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        return out;
    };
    // The first three blocks take 171000 bytes and the last one the remaining 129000; the
    // comparison below needs all 300000 back.
    const std::vector<BlockPlan> fourBlocks = {{50'000}, {1'000}, {120'000}, {}};
    const struct {
        const char *name;
        QByteArray stream;
        // True when FastInflater has to manage alone, false when it has to call itself doubtful
        // and leave the stream to zlib.
        bool fast;
    } cases[] = {
        {"zlib level 1", zlibAt(1, 1 << 30), true},
        {"zlib level 6", zlibAt(6, 1 << 30), true},
        {"zlib level 9", zlibAt(9, 1 << 30), true},
        {"stored blocks", zlibAt(0, 1 << 30), true},
        {"a flush every 10 kB", zlibAt(6, 10'000), true},
        {"four blocks of complete codes", deflatewriter::zlibStream(text, fourBlocks), true},
        {"one distance code of one bit",
         deflatewriter::zlibStream(text, {{100'000}, {100'000, Code::Complete, Code::SingleOneBit}, {}}),
         true},
        {"no distance codes", deflatewriter::zlibStream(text, {{100'000, Code::Complete, Code::None}, {}}),
         true},
        {"an empty block of one code", deflatewriter::zlibStream(text, {{0}, {0, Code::SingleOneBit}, {}}),
         true},
        {"literals incomplete", deflatewriter::zlibStream(text, {{100'000}, {100'000, Code::Incomplete}, {}}),
         false},
        {"distances incomplete",
         deflatewriter::zlibStream(text, {{100'000}, {}, {100'000, Code::Complete, Code::Incomplete}}),
         false},
        {"one distance code of two bits",
         deflatewriter::zlibStream(text, {{100'000, Code::Complete, Code::SingleTwoBits}, {}}), false},
        {"code lengths incomplete",
         deflatewriter::zlibStream(text,
                                   {{100'000}, {100'000, Code::Complete, Code::Complete, Code::Incomplete}}),
         false},
        {"an empty block of a two-bit code", deflatewriter::zlibStream(text, {{0, Code::SingleTwoBits}, {}}),
         false},
        // Blocks of a few bits each: passing them one by one would cost more
        // than inflating, so zlib reads the stream.
        {"thousands of empty blocks", zlibAt(6, 20), false},
    };
    for (const auto &c : cases) {
        content::FastInflater fast(c.stream);
        QByteArray got;
        char step[4096];
        // Reads until nothing more comes. doubtful is asked afterwards, because a bad header may
        // stand in a later block than the first.
        for (int n; (n = fast.read(step, sizeof step)) > 0;)
            got.append(step, n);
        EXPECT_EQ(!fast.doubtful(), c.fast) << c.name;
        if (c.fast) {
            // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both texts of 300000 bytes on
            // a failure.
            EXPECT_TRUE(got == text) << c.name;
        }
        // Whichever road it takes, staging agrees with zlib: the text, or
        // the error box for a stream zlib refuses.
        EXPECT_EQ(checks::checkStaging(c.stream), QString()) << c.name;
    }
    // The writer makes what zlib takes and refuses as it says.
    EXPECT_TRUE(deflatewriter::zlibTakes(fourBlocks));
    // The cap of 1048576 bytes lies above the length of the text, so zlib reads to the end of the
    // stream and its verdict covers all the blocks.
    EXPECT_FALSE(checks::inflateWhole(deflatewriter::zlibStream(text, fourBlocks), 1 << 20).corrupt);
    EXPECT_TRUE(checks::inflateWhole(
                    deflatewriter::zlibStream(text, {{0, Code::Complete, Code::Incomplete}, {}}), 1 << 20)
                    .corrupt);
}

TEST_F(Staging, StreamsZlibRefusesGiveTheErrorWhateverTheirCheckValue)
{
    using deflatewriter::Code;
    const QByteArray text = verses(40'000);
    // The plans differ in which code of a block is unsound: literals, distances or code lengths.
    // Two of them put 10000 or 20000 sound bytes in front, so part of the chapter can inflate
    // before the bad block is met.
    const std::vector<std::vector<deflatewriter::BlockPlan>> plans = {
        {{0, Code::Incomplete}},
        {{10'000}, {0, Code::Complete, Code::Incomplete}},
        {{0, Code::Complete, Code::SingleTwoBits}},
        {{20'000}, {0, Code::Complete, Code::Complete, Code::Incomplete}},
    };
    std::vector<NewEntry> entries;
    for (const auto &plan : plans)
        entries.push_back({QStringLiteral("RTF"), QStringLiteral("TRIAL%1").arg(entries.size() + 1), 1025,
                           deflatewriter::zlibStream(text, plan)});
    install(entries);
    EnsureScratchFolder();
    for (int n = 1; n <= int(plans.size()); ++n) {
        try {
            StageChapter(n).keep();
            ADD_FAILURE() << n;
        } catch (const InflateError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("error")) << n;
        }
        // The whole folder is checked, not just the chapter's file, so a leftover under another
        // name would show too.
        EXPECT_TRUE(QDir(ScratchFolder()).isEmpty()) << n;
    }
}

TEST_F(Staging, KeptHostileStreamsStageCleanly)
{
    QDirIterator it(QStringLiteral(HAFEZ_SOURCE_DIR "/tests/content/regressions/staging"), QDir::Files);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(checks::checkStaging(f.readAll()), QString()) << path.toStdString();
        EXPECT_TRUE(QDir(ScratchFolder()).isEmpty()) << path.toStdString();
        ++files;
    }
    // Iterating over a missing or empty folder finds no files and reports no error, so without
    // this count the test could pass having checked nothing.
    EXPECT_GT(files, 0);
}
