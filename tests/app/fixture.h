#pragma once
// Shared set-up for the shell's GUI tests: a private scratch folder, a book
// package made in memory with real JPEG pictures, and a recorder that sees the
// message boxes instead of a person.

#include "app/errorbox.h"
#include "content/package.h"
#include "content/scratch.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QRect>
#include <QTemporaryDir>
#include <ostream>
#include <stdexcept>

// Readable failure output for the values the shell's and windows' tests compare.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << 'x' << size.height();
}
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}
inline void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << point.x() << ',' << point.y();
}

namespace testing_shell {

// A real baseline JPEG of the given size and colour.
inline QByteArray jpeg(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG"))
        throw std::runtime_error("no JPEG writer");
    return bytes;
}

inline content::NewEntry picture(const QString &name, QSize size, QColor colour = Qt::darkCyan)
{
    return {QStringLiteral("jpg"), name, 1025, jpeg(size, colour)};
}

inline content::NewEntry text(const QString &name, const QByteArray &bytes)
{
    return {QStringLiteral("txt"), name, 1025, bytes};
}

inline void installPackage(const std::vector<content::NewEntry> &entries)
{
    content::installBookPackage(content::Package::fromBytes(content::serialize(entries)));
}

// Records every box; tests read and clear it.
class BoxRecorder {
public:
    BoxRecorder()
    {
        m_previous = app::setBoxHook([this](const app::Box &box) { boxes.append(box); });
    }
    ~BoxRecorder() { app::setBoxHook(std::move(m_previous)); }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    QStringList texts() const
    {
        QStringList out;
        for (const app::Box &box : boxes)
            out.append(box.text);
        return out;
    }

    QList<app::Box> boxes;

private:
    app::BoxHook m_previous;
};

// A scratch base of our own, so tests never touch the user's; the same for
// the folders where the reader remembers where it stopped and its bookmarks.
class ScratchBase {
public:
    ScratchBase()
    {
        content::scratch::setBaseForTesting(m_dir.path() + QStringLiteral("/base"));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/state")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace testing_shell
