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

namespace {

const char Usage[] = "usage: rtf2txt [--hidden] [--no-notes] [--] FILE\n"
                     "Prints the chapter file's text as the reader sees it, in UTF-8.\n"
                     "  --hidden    keep hidden text (\\v)\n"
                     "  --no-notes  leave out footnote and endnote texts\n";

} // namespace

int main(int argc, char **argv)
{
    richtext::RtfOptions options;
    const char *path = nullptr;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // An argument that looks like an option is never taken for a file
        // name; "--" lets a file whose name starts with '-' through.
        if (!optionsEnd && arg[0] == '-' && arg[1] != '\0') {
            if (std::strcmp(arg, "--") == 0) {
                optionsEnd = true;
            } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
                std::fputs(Usage, stdout);
                return 0;
            } else if (std::strcmp(arg, "--hidden") == 0) {
                options.showHidden = true;
            } else if (std::strcmp(arg, "--no-notes") == 0) {
                options.gatherNotes = false;
            } else {
                std::fprintf(stderr, "rtf2txt: unknown option %s\n%s", arg, Usage);
                return 2;
            }
        } else if (path) {
            std::fprintf(stderr, "rtf2txt: one file at a time\n%s", Usage);
            return 2;
        } else {
            path = arg;
        }
    }
    if (!path) {
        std::fputs(Usage, stderr);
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
