#pragma once
// Laying a document out on printer pages within a fixed rectangle.

#include <QRect>
#include <QString>

class QTextDocument;
class QPrinter;

namespace richtext {

enum class PrintResult { Printed, CouldNotStart };

// Prints `doc` on `printer` as one job titled `title`: pages laid out within
// `pageRectPx` (printer pixels), page after page until every character is
// printed. An empty document gives one empty page.
PrintResult printDocument(QTextDocument &doc, QPrinter &printer, const QRect &pageRectPx, const QString &title);

} // namespace richtext
