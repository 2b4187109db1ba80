// temporary probe, not committed
#include "app/application.h"
#include "app/errorbox.h"
#include "content/package.h"
#include "content/staging.h"
#include "richtext/richedit.h"
#include "timing.h"
#include "windows/book.h"
#include "windows/search.h"
#include "windows/work.h"
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTextDocument>
#include <zlib.h>
#include <cstdio>
#include <sys/resource.h>

static QByteArray jpeg(QSize size) {
    QImage image(size, QImage::Format_RGB32); image.fill(Qt::darkCyan);
    QByteArray bytes; QBuffer b(&bytes); b.open(QIODevice::WriteOnly); image.save(&b, "JPG"); return bytes;
}
// compressBound() gives the worst-case length, so the buffer holds whatever compress2() writes;
// compress2() then sets size to the real length and the array is cut to it.
static QByteArray deflated(const QByteArray &in) {
    uLongf size = compressBound(uLong(in.size())); QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2((Bytef*)out.data(), &size, (const Bytef*)in.constData(), uLong(in.size()), 6); out.resize(qsizetype(size)); return out;
}
// The high-water mark of resident memory, in kilobytes on Linux. It never falls, so a later figure
// includes the peaks before it, and only a rise between two prints tells of new memory.
static long peakKb() { rusage u{}; getrusage(RUSAGE_SELF, &u); return u.ru_maxrss; }

int main(int argc, char **argv) {
    // Has to come before the Application, since Qt picks its platform plugin while that is
    // constructed; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app::Application application(argc, argv);
    app::setBoxHook([](const app::Box &box) { std::fprintf(stderr, "box: %s\n", qPrintable(box.text)); });
    // The size is cut to whole millions before the multiplication: 2.5 asks for 2000000 bytes.
    const qsizetype target = qsizetype(argc > 1 ? atof(argv[1]) : 40) * 1000000;
    const bool plain = argc > 2 && QByteArrayView(argv[2]) == "plain";
    QByteArray rtf = plain ? QByteArray() : QByteArray("{\\rtf1\\ansi\\ansicpg1256\\deff0{\\fonttbl{\\f0\\fnil\\fcharset178 B Zar;}}\\rtlpar ");
    const QByteArray fa = "\\'c7\\'e1\\'c7 \\'ed\\'c7 \\'c7\\'ed\\'e5\\'c7 \\'c7\\'e1\\'d3\\'c7\\'DE\\'ED \\'C7\\'CF\\'D1 \\'DF\\'C3\\'D3\\'C7 \\'E6 \\'E4\\'C7\\'E6\\'E1\\'E5\\'C7 ";
    const QByteArray en = "Though love seemed easy at first, then came difficulties. ";
    // rep lengthens the paragraphs without changing the target size, so a larger one gives fewer,
    // longer paragraphs; plain text ignores it.
    int k = 0; const int rep = argc > 4 ? atoi(argv[4]) : 1;
    // The size is tested before each paragraph, so the text may pass the target by up to one. With
    // rep 1 an English paragraph is 5 * 58 + 6 = 296 bytes.
    while (rtf.size() < target) {
        if (plain) { rtf += (k % 2 ? QByteArray("English line of the chapter, with words. ").repeated(6) : QByteArray("\xd8\xa7\xd9\x84\xd8\xa7 \xd9\x8a\xd8\xa7 \xd8\xa7\xd9\x8a\xd9\x87\xd8\xa7 ").repeated(12)) + "\n"; }
        else rtf += (k % 2 ? en.repeated(5 * rep) : fa.repeated(3 * rep)) + "\\par\r\n";
        ++k;
    }
    // Word mode replaces the generated text with a file's head and its body repeated up to the
    // target. The path is the fifth argument, so the third and fourth must be given too. The body
    // stops before the last brace, which is added back once after the last copy.
    if (argc > 2 && QByteArrayView(argv[2]) == "word") {
        QFile f(QString::fromLocal8Bit(argv[5])); f.open(QIODevice::ReadOnly); QByteArray w = f.readAll();
        const qsizetype a = w.indexOf("\\sftnbj"), b = w.lastIndexOf('}');
        QByteArray body = w.mid(a + 9, b - a - 9);
        rtf = w.left(a + 9);
        while (rtf.size() < target) rtf += body;
        std::printf("word body %lld\n", (long long)body.size());
    }
    if (!plain) rtf += "}";
    std::vector<content::NewEntry> entries{
        {"jpg", "image3", 1025, jpeg({640, 251})}, {"jpg", "image4", 1025, jpeg({800, 600})},
        {"txt", "text1", 1025, QByteArray("1.\tsmall\r\n2.\tbig\r\n")},
        {"rtf", "trial1", 1025, deflated("{\\rtf1 small\\par}")}, {"rtf", "trial2", 1025, deflated(rtf)}};
    content::installBookPackage(content::Package::fromBytes(content::serialize(entries)));
    std::printf("chapter: %lld bytes, %d paragraphs, peak so far %ld MB\n", (long long)rtf.size(), k, peakKb()/1024);
    rtf = QByteArray();
    windows::Form1 = new windows::TForm1; windows::bookf = new windows::Tbookf; windows::searchf = new windows::Tsearchf;
    windows::Tbookf &reader = *windows::bookf;
    reader.Show(); QTest::qWaitForWindowExposed(&reader);
    bench::Clock click;
    // Rows count from 0, so this picks the second contents line, the big chapter.
    reader.ListBox1->setCurrentRow(1);
    std::printf("ListBox1Click returned after %.0f ms, text %d chars, peak %ld MB\n", click.ms(), reader.RichEdit1->textLength(), peakKb()/1024);
    if (qEnvironmentVariableIsSet("PROBE_END")) {
        QTest::qWait(100);
        bench::Clock e; QTest::keyClick(reader.RichEdit1, Qt::Key_End, Qt::ControlModifier); QCoreApplication::processEvents();
        std::printf("Ctrl+End right after: %.0f ms\n", e.ms());
        // The generated text has no such word, so the find has to run through all of it.
        bench::Clock f; reader.Edit1->setText(QStringLiteral("zzzq")); reader.Button2Click();
        std::printf("find to the end: %.0f ms\n", f.ms());
        return 0;
    }
    // A blocked event loop shows as a late tick: with the 20 ms timer, a gap of 320 ms means about
    // 300 ms without events being served.
    double last = click.ms(), worst = 0, worstAt = 0; int ticks = 0;
    QTimer t; t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] { double now = click.ms(); if (now - last > worst) { worst = now - last; worstAt = now; } last = now; ++ticks; });
    t.start();
    double lastSize = 0; int sizes = 0; double h = 0;
    // Connected after the click, so size changes made during the click itself are not counted.
    QObject::connect(reader.RichEdit1->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, [&](const QSizeF &s) { lastSize = click.ms(); ++sizes; h = s.height(); });
    bench::Clock run;
    // The third argument is in seconds.
    const double limit = argc > 3 ? atof(argv[3]) * 1000 : 30000;
    while (run.ms() < limit) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The first figure counts from the start of the loop, but both "at" times count from the
    // click.
    std::printf("after %.0f ms: worst gap %.0f ms at %.0f, %d ticks, %d size changes, last at %.0f ms, height %.0f, peak %ld MB\n", run.ms(), worst, worstAt, ticks, sizes, lastSize, h, peakKb()/1024);
    QTest::keyClick(reader.RichEdit1, Qt::Key_End);
    bench::Clock end; QCoreApplication::processEvents();
    std::printf("End key: %.0f ms\n", end.ms());
    return 0;
}
