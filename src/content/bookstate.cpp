#include "content/bookstate.h"

#include "content/failure.h"
#include "content/statefiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <algorithm>

namespace content {

namespace {

const QString kResumeFile = QStringLiteral("resume.json");
const QString kBookmarksFile = QStringLiteral("bookmarks.json");
const QString kBookmarksLock = QStringLiteral("bookmarks.lock");
// The files say what they are, so one of another program (or of a later
// format) at the name reads as no file rather than as nonsense.
const QString kResumeFormat = QStringLiteral("reader-resume-1");
const QString kBookmarksFormat = QStringLiteral("reader-bookmarks-1");

// A fingerprint is 16 hexadecimal digits (richtext::passageFingerprint).
constexpr qsizetype kFingerprintLength = 16;
// The words kept with a bookmark are the start of one couplet.
constexpr qsizetype kWordsMax = 200;
// A second copy holding the lock is saving a few hundred bytes: waiting this
// long for it means it is stuck, and a lock older than the stale time is a
// crashed copy's.
constexpr int kLockWaitMs = 3000;
constexpr int kStaleLockMs = 10000;

std::optional<QJsonObject> readObject(const QString &path, qint64 cap, const QString &format)
{
    const std::optional<QByteArray> bytes = state::readSmallFile(path, cap);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    QJsonObject object = doc.object();
    if (object.value(u"format").toString() != format)
        return std::nullopt;
    return object;
}

// An integer in [low, high], or nothing: a number with a fraction, out of
// range, or not a number at all is not trusted.
std::optional<int> boundedInt(const QJsonValue &value, int low, int high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!(d >= low && d <= high) || d != double(int(d)))
        return std::nullopt;
    return int(d);
}

bool isFingerprint(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (text.size() != kFingerprintLength)
        return false;
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

std::optional<PassageKey> readKey(const QJsonObject &object)
{
    const std::optional<int> chapter = boundedInt(object.value(u"chapter"), 1, kChapterMax);
    const std::optional<int> passage = boundedInt(object.value(u"passage"), 0, kPassageMax);
    const QString fingerprint = object.value(u"fingerprint").toString();
    if (!chapter || !passage || !isFingerprint(fingerprint))
        return std::nullopt;
    return PassageKey{*chapter, *passage, fingerprint};
}

void writeKey(QJsonObject &object, const PassageKey &key)
{
    object.insert(u"chapter", key.chapter);
    object.insert(u"passage", key.passage);
    object.insert(u"fingerprint", key.fingerprint);
}

bool bookOrder(const Bookmark &a, const Bookmark &b)
{
    return std::pair(a.at.chapter, a.at.passage) < std::pair(b.at.chapter, b.at.passage);
}

std::vector<Bookmark> readBookmarks(const QString &path)
{
    std::vector<Bookmark> out;
    const std::optional<QJsonObject> object = readObject(path, kBookmarksFileCap, kBookmarksFormat);
    if (!object)
        return out;
    const QJsonArray list = object->value(u"bookmarks").toArray();
    for (const QJsonValue &value : list) {
        if (int(out.size()) == kBookmarksMax)
            break;
        const QJsonObject entry = value.toObject();
        const std::optional<PassageKey> key = readKey(entry);
        if (!key)
            continue; // one bad entry does not cost the others
        const bool known =
            std::any_of(out.cbegin(), out.cend(), [&key](const Bookmark &b) { return b.at == *key; });
        if (!known)
            out.push_back({*key, entry.value(u"words").toString().left(kWordsMax)});
    }
    std::stable_sort(out.begin(), out.end(), bookOrder);
    return out;
}

QByteArray writeBookmarks(const std::vector<Bookmark> &bookmarks)
{
    QJsonArray list;
    for (const Bookmark &bookmark : bookmarks) {
        QJsonObject entry;
        writeKey(entry, bookmark.at);
        entry.insert(u"words", bookmark.words.left(kWordsMax));
        list.append(entry);
    }
    QJsonObject object;
    object.insert(u"format", kBookmarksFormat);
    object.insert(u"bookmarks", list);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace

std::optional<ResumePoint> loadResume(const QString &folder)
{
    const std::optional<QJsonObject> object =
        readObject(folder + u'/' + kResumeFile, kResumeFileCap, kResumeFormat);
    if (!object)
        return std::nullopt;
    const std::optional<PassageKey> key = readKey(*object);
    const std::optional<int> size = boundedInt(object->value(u"textSize"), 0, 1000);
    if (!key || !size)
        return std::nullopt;
    return ResumePoint{*key, *size};
}

void saveResume(const QString &folder, const ResumePoint &point)
{
    QJsonObject object;
    object.insert(u"format", kResumeFormat);
    writeKey(object, point.at);
    object.insert(u"textSize", point.textSize);
    state::replaceFile(folder + u'/' + kResumeFile, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

BookmarkStore::BookmarkStore(QString folder) : m_folder(std::move(folder))
{ }

QString BookmarkStore::filePath() const
{
    return m_folder + u'/' + kBookmarksFile;
}

std::vector<Bookmark> BookmarkStore::load() const
{
    return readBookmarks(filePath());
}

template <class Change>
std::vector<Bookmark> BookmarkStore::change(Change &&apply)
{
    // The lock lives beside the file, so the folder must be there first; a
    // folder that cannot be made is the error the user sees.
    state::makeFolders(m_folder);
    const QString lockPath = m_folder + u'/' + kBookmarksLock;
    QLockFile lock(lockPath);
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs)) {
        // The file that failed is named: the bookmarks when another copy
        // holds them, else the lock file that could not be made.
        if (lock.error() == QLockFile::LockFailedError)
            throw CannotCreateFile(filePath(), QStringLiteral("Another copy of the program is saving it"));
        throw CannotCreateFile(lockPath,
                               lock.error() == QLockFile::PermissionError
                                   ? QStringLiteral("Permission denied")
                                   : QStringLiteral("The lock file cannot be created"));
    }
    // What is on disk now, not what this copy read earlier: the other copy's
    // changes since then are kept.
    std::vector<Bookmark> bookmarks = readBookmarks(filePath());
    apply(bookmarks);
    std::stable_sort(bookmarks.begin(), bookmarks.end(), bookOrder);
    state::replaceFile(filePath(), writeBookmarks(bookmarks));
    return bookmarks;
}

bool marksPassage(const PassageKey &mark, const PassageKey &key)
{
    if (mark.chapter != key.chapter)
        return false;
    if (mark.fingerprint.isEmpty() || key.fingerprint.isEmpty())
        return mark.passage == key.passage;
    return mark.fingerprint == key.fingerprint;
}

std::optional<Bookmark> BookmarkStore::find(const PassageKey &key) const
{
    const std::vector<Bookmark> list = load();
    const auto found = std::find_if(list.cbegin(), list.cend(),
                                    [&key](const Bookmark &b) { return marksPassage(b.at, key); });
    if (found == list.cend())
        return std::nullopt;
    return *found;
}

std::vector<Bookmark> BookmarkStore::add(const Bookmark &bookmark)
{
    return change([&bookmark](std::vector<Bookmark> &bookmarks) {
        std::erase_if(bookmarks, [&bookmark](const Bookmark &b) { return b.at == bookmark.at; });
        if (int(bookmarks.size()) >= kBookmarksMax)
            throw Failure(QStringLiteral("There are already %1 bookmarks").arg(kBookmarksMax));
        bookmarks.push_back(bookmark);
    });
}

std::vector<Bookmark> BookmarkStore::remove(const PassageKey &at)
{
    return change([&at](std::vector<Bookmark> &bookmarks) {
        std::erase_if(bookmarks, [&at](const Bookmark &b) { return b.at == at; });
    });
}

} // namespace content
