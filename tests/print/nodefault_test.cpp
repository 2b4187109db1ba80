// Printing when the spooler has a printer but no default printer. This
// program talks to the sandbox's second spooler (testmain.cpp points
// CUPS_SERVER at it before anything reads it).

#include "content/failure.h"
#include "content/staging.h"
#include "cupsjobs.h"
#include "honest.h"
#include "print/print.h"
#include "printbook.h"
#include "richtext/richedit.h"

#include <QFile>
#include <QPrinterInfo>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace printtest;

namespace {

const QString &kNoDefault = print::errors::noDefaultPrinter;

class NoDefaultPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Sandbox::present())
            HAFEZ_SKIP_OR_FAIL_IN_CI(Sandbox::absentReason());
        ASSERT_EQ(qEnvironmentVariable("CUPS_SERVER"), Sandbox::noDefaultServer());
        // The spooler has the queue; it just is nobody's default.
        ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(Sandbox::queue()));
        ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull());
        ASSERT_TRUE(m_scratch.valid());
        m_before = lastJobId(Sandbox::noDefaultServer());
        m_beforeMain = lastJobId(Sandbox::server());
    }

    void expectNothingPrinted()
    {
        EXPECT_TRUE(jobsAfter(Sandbox::noDefaultServer(), m_before).empty());
        EXPECT_TRUE(jobsAfter(Sandbox::server(), m_beforeMain).empty());
        EXPECT_FALSE(print::printing());
    }

    ScratchBase m_scratch;
    int m_before = 0, m_beforeMain = 0;
};

std::optional<QString> failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const content::Failure &e) {
        return e.message();
    }
    return std::nullopt;
}

} // namespace

TEST_F(NoDefaultPrinter, ChapterPrintFailsAndPrintsNothing)
{
    richtext::RichEdit view;
    view.loadFromBytes(numberedChapter(3));
    EXPECT_EQ(failureOf([&] { print::PrintRichText(view); }), kNoDefault);
    expectNothingPrinted();
}

// The book stops at its first chapter; that chapter stays staged, since the
// scratch file is deleted only after a job has started.
TEST_F(NoDefaultPrinter, BookPrintStopsAtTheFirstChapterAndLeavesItStaged)
{
    const QByteArray first = numberedChapter(3);
    installBook({first, numberedChapter(4)});
    content::EnsureScratchFolder();
    richtext::RichEdit printDocument;
    EXPECT_EQ(failureOf([&] { print::PrintBook(printDocument, 2); }), kNoDefault);
    expectNothingPrinted();

    QFile staged(content::ScratchFile(u"5.rtf"));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(staged.readAll(), first);
}
