#pragma once
// The Persian words assistive technology reads for the windows and their
// controls, and that the window titles carry. One word per action in every
// window, so that "close" sounds the same wherever it is pressed.

#include "content/persiantext.h"

#include <QString>

namespace app::names {

// Hot-spots.
inline const QString close = QStringLiteral("بستن");
inline const QString minimise = QStringLiteral("کوچک کردن");
inline const QString findNext = QStringLiteral("جستجوی بعدی");
inline const QString search = QStringLiteral("جستجو");
inline const QString printChapter = QStringLiteral("چاپ");
inline const QString readingView = QStringLiteral("نمای خواندن");

// Controls.
inline const QString contents = QStringLiteral("فهرست");
inline const QString chapter = QStringLiteral("متن");
inline const QString searchText = QStringLiteral("عبارت جستجو");
inline const QString results = QStringLiteral("نتیجه‌ها");
inline const QString page = QStringLiteral("صفحه");

// Window roles, after the application title.
inline const QString mainMenu = QStringLiteral("منوی اصلی");
inline const QString reader = QStringLiteral("فهرست و متن");
inline const QString searchWindow = search;
inline const QString pageViewer = page;
inline const QString bookmarks = QStringLiteral("نشانه‌ها");

// A number in Persian digits, as the interface writes numbers.
inline QString persianNumber(qint64 n)
{
    return content::persianDigits(QString::number(n));
}

} // namespace app::names
