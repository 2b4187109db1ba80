/*
 * Lets print tests look at a CUPS spooler and find the files a job leaves behind. The environment
 * names the sandbox's servers, queue and directories, and nothing is cached, so each call reads it
 * afresh. Job queries open a connection of their own, page through Get-Jobs answers and return
 * jobs in ascending id order without duplicates. A test can note the last job id, print, wait for
 * the queue to empty and then ask for the jobs after that id.
 */
#include "cupsjobs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cups/cups.h>
#include <iterator>
#include <string>

namespace printtest {

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// A connection to one spooler, closed when it goes out of scope.
class Connection {
public:
    // Blocks for up to 30 seconds while connecting. On failure m_http stays null, so test get()
    // before use.
    explicit Connection(const QString &server)
        : m_http(httpConnect2(server.toLocal8Bit().constData(), ippPort(), nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr))
    { }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    // A copy would close the same handle twice.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    http_t *get() const { return m_http; }

private:
    http_t *m_http;
};

QString lastPathPart(const char *uri)
{
    const QString s = QString::fromUtf8(uri ? uri : "");
    return s.mid(s.lastIndexOf(u'/') + 1);
}

// One Get-Jobs request for jobs from `firstId` on. The spooler answers with
// at most 500 jobs at a time (its Get-Jobs limit), oldest first.
std::vector<Job> fetchPage(http_t *http, const char *which, int firstId)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, which);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "first-job-id", firstId);
    // cupsd keeps only some attributes of a finished job in memory and leaves
    // job-name out of its answer unless the request makes it load the job from
    // disk; asking for this set (the one the CUPS library's own job listing
    // asks for) does.
    static const char *const wanted[] = {
        "document-format",           "job-id",           "job-k-octets",      "job-name",
        "job-originating-user-name", "job-printer-uri",  "job-priority",      "job-state",
        "time-at-completed",         "time-at-creation", "time-at-processing"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
                  nullptr, wanted);
    // cupsDoRequest frees the request itself, so only the response is deleted below. A null
    // response skips the loop and yields an empty page.
    ipp_t *response = cupsDoRequest(http, request, "/");
    std::vector<Job> jobs;
    Job job;
    // Stores the job gathered so far and starts a blank one. The id check drops groups that held
    // no job, such as the operation attributes ahead of the first separator.
    auto flush = [&] {
        if (job.id > 0)
            jobs.push_back(job);
        job = Job{};
    };
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char *name = ippGetName(a);
        if (!name) { // a separator between two jobs
            flush();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        const std::string n = name;
        if (n == "job-id")
            job.id = ippGetInteger(a, 0);
        else if (n == "job-name")
            job.title = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (n == "job-state")
            job.state = ippGetInteger(a, 0);
        else if (n == "job-printer-uri")
            job.printer = lastPathPart(ippGetString(a, 0, nullptr));
    }
    // No separator follows the last job, so it is stored here.
    flush();
    ippDelete(response);
    return jobs;
}

// Asks for pages until one comes back empty. Without a connection the result is empty too.
std::vector<Job> fetchJobs(const QString &server, const char *which, int firstId = 1)
{
    Connection http(server);
    std::vector<Job> result;
    if (!http.get())
        return result;
    for (;;) {
        const std::vector<Job> page = fetchPage(http.get(), which, firstId);
        if (page.empty())
            break;
        result.insert(result.end(), page.begin(), page.end());
        // Starting from firstId makes the next request begin higher whatever the page holds, so
        // the loop advances. If the highest id is 500, the next page starts at 501.
        int last = firstId;
        for (const Job &j : page)
            last = std::max(last, j.id);
        firstId = last + 1;
    }
    std::sort(result.begin(), result.end(), [](const Job &a, const Job &b) { return a.id < b.id; });
    // unique only removes neighbours, so the sort by id has to come first.
    result.erase(
        std::unique(result.begin(), result.end(), [](const Job &a, const Job &b) { return a.id == b.id; }),
        result.end());
    return result;
}

} // namespace

std::string Sandbox::absentReason()
{
    const QByteArray error = qgetenv("HAFEZ_CUPS_SANDBOX_ERROR");
    if (!error.isEmpty())
        return "no private print spooler: " + error.toStdString();
    return "no private print spooler (run under tests/print/with-cups.sh)";
}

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
    return fetchJobs(server, "all");
}

int lastJobId(const QString &server)
{
    // Relies on fetchJobs sorting by id, which puts the highest last; 0 means no jobs were found.
    const auto jobs = allJobs(server);
    return jobs.empty() ? 0 : jobs.back().id;
}

std::vector<Job> jobsAfter(const QString &server, int afterId)
{
    // The bound is exclusive: afterId 7 asks from job 8, and 0 asks from job 1.
    return fetchJobs(server, "all", afterId + 1);
}

bool waitUntilIdle(const QString &server, int timeoutSeconds)
{
    QElapsedTimer clock;
    clock.start();
    // The time limit is checked only between polls, so a slow request can overrun it. A timeout of
    // 0 returns false without asking.
    while (clock.elapsed() < qint64(timeoutSeconds) * 1000) {
        if (fetchJobs(server, "not-completed").empty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString sentDocument(int jobId)
{
    // Pads the id with zeros to five digits: job 42 gives d00042-001, the job's first document.
    return QDir(Sandbox::spoolDir()).filePath(QStringLiteral("d%1-001").arg(jobId, 5, 10, QChar(u'0')));
}

QString printedPdf(int jobId)
{
    // cups-pdf names its files job_<id>-<title>.pdf (Label 1 in its settings).
    return QDir(Sandbox::pdfDir()).filePath(QStringLiteral("job_%1-print.pdf").arg(jobId));
}

} // namespace printtest
