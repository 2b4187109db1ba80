#pragma once
// What a book says of itself: title, author, language, identity and the like.
// A package carries it as resource "BOOK" of type "INFO": UTF-8 text in the
// form of an INI file ([book] keys, then [site1], [site2] with label and url).
// Packages made before it existed carry none; they read as an empty BookInfo
// and every consumer falls back to what it did before.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace content {

class Package;

struct BookSite {
    QString label;
    QString url;
};

struct BookInfo {
    bool declared = false; // the package carries its metadata
    QString title;
    QString titleEnglish; // the title in English, for a book in another language (desktop entry)
    QString author;
    QString language; // "fa", "ar", "en", ... as declared; empty when unknown
    QString id;       // reverse-domain identity, e.g. "org.example.mybook"
    QString version;
    QString license;
    QString maintainer; // "Name <address>", who answers for the book's Debian package
    QString motto;
    QString cover; // manuscript file names, kept for the tools
    QString page;
    std::vector<int> falChapters; // ascending, no duplicates
    std::vector<BookSite> sites;  // site1, site2, ... in order

    bool isPersian() const { return language == u"fa"; }
};

// Reads metadata text. Unknown keys are collected in `unknown` (as
// "section/key") when given; values are trimmed. Throws Failure for text that
// is not UTF-8, too large, or has a malformed `fal` range list.
BookInfo parseBookInfo(QByteArrayView text, QStringList *unknown = nullptr);
// The text form parseBookInfo reads back; keys in a fixed order, so the same
// metadata always gives the same bytes.
QByteArray serializeBookInfo(const BookInfo &info);
// The keys of the [book] section.
const QStringList &bookInfoKeys();
// A chapter-range list such as "1-495" or "1-10,12,20-30". Throws Failure.
std::vector<int> parseChapterRanges(QStringView text);

// The metadata of `package`; an empty BookInfo when it carries none or when
// what it carries cannot be read (a damaged resource never stops the program).
BookInfo bookInfo(const Package &package);
// The metadata of the running program's book (bookPackage()); cheap enough
// to ask again wherever it is needed.
BookInfo bookInfo();
// The same, or an empty BookInfo (declared false) when there is no book to
// read it from (a program without one, a test's; its first staging says so):
// for those who then behave as for a book without metadata.
BookInfo bookInfoIfAny();

// Resource type and name under which a package stores the metadata.
inline constexpr char kBookInfoType[] = "INFO";
inline constexpr char kBookInfoName[] = "BOOK";

} // namespace content
