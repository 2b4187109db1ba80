#pragma once
// What both book makers (bookgen for resources/, testbook for the large test
// book) write the same way.

#include <QByteArray>
#include <QString>

namespace book {

class RtfWriter;
struct Poem;

// The poem's title paragraph text ("غزل 12").
QString poemTitle(const Poem &poem);
// A centred link to the poem on ganjoor.net.
void linkToPoem(RtfWriter &rtf, const Poem &poem);
// One line of the contents text: "k.", TAB, the title in code page 1256, a
// trailing space. Lines are joined with CR LF, none after the last.
QByteArray contentsLine(int chapter, const QString &title);
// Writes the whole file or nothing. Throws std::runtime_error.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace book
