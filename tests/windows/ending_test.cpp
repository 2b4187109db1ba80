// The program as a user's desktop runs it: its scratch folder is empty once
// it has ended, by a signal asking it to end as by its own close, and what a
// run that was killed left there goes at the next start.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class ProgramRun {
public:
    explicit ProgramRun(const QString &runtime)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // What the reader remembers is kept there too, never in the user's folders.
        environment.insert(QStringLiteral("XDG_STATE_HOME"), runtime + QStringLiteral("/state"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), runtime + QStringLiteral("/data"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(HAFEZ_PROGRAM), QStringList());
        m_process.waitForStarted();
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    // True when the run ended of itself, normally and with exit code 0.
    bool endedWell()
    {
        return m_process.waitForFinished(20000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

// Waits until `path` exists: the run has reached its splash, the first
// window that stages a picture.
bool waitFor(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(path) && clock.elapsed() < 20000)
        QThread::msleep(20);
    QThread::msleep(300); // its splash picture staged and loaded
    return QFileInfo::exists(path);
}

// Everything under `folder` but the slot locks, which stay for later runs.
QStringList leftIn(const QString &folder)
{
    QStringList left;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".lock")))
            left << QDir(folder).relativeFilePath(path);
    }
    return left;
}

class Ending : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
    }
    QString base() const { return m_runtime.filePath(QStringLiteral("hafez")); }
    QTemporaryDir m_runtime;
};

TEST_F(Ending, ASignalToEndLeavesTheScratchFolderEmpty)
{
    const struct {
        const char *name;
        int number;
    } endings[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto &s : endings) {
        ProgramRun run(m_runtime.path());
        ASSERT_TRUE(waitFor(base() + QStringLiteral("/1"))) << s.name;
        run.signal(s.number);
        EXPECT_TRUE(run.endedWell()) << s.name;
        EXPECT_EQ(leftIn(base()), QStringList()) << s.name;
    }
}

TEST_F(Ending, WhatAKilledRunLeftGoesAtTheNextStart)
{
    {
        ProgramRun killed(m_runtime.path());
        ASSERT_TRUE(waitFor(base() + QStringLiteral("/1")));
        killed.signal(SIGKILL);
        EXPECT_FALSE(killed.endedWell());
    }
    // What it had staged when it died.
    QFile chapter(base() + QStringLiteral("/1/5.rtf"));
    ASSERT_TRUE(chapter.open(QIODevice::WriteOnly));
    chapter.write("{\\rtf1 the last chapter searched}");
    chapter.close();

    ProgramRun next(m_runtime.path());
    ASSERT_TRUE(waitFor(base() + QStringLiteral("/1")));
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral("/1/5.rtf")));
    next.signal(SIGTERM);
    EXPECT_TRUE(next.endedWell());
    EXPECT_EQ(leftIn(base()), QStringList());
}

} // namespace
