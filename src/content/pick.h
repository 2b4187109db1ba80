#pragma once
// Two ways to pick a chapter other than the contents list: the fal (the
// Divan opened at a poem drawn by chance) and a number typed by the reader.

#include <QStringView>

#include <vector>

class QRandomGenerator;

namespace content {

struct BookInfo;

// The chapters the book offers for the fal, those of 1..chapterCount it
// declares (for the Divan its ghazals, never the credits chapter). Empty for
// a book that declares none: such a book has no fal.
std::vector<int> falPool(const BookInfo &info, int chapterCount);

// One chapter of `pool`, each equally likely; 0 for an empty pool. The
// generator is the caller's: the program's is seeded by the system, so no two
// runs draw alike, and a test may give a seeded one.
int drawFal(const std::vector<int> &pool, QRandomGenerator &generator);

// A chapter number typed in Latin, Persian (U+06F0..) or Arabic-Indic
// (U+0660..) digits, spaces around it allowed; 0 for anything else, and for
// a number outside 1..chapterCount.
int parseChapterNumber(QStringView text, int chapterCount);

} // namespace content
