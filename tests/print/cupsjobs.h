#pragma once
// The private print spooler started by with-cups.sh, seen from a test: its
// jobs through the CUPS API, and the files each job left behind.

#include <QString>
#include <string>
#include <vector>

namespace printtest {

struct Job {
    int id = 0;
    QString title; // job-name
    QString printer;
    int state = 0; // ipp_jstate_t (IPP_JSTATE_COMPLETED once printed)
};

// The sandbox's settings from the environment; present() is false outside
// with-cups.sh, and the print tests skip.
struct Sandbox {
    static bool present();
    // Why there is none: what stopped with-cups.sh from starting it, or that
    // the tests do not run under it.
    static std::string absentReason();
    static QString server();          // the spooler with a default printer
    static QString noDefaultServer(); // the one without
    static QString queue();
    static QString pdfDir();   // what cups-pdf wrote, for server()
    static QString spoolDir(); // the documents as sent, for server()
};

// Every job the spooler knows (finished ones too), oldest first.
std::vector<Job> allJobs(const QString &server);
int lastJobId(const QString &server);
// Jobs after `afterId`, oldest first.
std::vector<Job> jobsAfter(const QString &server, int afterId);
// Waits (bounded) until the spooler has no pending or processing job.
bool waitUntilIdle(const QString &server, int timeoutSeconds);

// The document the program sent for the job, as the spooler keeps it.
QString sentDocument(int jobId);
// The PDF cups-pdf made of the job.
QString printedPdf(int jobId);

} // namespace printtest
