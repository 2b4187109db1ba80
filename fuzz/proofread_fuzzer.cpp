// Feeds arbitrary bytes to bookpack make's own pass over a chapter: the
// Persian proofreading, its fixes and the check for constructs the reader
// leaves out. A fix must leave an RTF document the reader still reads, and
// fixing what was fixed changes nothing the proofreading could fix again.
// Run under ASan and UBSan.
#include "proofread.h"
#include "richtext/rtfload.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray rtf(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)bookpack::proofreadPersian(rtf);
    (void)bookpack::droppedConstructs(rtf);
    QStringList changes;
    const QByteArray fixed = bookpack::fixPersian(rtf, &changes);
    if (richtext::isRtf(rtf) != richtext::isRtf(fixed))
        std::abort(); // a fix never touches the document's header
    (void)richtext::loadText(fixed);
    for (const bookpack::ChapterFinding &f : bookpack::proofreadPersian(fixed))
        if (f.fixable) {
            std::fprintf(stderr, "left after the fixes: %s: %s\n", qPrintable(f.line), qPrintable(f.message));
            std::abort();
        }
    return 0;
}
