// What the reader remembers between runs, in real files under a temporary
// XDG folder: the resume point and the bookmarks, and everything that may
// lie at their names instead (damaged, oversized, foreign files, links,
// FIFOs, a read-only folder), and two copies of the program marking at once.
// The same binary is the second copy: run with --mark it adds bookmarks.

#include "content/bookinfo.h"
#include "content/bookstate.h"
#include "content/failure.h"
#include "content/package.h"
#include "content/statefiles.h"
#include "honest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace content;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Bookmark mark(int chapter, int passage, const QString &words = QStringLiteral("الا یا ایها"))
{
    return {{chapter, passage, QStringLiteral("0123456789abcdef")}, words};
}

class StateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path() + QStringLiteral("/state/app/book");
    }
    QString path(const QString &name) const { return folder + u'/' + name; }

    QTemporaryDir m_dir;
    QString folder;
};

TEST_F(StateTest, ResumePointRoundTripsAndTheLastWriterWins)
{
    EXPECT_FALSE(loadResume(folder)); // nothing remembered: no folder yet
    saveResume(folder, {{12, 9, QStringLiteral("00112233445566ff")}, 18});
    saveResume(folder, {{12, 14, QStringLiteral("ffeeddccbbaa0099")}, 20});
    const auto point = loadResume(folder);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->at, (PassageKey{12, 14, QStringLiteral("ffeeddccbbaa0099")}));
    EXPECT_EQ(point->textSize, 20);
    // Written to a temporary file and renamed: nothing else is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("resume.json")});
}

// Whatever lies at the file's name, the program starts as if nothing were
// remembered, and the next save replaces it.
TEST_F(StateTest, UntrustedResumeFilesReadAsNothingAndAreReplaced)
{
    const QString file = path(QStringLiteral("resume.json"));
    const QString outside = m_dir.path() + QStringLiteral("/outside.json");
    const QByteArray good =
        R"({"format":"reader-resume-1","chapter":3,"passage":1,"fingerprint":"","textSize":0})";
    writeFile(outside, good);
    const struct {
        const char *name;
        std::function<void()> plant;
    } cases[] = {
        {"damaged", [&] { writeFile(file, good.left(good.size() / 2)); }},
        {"binary", [&] { writeFile(file, QByteArray("\0\xff\xfe{", 4)); }},
        {"oversized", [&] { writeFile(file, good.left(good.size() - 1) + QByteArray(5000, ' ') + '}'); }},
        {"foreign", [&] { writeFile(file, R"({"format":"other","chapter":3,"passage":1})"); }},
        {"chapter out of range",
         [&] { writeFile(file, QByteArray(good).replace("\"chapter\":3", "\"chapter\":-3")); }},
        {"chapter a fraction",
         [&] { writeFile(file, QByteArray(good).replace("\"chapter\":3", "\"chapter\":3.5")); }},
        {"fingerprint not hex",
         [&] { writeFile(file, QByteArray(good).replace("\"\"", "\"../../etc/passwd\"")); }},
        {"a link to a good file elsewhere",
         [&] {
             QDir().mkpath(folder);
             ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(file).constData()),
                       0);
         }},
        {"a FIFO",
         [&] {
             QDir().mkpath(folder);
             ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
         }},
        {"a folder", [&] { QDir().mkpath(file); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        c.plant();
        EXPECT_FALSE(loadResume(folder)); // and returns at once, even for the FIFO
        if (QFileInfo(file).isDir())
            continue; // a folder at the name cannot be replaced, and is not
        EXPECT_NO_THROW(saveResume(folder, {{7, 2, {}}, 16}));
        const auto point = loadResume(folder);
        ASSERT_TRUE(point);
        EXPECT_EQ(point->at.chapter, 7);
        EXPECT_FALSE(QFileInfo(file).isSymLink());
    }
    // The link's target was never written through.
    EXPECT_EQ(readFile(outside), good);
}

// Saving into a folder the program may not write: every save fails with a
// reason, and what was there stays as it was. Empty when all held.
std::string readOnlyChecks(const QString &folder)
{
    std::string faults;
    const auto fails = [&faults](const char *what, const std::function<void()> &save) {
        try {
            save();
            faults += std::string(what) + " was saved; ";
        } catch (const Failure &) { }
    };
    BookmarkStore store(folder);
    fails("the resume point", [&] { saveResume(folder, {{9, 1, {}}, 0}); });
    fails("a new bookmark", [&] { store.add(mark(9, 3)); });
    fails("a removal", [&] { store.remove(mark(5, 1).at); });
    const auto point = loadResume(folder);
    if (!point || point->at.chapter != 5)
        faults += "the old resume point is gone; ";
    if (store.load().size() != 1)
        faults += "the old bookmarks changed; ";
    return faults;
}

TEST_F(StateTest, AReadOnlyFolderLosesOnlyWhatCouldNotBeSaved)
{
    saveResume(folder, {{5, 1, {}}, 0});
    BookmarkStore(folder).add(mark(5, 1));
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
        EXPECT_EQ(readOnlyChecks(folder), "");
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        return;
    }
    // Root writes into any folder: the checks run in a copy of this program
    // that has given up root, over folders it may read and not write.
    for (QString dir = folder; dir.startsWith(m_dir.path()); dir = QFileInfo(dir).path())
        ::chmod(QFile::encodeName(dir).constData(), 0755);
    ::chmod(QFile::encodeName(path(QStringLiteral("resume.json"))).constData(), 0644);
    ::chmod(QFile::encodeName(path(QStringLiteral("bookmarks.json"))).constData(), 0644);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-only"), folder});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

TEST_F(StateTest, BookmarksKeepBookOrderAndOneMarkPerPassage)
{
    BookmarkStore store(folder);
    EXPECT_TRUE(store.load().empty());
    store.add(mark(12, 7));
    store.add(mark(3, 40));
    store.add(mark(12, 2));
    const auto list = store.add(mark(12, 7, QStringLiteral("again")));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ((std::vector<int>{list[0].at.chapter, list[1].at.passage, list[2].at.passage}),
              (std::vector<int>{3, 2, 7}));
    EXPECT_EQ(list[2].words, QStringLiteral("again"));
    EXPECT_EQ(store.remove(mark(12, 2).at).size(), 2u);
    EXPECT_EQ(store.load().size(), 2u);
}

TEST_F(StateTest, ADamagedBookmarksFileIsReplacedOnTheNextSaveAndBadEntriesAreDropped)
{
    BookmarkStore store(folder);
    writeFile(store.filePath(), "{\"format\":\"reader-bookmarks-1\",\"bookmarks\":[");
    EXPECT_TRUE(store.load().empty());
    EXPECT_EQ(store.add(mark(2, 1)).size(), 1u);
    writeFile(store.filePath(), R"({"format":"reader-bookmarks-1","bookmarks":[
        {"chapter":4,"passage":1,"fingerprint":""}, {"chapter":"4","passage":1}, 7,
        {"chapter":0,"passage":1}, {"chapter":4,"passage":1,"fingerprint":""}]})");
    const auto list = store.load();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at.chapter, 4);
}

// A bookmark is found by its couplet's fingerprint where both sides know one,
// so a rebuilt book whose indexes moved keeps its marks; else by the index.
TEST_F(StateTest, ABookmarkIsFoundByItsCoupletsFingerprintElseByItsIndex)
{
    const QString print = QStringLiteral("0123456789abcdef"), other = QStringLiteral("fedcba9876543210");
    struct Case {
        PassageKey mark, key;
        bool found;
    } const cases[] = {
        {{4, 7, print}, {4, 9, print}, true},  // the same couplet at another index
        {{4, 7, print}, {4, 7, other}, false}, // another couplet at its index
        {{4, 7, {}}, {4, 7, print}, true},     // a mark without a fingerprint: its index
        {{4, 7, print}, {4, 7, {}}, true},     // a passage without one: the index too
        {{4, 7, {}}, {4, 8, print}, false},    // without one, another index is another passage
        {{4, 7, print}, {5, 7, print}, false}, // never across chapters
    };
    for (const Case &c : cases) {
        EXPECT_EQ(marksPassage(c.mark, c.key), c.found) << c.key.chapter << ' ' << c.key.passage;
    }
    BookmarkStore store(folder);
    store.add({{4, 7, print}, QStringLiteral("words")});
    store.add({{4, 9, other}, QStringLiteral("other")});
    // The stored mark is what is found, so removing it removes the file's own.
    const std::optional<Bookmark> found = store.find({4, 2, print});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->at, (PassageKey{4, 7, print}));
    EXPECT_EQ(found->words, QStringLiteral("words"));
    EXPECT_FALSE(store.find({4, 3, QStringLiteral("0000000000000000")}));
    EXPECT_EQ(store.remove(found->at).size(), 1u);
}

// Two copies of the program marking at the same moment: every mark of both
// survives, and the file stays whole.
TEST_F(StateTest, TwoCopiesMarkingAtOnceKeepEveryMark)
{
    const QString self = QCoreApplication::applicationFilePath();
    constexpr int kEach = 40;
    QProcess a, b;
    a.start(self, {QStringLiteral("--mark"), folder, QStringLiteral("1"), QString::number(kEach)});
    b.start(self, {QStringLiteral("--mark"), folder, QStringLiteral("2"), QString::number(kEach)});
    ASSERT_TRUE(a.waitForFinished(60000) && b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    const auto list = BookmarkStore(folder).load();
    EXPECT_EQ(int(list.size()), 2 * kEach);
}

TEST(BookIdentity, DeclaredPlainIdElseAHashOfThePackage)
{
    const Package one =
        Package::fromBytes(serialize({{QStringLiteral("txt"), QStringLiteral("text1"), 1025, "a"}}));
    const Package two =
        Package::fromBytes(serialize({{QStringLiteral("txt"), QStringLiteral("text1"), 1025, "b"}}));
    BookInfo info;
    info.declared = true;
    info.id = QStringLiteral("org.example.Book");
    EXPECT_EQ(state::bookIdentity(one, info), QStringLiteral("org.example.Book"));
    const QString hashed = state::bookIdentity(one, BookInfo{});
    EXPECT_TRUE(hashed.startsWith(QStringLiteral("book-")));
    EXPECT_EQ(hashed, state::bookIdentity(one, BookInfo{}));
    EXPECT_NE(hashed, state::bookIdentity(two, BookInfo{}));
    // An id that would leave its folder, or hide, is not used as a name.
    for (const char *bad : {"../escape", "a/b", ".hidden", "", "with space"}) {
        info.id = QString::fromLatin1(bad);
        EXPECT_EQ(state::bookIdentity(one, info), hashed) << bad;
    }
}

TEST(StateFolders, FollowTheXdgVariablesAndTheirDefaults)
{
    installBookPackage(
        Package::fromBytes(serialize({{QStringLiteral("txt"), QStringLiteral("text1"), 1025, "a"}})));
    const QString id = state::bookIdentity(bookPackage(), bookInfo());
    const QByteArray home = qgetenv("HOME");
    qputenv("XDG_STATE_HOME", "/tmp/s");
    qputenv("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(state::stateFolder(), QStringLiteral("/tmp/s/%1/%2").arg(state::applicationId(), id));
    EXPECT_EQ(state::dataFolder(),
              QStringLiteral("%1/.local/share/%2/%3").arg(QDir::homePath(), state::applicationId(), id));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(state::stateFolder(),
              QStringLiteral("%1/.local/state/%2/%3").arg(QDir::homePath(), state::applicationId(), id));
    qunsetenv("XDG_DATA_HOME");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QStringLiteral("--mark")) {
        // The second copy: its own marks, one change at a time.
        BookmarkStore store(args[2]);
        const int chapter = args[3].toInt();
        try {
            for (int i = 0; i < args[4].toInt(); ++i)
                store.add(mark(chapter, i));
        } catch (const Failure &failure) {
            std::fprintf(stderr, "%s\n", failure.what());
            return 1;
        }
        return 0;
    }
    if (args.size() == 3 && args[1] == QStringLiteral("--read-only")) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            std::fprintf(stderr, "cannot give up root\n");
            return 1;
        }
        const std::string faults = readOnlyChecks(args[2]);
        std::fprintf(stderr, "%s\n", faults.c_str());
        return faults.empty() ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return hafeztest::runAllTests();
}
