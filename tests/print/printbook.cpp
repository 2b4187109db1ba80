#include "printbook.h"

#include "content/scratch.h"

#include <QFile>
#include <zlib.h>

namespace printtest {

QByteArray zlibStream(const QByteArray &bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
                  uLong(bytes.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

void installBook(const std::vector<QByteArray> &chapters)
{
    std::vector<content::NewEntry> entries;
    for (size_t i = 0; i < chapters.size(); ++i)
        entries.push_back({QStringLiteral("rtf"), QStringLiteral("trial%1").arg(i + 1), 1025, zlibStream(chapters[i])});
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
