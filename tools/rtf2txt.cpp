// Prints a chapter file's character sequence (RTF or plain text) as UTF-8,
// through the reader's own code path: block separators as newlines, table
// frame markers as QTextDocument has them (U+FDD0, U+FDD1).
#include "richtext/rtfload.h"
#include "richtext/rtfreader.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    richtext::RtfOptions options;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hidden") == 0)
            options.showHidden = true;
        else if (std::strcmp(argv[i], "--no-notes") == 0)
            options.gatherNotes = false;
        else if (!path)
            path = argv[i];
    }
    if (!path) {
        std::fprintf(stderr, "usage: rtf2txt [--hidden] [--no-notes] FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rtf2txt: cannot read %s: %s\n", path, qPrintable(file.errorString()));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    QString text = richtext::loadText(bytes, options);
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const QByteArray out = text.toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
