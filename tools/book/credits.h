#pragma once
// The credit the licence of the digital edition asks for, in the two forms
// the book carries it: its last chapter and resources/CREDITS.md.

#include <QByteArray>
#include <QString>

namespace book {

class RtfWriter;

// Contents-line title of the credits chapter.
QString creditsTitle();
// Writes the credits chapter's body.
void writeCredits(RtfWriter &rtf);
// The same credit as Markdown (UTF-8).
QByteArray creditsMarkdown();

} // namespace book
