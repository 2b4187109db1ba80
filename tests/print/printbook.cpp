#include "printbook.h"

#include "content/package.h"
#include "content/scratch.h"

#include <QFile>

namespace printtest {

void installBook(const std::vector<QByteArray> &chapters)
{
    std::vector<content::NewEntry> entries;
    for (size_t i = 0; i < chapters.size(); ++i)
        entries.push_back(content::chapterEntry(int(i) + 1, chapters[i]));
    content::installBookPackage(content::Package::fromBytes(content::serialize(entries)));
}

QByteArray numberedChapter(int lines)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24\n";
    for (int i = 1; i <= lines; ++i)
        rtf += QStringLiteral("L%1 a rose without a thorn in the garden of verse\\par\n").arg(i, 4, 10, QChar(u'0')).toLatin1();
    rtf += "}";
    return rtf;
}

QByteArray corpusFile(const QString &name)
{
    QFile file(QStringLiteral(HAFEZ_SHARED_DIR "/rtf-corpus/files/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

ScratchBase::ScratchBase()
{
    content::scratch::setBaseForTesting(m_dir.path() + QStringLiteral("/scratch"));
}

ScratchBase::~ScratchBase()
{
    content::scratch::setBaseForTesting(QString());
}

} // namespace printtest
