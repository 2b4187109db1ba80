/*
 * Registers the embedded font files once per process and returns their family name; bookFont gets
 * its family through bookFontFamily, so whichever is called first does the registering.
 */
#include "bookfont.h"

#include <QFontDatabase>
#include <QStringList>

#include <mutex>

namespace richtext {

QString bookFontFamily()
{
    static QString family;
    static std::once_flag once;
    std::call_once(once, [] {
        const char *const files[] = {":/richtext/fonts/Amiri-Regular.ttf", ":/richtext/fonts/Amiri-Bold.ttf",
                                     ":/richtext/fonts/Amiri-Slanted.ttf",
                                     ":/richtext/fonts/Amiri-BoldSlanted.ttf"};
        for (const char *file : files) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            // A negative id means the file did not load. The first file to yield a family sets the
            // name; the rest are still registered, so bold and slanted faces can be matched.
            if (id >= 0 && family.isEmpty()) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty())
                    family = families.front();
            }
        }
        if (family.isEmpty())
            family = QStringLiteral("serif"); // the resource is missing: the system's serif
        // The windows name the body font as the book's word processor did.
        QFont::insertSubstitution(QStringLiteral("B Zar"), family);
    });
    return family;
}

QFont bookFont(qreal pointSize)
{
    QFont f(bookFontFamily());
    f.setPointSizeF(pointSize);
    f.setStyleHint(QFont::Serif);
    return f;
}

} // namespace richtext
