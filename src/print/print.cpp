#include "print/print.h"

#include "content/persiantext.h"

#include "content/failure.h"
#include "content/staging.h"
#include "richtext/printlayout.h"
#include "richtext/richedit.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

namespace print {

namespace {

const QString kJobTitle = QStringLiteral("print");

// The page rectangle is in printer pixels, and it was made for a 600 dpi
// printer: 4200 x 6300 of them (7 x 10.5 inches) fit an A4 or Letter page.
// Qt hands every job to the spooler as resolution-free PDF, so the "printer
// pixel" is ours to fix; fixing it keeps a chapter the same size on every
// printer instead of shrinking it on a 1200 dpi one or cutting it on 300 dpi.
constexpr int kPrinterDpi = 600;

// Where kPageRect's area goes on the sheet. Its corner at 100, 100 counts
// from where the printer starts to paint, which leaves the sheet's right and
// bottom margins several times the left and top ones (on A4 0.31 in against
// 1.02 in). The area is centred on the sheet instead: every chapter is a
// print job of its own, printed on one side of loose sheets, so there is no
// binding side to give a wider margin to. In the painter's coordinates, whose
// origin is the corner of the paintable area.
QRect pageRectOnSheet(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QRect paintable = layout.paintRectPixels(kPrinterDpi);
    const QRect sheet = layout.fullRectPixels(kPrinterDpi).translated(-paintable.topLeft());
    return richtext::centredOnPaper(kPageRect.size(), sheet);
}

bool s_printing = false;
// What was asked for while a print ran, to run once it has returned.
std::vector<std::function<void()>> s_afterPrint;

void runAfterPrint()
{
    for (auto &action : std::exchange(s_afterPrint, {}))
        whenNotPrinting(std::move(action));
}

// Marks a print as running for as long as it is in scope, also when it ends
// with an error.
class PrintingScope {
public:
    PrintingScope()
    {
        if (s_printing)
            throw content::Failure(errors::printingInProgress);
        s_printing = true;
    }
    ~PrintingScope()
    {
        s_printing = false;
        // From the event loop, once the handler that printed has returned.
        if (!s_afterPrint.empty())
            QTimer::singleShot(0, QCoreApplication::instance(), runAfterPrint);
    }
    PrintingScope(const PrintingScope &) = delete;
    PrintingScope &operator=(const PrintingScope &) = delete;
};

QPrinterInfo defaultPrinter()
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty())
        throw content::Failure(errors::noDefaultPrinter);
    return info;
}

void dispatchWindowMessages()
{
    // A click that starts another print in here is refused by PrintingScope;
    // anything else (repaints, hot-spots, modal windows) runs as usual.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// One job on `info`. QPrinter falls back to writing a file when it cannot
// reach the printer it was given; that is not the printer the user chose, so
// it counts as a printer that is not valid.
void printJob(const QPrinterInfo &info, const QTextDocument &doc)
{
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat
        || printer.printerName() != info.printerName())
        throw content::Failure(errors::printerNotValid);
    printer.setResolution(kPrinterDpi);
    printer.setFullPage(false);
    // Page numbers as the book writes its digits; the chapter's heading on top.
    // An empty chapter prints as one empty page.
    const bool empty = doc.isEmpty();
    const richtext::PageFurniture furniture{!empty, richtext::runningHeadOf(doc), content::persianBook()};
    const auto result = richtext::printDocument(doc, printer, pageRectOnSheet(printer), kJobTitle,
                                                dispatchWindowMessages, furniture);
    if (result != richtext::PrintResult::Printed)
        throw content::Failure(errors::printerNotValid);
}

} // namespace

bool printing()
{
    return s_printing;
}

void whenNotPrinting(std::function<void()> action)
{
    if (s_printing)
        s_afterPrint.push_back(std::move(action));
    else
        action();
}

void PrintRichText(richtext::RichEdit &control)
{
    PrintingScope scope;
    printJob(defaultPrinter(), *control.formattedDocument());
}

void PrintBook(richtext::RichEdit &printDocument, int chapterCount)
{
    PrintingScope scope;
    // The printer is looked up as the first job starts and kept for the rest
    // of the book, so one book never ends up split over two printers.
    std::optional<QPrinterInfo> printer;
    for (int n = 1; n <= chapterCount; ++n) {
        content::StagedFile chapter = content::StageChapter(n);
        printDocument.loadFromFile(chapter.path());
        try {
            if (!printer)
                printer = defaultPrinter();
            printJob(*printer, *printDocument.formattedDocument());
        } catch (...) {
            // The chapter is deleted only after its job has started.
            chapter.keep();
            throw;
        }
    }
}

} // namespace print
