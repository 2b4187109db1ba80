/*
 * Loads the contents lines by way of a scratch file: stage the resource, read it back, decode it
 * and hand the text to the store.
 */
#include "windows/work.h"

#include "app/controls.h"
#include "content/contents.h"
#include "content/failure.h"
#include "content/package.h"
#include "content/staging.h"
#include "richtext/codepage.h"
#include "richtext/richedit.h"

#include <QFile>

namespace windows {

TForm1 *Form1 = nullptr;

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
    content::EnsureScratchFolder();
    // Kept in a named variable so the staged copy lasts until the function ends; file, declared
    // later, is closed first.
    const content::StagedFile staged = content::StageResource(u"text1", u"txt", scratchFile);
    QFile file(scratchFile);
    if (!file.open(QIODevice::ReadOnly))
        throw content::Failure(
            QStringLiteral("Cannot open file \"%1\". %2").arg(scratchFile, file.errorString()));
    // Both arguments are evaluated before setText runs, so a throw from either leaves the old
    // lines in place.
    ContentsStore.setText(richtext::decodeCodePage(file.readAll(), 1256),
                          content::lastChapter(content::bookPackage()));
}

} // namespace windows
