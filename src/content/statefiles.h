#pragma once
// Where the program keeps what it remembers of a book between runs, and the
// two ways it touches those files: a bounded, link-refusing read and an
// atomic replace.
//
//   $XDG_STATE_HOME/<application id>/<book identity>/   where the reader was
//   $XDG_DATA_HOME/<application id>/<book identity>/    the reader's bookmarks
//
// (defaults ~/.local/state and ~/.local/share). The files there are the
// user's, but anything may have put something at their names: a file of
// another program, a huge one, a link, a FIFO. Reading them must never
// crash, block or follow a link; a file that cannot be trusted reads as no
// file, and the next save replaces it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace content {

class Package;
struct BookInfo;

namespace state {

// The book's folder name: its declared identity when it has one that is a
// plain file name (letters, digits, '.', '-', '_', not starting with '.', at
// most 128 characters), else "book-" and a hash of the package's resources,
// so two undeclared books never share their state.
QString bookIdentity(const Package &package, const BookInfo &info);

// The folders for the running book (bookPackage(), bookInfo()); nothing is
// created. The base folder is the XDG variable when it holds an absolute
// path, else its default under $HOME.
QString stateFolder();
QString dataFolder();

// The same for any identity under a given base, for tests and the two above.
QString bookFolder(const QString &base, const QString &identity);

// The file's bytes; nothing when it is missing, not a regular file, a
// symbolic link, larger than `cap` bytes, or unreadable. Never blocks on a
// FIFO or a device.
std::optional<QByteArray> readSmallFile(const QString &path, qint64 cap);

// Replaces the file with `bytes` through a temporary file renamed into place,
// so a reader (or a second copy of the program) sees the old file or the new
// one, never a part. Creates the missing folders (mode 0700). Throws Failure
// naming the file and the reason.
void replaceFile(const QString &path, const QByteArray &bytes);

// Every missing folder on the way to `folder`, mode 0700 as the XDG rules
// ask; those that exist are left as they are. Throws Failure.
void makeFolders(const QString &folder);

// The application id the folders are named by.
QString applicationId();

} // namespace state
} // namespace content
