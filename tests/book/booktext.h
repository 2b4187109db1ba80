#pragma once
// Helpers for checking the book's files against the publisher's TSV.

#include <QByteArray>
#include <QString>

namespace booktest {

// Folds the letter forms a code-page document and today's Unicode text
// write differently (Arabic/Farsi yeh, kaf/keheh, hamza above as hamza) and
// collapses white space, so the two compare equal.
QString normalised(const QString &text);
// The TSV, or an empty string when the shared material is absent.
QString divanPath();

} // namespace booktest
