#pragma once
// What bookpack make reads in a chapter's RTF beyond what the reader shows:
// the characters of its text with the bytes that write them, so that a
// Persian manuscript's typing slips can be reported by line and corrected in
// place, with every other byte of the chapter left as the word processor
// wrote it; and the constructs whose text or pictures the reader drops.

#include <QByteArray>
#include <QString>
#include <vector>

namespace bookpack {

// One finding of the proofreading or of a chapter's check.
struct ChapterFinding {
    QString line; // "line 3", "note 2", or empty for the whole chapter
    QString message;
    bool fixable = false;
};

// Persian proofreading of an RTF chapter: Arabic yeh and kaf, tatweel,
// private-use characters and direction marks inside words, a space before a
// half-space (ZWNJ), mixed digit sets in a line, doubled spaces. Lines are
// the chapter's paragraphs in the order the word processor wrote them, notes
// counted apart.
std::vector<ChapterFinding> proofreadPersian(const QByteArray &rtf);
// The chapter with the fixable findings corrected: Persian yeh and kaf for
// the Arabic letters, no tatweel, a half-space for a private-use character
// or a direction mark inside a word, no space before a half-space, single
// spaces. `changes` receives one line per kind of change made, with a count.
QByteArray fixPersian(const QByteArray &rtf, QStringList *changes);

// Constructs in the chapter whose content the reader leaves out: embedded
// objects, drawing shapes and text boxes, pictures in a form it cannot show,
// and whatever a file cut short (groups not closed at its end) lost.
std::vector<ChapterFinding> droppedConstructs(const QByteArray &rtf);

} // namespace bookpack
