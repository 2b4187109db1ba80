#include "cupsjobs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cups/cups.h>

namespace printtest {

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// A connection to one spooler, closed when it goes out of scope.
class Connection {
public:
    explicit Connection(const QString &server)
        : m_http(httpConnect2(server.toLocal8Bit().constData(), ippPort(), nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr))
    {
    }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    http_t *get() const { return m_http; }

private:
    http_t *m_http;
};

std::vector<Job> fetchJobs(const QString &server, int which)
{
    Connection http(server);
    std::vector<Job> result;
    if (!http.get())
        return result;
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(http.get(), &jobs, nullptr, 0, which);
    for (int i = 0; i < count; ++i)
        result.push_back({jobs[i].id, QString::fromUtf8(jobs[i].title), QString::fromUtf8(jobs[i].dest),
                          int(jobs[i].state)});
    cupsFreeJobs(count, jobs);
    std::sort(result.begin(), result.end(), [](const Job &a, const Job &b) { return a.id < b.id; });
    return result;
}

} // namespace

bool Sandbox::present()
{
    return !env("HAFEZ_CUPS_SANDBOX").isEmpty();
}
QString Sandbox::server()
{
    return env("CUPS_SERVER");
}
QString Sandbox::noDefaultServer()
{
    return env("HAFEZ_CUPS_NODEFAULT_SERVER");
}
QString Sandbox::queue()
{
    return env("HAFEZ_CUPS_QUEUE");
}
QString Sandbox::pdfDir()
{
    return env("HAFEZ_CUPS_PDF_DIR");
}
QString Sandbox::spoolDir()
{
    return env("HAFEZ_CUPS_SPOOL_DIR");
}

std::vector<Job> allJobs(const QString &server)
{
    return fetchJobs(server, CUPS_WHICHJOBS_ALL);
}

int lastJobId(const QString &server)
{
    const auto jobs = allJobs(server);
    return jobs.empty() ? 0 : jobs.back().id;
}

std::vector<Job> jobsAfter(const QString &server, int afterId)
{
    auto jobs = allJobs(server);
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [afterId](const Job &j) { return j.id <= afterId; }),
               jobs.end());
    return jobs;
}

bool waitUntilIdle(const QString &server, int timeoutSeconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(timeoutSeconds) * 1000) {
        if (fetchJobs(server, CUPS_WHICHJOBS_ACTIVE).empty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString sentDocument(int jobId)
{
    return QDir(Sandbox::spoolDir()).filePath(QStringLiteral("d%1-001").arg(jobId, 5, 10, QChar(u'0')));
}

QString printedPdf(int jobId)
{
    // cups-pdf names its files job_<id>-<title>.pdf (Label 1 in its settings).
    return QDir(Sandbox::pdfDir()).filePath(QStringLiteral("job_%1-print.pdf").arg(jobId));
}

} // namespace printtest
