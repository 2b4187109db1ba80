#pragma once
// bookpack make --deb: a Debian package of one book's own program, named
// after the book's identity, with its desktop entry, icons, AppStream
// metainfo, manual page, copyright and changelog, built with dpkg-deb.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bookpack {

struct MadeBook;

// The package's name for a book identity: "org.example.MyBook" gives
// "org.example.mybook". Empty when the identity cannot make one.
QString debianName(const QString &id);

// Runs a tool of the system (in `dir`, if given) and returns its standard
// output. Throws content::Failure with its error output when it cannot be
// started, does not end within two minutes or ends otherwise than with 0.
QByteArray runTool(const QString &program, const QStringList &args, const QString &dir = QString());

// Writes NAME_VERSION_ARCH.deb into `folder` and returns its path. `program`
// is the bound program, without symbols. Throws content::Failure.
QString writeDebianPackage(const MadeBook &book, const QByteArray &program, const QString &folder);

} // namespace bookpack
