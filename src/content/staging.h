#pragma once
// Resource staging: every resource reaches a control as a file in the scratch
// folder. The folder is private to the user and to this running copy of the
// program (see scratch.cpp for how it is chosen and checked).

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <utility>

namespace content {

// The most one chapter may inflate to. The largest chapter of the large test
// book inflates to 636,591 bytes, so 64 MiB leaves a hundredfold headroom for
// real books. Deflate inflates up to about a thousandfold, so without a limit a
// 2 MB crafted chapter writes 2 GiB to the scratch folder and the rich-text
// control then needs ten times that to load it.
inline constexpr qint64 kChapterLimit = qint64(64) << 20;

// The fixed scratch file names, one per use. The extension of a picture's file
// is what chooses its decoder.
inline constexpr QStringView kSplashPictureFile = u"1.jpg";
inline constexpr QStringView kMenuPictureFile = u"2.jpg";
inline constexpr QStringView kSearchPictureFile = u"3.jpg";
inline constexpr QStringView kReaderPictureFile = u"4.jpg";
inline constexpr QStringView kViewerPictureFile = u"5.jpg";
inline constexpr QStringView kBookmarksPictureFile = u"6.jpg";
inline constexpr QStringView kReaderContentsFile = u"1.txt"; // the reader's creation
inline constexpr QStringView kMenuContentsFile = u"x.txt";   // every show of the main menu
inline constexpr QStringView kViewerPageFile = u"1.htm";
inline constexpr QStringView kChapterFile = u"5.rtf"; // shared by every chapter staging

// A staged scratch file. It is deleted when the guard's scope ends, however
// it ends, unless keep() was called for the uses where the file must stay (the
// last chapter searched, a print job that failed to start). Deleting ignores
// failures, as every scratch deletion does.
class [[nodiscard]] StagedFile {
public:
    explicit StagedFile(QString path) : m_path(std::move(path)) { }
    StagedFile(StagedFile &&other) noexcept
        : m_path(std::move(other.m_path)), m_kept(std::exchange(other.m_kept, true))
    { }
    StagedFile &operator=(StagedFile &&) = delete;
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;
    ~StagedFile();

    const QString &path() const { return m_path; }
    // The file outlives the guard.
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// The scratch folder of this run: "<base>/<slot>", created 0700.
QString ScratchFolder();
// Full path of a fixed scratch file name (kChapterFile, ...).
QString ScratchFile(QStringView fileName);

// Creates the scratch folder if it is missing. Failures are ignored here; they
// show up as cannot-create-file at the next staging step.
void EnsureScratchFolder();
// Opens the resource first, then creates (empties) `file` and copies the bytes.
// Throws ResourceNotFound (previous file untouched), CannotCreateFile or a
// write failure (the partial file deleted).
StagedFile StageResource(QStringView name, QStringView type, const QString &file);
// Creates (empties) ScratchFile(kChapterFile) first, then inflates resource
// "trial"+n of type "rtf" into it in 4096-byte steps. Throws ResourceNotFound
// (file left empty), InflateError ("error"), ChapterTooLarge, CannotCreateFile
// or a write failure; on every failure but the missing chapter the file is
// deleted. A stream cut short stages what inflated, without error.
StagedFile StageChapter(int n);
// Same, into any path (tests, benchmarks, tools). With `inflated`, the bytes
// written are also left there (its storage reused), for a caller that would
// otherwise read the file straight back; on failure it holds nothing sure.
StagedFile StageChapterTo(int n, const QString &file, QByteArray *inflated = nullptr);
// Deletes a scratch file; failures are ignored.
void DeleteScratchFile(const QString &file);

// Which picture resource a window shows, and where it is staged. A book may
// carry each picture "imageK" a second time as "imageK@2x", with twice the
// pixels each way, for screens that show more than one device pixel per
// logical pixel; on such a screen that one is taken, staged as "K@2x.jpg"
// beside "K.jpg". A book without it shows "imageK" everywhere, as before.
struct PictureChoice {
    QString name;        // resource of type "jpg"
    QString scratchName; // scratch file name
    int pixelRatio = 1;  // device pixels per logical pixel of the picture
};
PictureChoice ChoosePicture(const QString &name, const QString &scratchName, qreal screenPixelRatio);

// Tests: a lower chapter limit, so a small stream can cross it; 0 restores it.
void setChapterLimitForTesting(qint64 bytes);

} // namespace content
