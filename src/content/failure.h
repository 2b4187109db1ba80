#pragma once
// The one kind of failure the program raises. It carries the message the user
// sees in the error box; the event boundary catches it (and anything else) and
// shows it, then the run goes on.

#include <QString>
#include <exception>

namespace content {

class Failure : public std::exception {
public:
    explicit Failure(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// "Resource trial7 not found": the name as the caller asked for it.
class ResourceNotFound : public Failure {
public:
    explicit ResourceNotFound(const QString &name)
        : Failure(QStringLiteral("Resource %1 not found").arg(name))
    { }
};

// A damaged package: bad magic, truncated, offsets outside the file.
// `subject` says whose: "The book inside this program" (the running reader's
// own), "The book inside PROGRAM" or "The package FILE" (files given to the
// publisher's tool).
class DamagedPackage : public Failure {
public:
    DamagedPackage(const QString &subject, const QString &why)
        : Failure(QStringLiteral("%1 is damaged: %2").arg(subject, why))
    { }
};

// "Cannot create file "PATH". REASON"
class CannotCreateFile : public Failure {
public:
    CannotCreateFile(const QString &path, const QString &reason)
        : Failure(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason))
    { }
};

// The inflater's own word for corrupt chapter data.
class InflateError : public Failure {
public:
    InflateError() : Failure(QStringLiteral("error")) { }
};

// A chapter that inflates past the staging limit: a crafted or damaged book.
class ChapterTooLarge : public Failure {
public:
    ChapterTooLarge(int chapter, qint64 limit)
        : Failure(QStringLiteral("Chapter %1 is damaged: it inflates to more than %2")
                      .arg(chapter)
                      .arg(limit >= (qint64(1) << 20) ? QStringLiteral("%1 MiB").arg(limit >> 20)
                                                      : QStringLiteral("%1 bytes").arg(limit)))
    { }
};

} // namespace content
