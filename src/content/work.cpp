/*
 * Fills the chapter list and sets up the print document. LoadContents passes the staged bytes
 * through a scratch file, decodes them and hands the text to setText, which replaces the old lines
 * only after the whole text is split.
 */
#include "content/work.h"

#include "app/controls.h"
#include "content/failure.h"
#include "content/staging.h"
#include "richtext/codepage.h"
#include "richtext/richedit.h"

#include <QFile>

namespace content {

TForm1 *Form1 = nullptr;

void ContentsList::setText(QStringView text)
{
    // "A\r\n\r\nB\r\n" gives "A", "", "B": after the last break `from` equals the size, so the
    // loop ends without adding an empty line.
    QStringList lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype end = text.indexOf(u"\r\n", from);
        if (end < 0) {
            lines.append(text.mid(from).toString());
            break;
        }
        lines.append(text.mid(from, end - from).toString());
        from = end + 2;
    }
    m_lines = std::move(lines);
}

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(820, 620);

    PrintDocument = new richtext::RichEdit(this);
    PrintDocument->setObjectName(QStringLiteral("RichEdit2"));
    PrintDocument->setGeometry(0, 0, 711, 308);
    app::setChapterLook(PrintDocument);
}

void TForm1::LoadContents(const QString &scratchFile)
{
    EnsureScratchFolder();
    StageResource(u"text1", u"txt", scratchFile);
    QFile file(scratchFile);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = file.errorString();
        DeleteScratchFile(scratchFile);
        throw Failure(QStringLiteral("Cannot open file \"%1\". %2").arg(scratchFile, reason));
    }
    const QByteArray bytes = file.readAll();
    // Closed before the delete below, since Windows refuses to remove a file that is still open.
    file.close();
    ContentsStore.setText(richtext::decodeCodePage(bytes, 1256));
    DeleteScratchFile(scratchFile);
}

} // namespace content
