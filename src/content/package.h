#pragma once
// The content package: named, typed resources carried inside the program file.
//
// Layout (all integers little-endian):
//   header   "HFZBOOK1" u32 entryCount
//   entries  entryCount x { u16 typeLen, u16 nameLen, u16 language, u16 reserved,
//                           u64 offset, u64 size, type bytes, name bytes }
//   data     the resource bytes; offset is from the start of the package
// A program carries its package at its end, followed by a 24-byte trailer:
//   u64 packageOffset (from the start of the file), u64 packageSize, "HFZTAIL1"
//
// Types and names are stored upper case (ASCII); lookups ignore case.
// Package bytes are untrusted: every offset and length is checked before use.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class QIODevice;

namespace content {

struct Entry {
    QByteArray type; // upper case
    QByteArray name; // upper case
    quint16 language = 0;
    QByteArrayView bytes; // view into the package's storage; valid while the package lives
};

// What a damaged-package message calls what is damaged: the running
// program's own book, the book inside another program file, a package file.
QString bookInThisProgram();
QString bookInside(const QString &program);
QString packageFile(const QString &path);

class Package {
public:
    // Parses package bytes (a copy or a mapping kept alive by `storage`).
    // Throws DamagedPackage, which names `subject` (see failure.h).
    static Package parse(std::shared_ptr<const QByteArray> storage,
                         const QString &subject = bookInThisProgram());
    static Package fromBytes(QByteArray bytes, const QString &subject = bookInThisProgram());
    // A package file written by `bookpack build`. Throws Failure.
    static Package fromPackageFile(const QString &path);
    // The package at the end of a program file; `subject` as for parse, by
    // default "The book inside PATH". Throws Failure.
    static Package fromProgramFile(const QString &path, const QString &subject = {});
    // Either of the two above, decided by the file's trailer.
    static Package fromAnyFile(const QString &path);

    const std::vector<Entry> &entries() const { return m_entries; }
    // Case-insensitive lookup; nullptr when absent.
    const Entry *find(QStringView name, QStringView type) const;
    // Read-only stream over the resource's bytes. Throws ResourceNotFound naming `name`.
    std::unique_ptr<QIODevice> open(QStringView name, QStringView type) const;

private:
    std::shared_ptr<const QByteArray> m_storage;
    std::vector<Entry> m_entries;
};

// Writing packages (the build and `bookpack`).
struct NewEntry {
    QString type, name;
    quint16 language = 1025;
    QByteArray bytes;
};
// Throws Failure for two entries of the same type and name: lookups ignore
// case, so "image1" and "IMAGE1" are the same name and one would be hidden.
QByteArray serialize(const std::vector<NewEntry> &entries);
// Chapter n as the package stores it: resource "TRIAL<n>" of type "RTF", the
// RTF as one zlib stream at maximum compression (header 78 DA). Throws Failure.
NewEntry chapterEntry(int n, const QByteArray &rtf);
// Bytes of `program` without any package it carries. Throws DamagedPackage
// naming `subject` when its trailer does not fit.
QByteArrayView stripPackage(QByteArrayView program, const QString &subject = bookInThisProgram());
// `reader` (with or without a package) followed by `package` and the trailer.
QByteArray bindProgram(QByteArrayView reader, QByteArrayView package);

// The package the program reads its book from. By default the one carried by
// the running executable; tests install another.
const Package &bookPackage();
void installBookPackage(Package package);
// Counts the installations: what is worked out once from the book (its
// identity, a hash of the whole package) knows when to work it out again.
int bookPackageGeneration();

} // namespace content
