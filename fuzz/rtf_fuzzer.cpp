// Feeds arbitrary bytes to the RTF reader through both of its consumers and
// holds them to the same character sequence, also once the document's text
// is enlarged for the screen. Run under ASan and UBSan.
#include "richtext/positionmap.h"
#include "richtext/rtfload.h"
#include "richtext/textscale.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {
QGuiApplication *app = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = new QGuiApplication(*argc, *argv);
    // Font set-up allocates caches that live to the end; do it before the
    // leak checker starts watching inputs.
    richtext::loadDocument("{\\rtf1 {\\b warm} \\u1587?\\par}");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Every input is read as RTF too, not only those with the header.
    QByteArray rtf = QByteArray("{\\rtf1 ") + QByteArray(bytes.data(), bytes.size());
    for (QByteArrayView input : {bytes, QByteArrayView(rtf)}) {
        const QString text = richtext::loadText(input);
        const auto doc = richtext::loadDocument(input);
        if (richtext::textOf(*doc) != text)
            std::abort();
        richtext::scaleText(*doc, 1.5);
        if (richtext::textOf(*doc) != text)
            std::abort();
    }
    return 0;
}
