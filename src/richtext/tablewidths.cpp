#include "tablewidths.h"

#include "rtfdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace richtext {

namespace {

void fitIn(QTextFrame *frame, double available, double scale)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            QTextTableFormat f = table->format();
            if (f.hasProperty(DeclaredWidthProperty)) {
                const double wanted =
                    std::max(1.0, std::min(f.doubleProperty(DeclaredWidthProperty) * scale, available));
                if (f.width().type() != QTextLength::FixedLength || f.width().rawValue() != wanted) {
                    f.setWidth(QTextLength(QTextLength::FixedLength, wanted));
                    table->setFormat(f);
                }
            }
        }
        // A table inside a cell is given no more than the whole area either.
        fitIn(child, available, scale);
    }
}

} // namespace

void fitTables(QTextDocument &doc, double width, double scale)
{
    if (!(width > 0) || !(scale > 0))
        return;
    // Lengths in formats are pixels at the default resolution, which the
    // layout scales to its device's; the border and the rounding of the
    // columns take a few pixels more.
    const QPaintDevice *device = doc.documentLayout()->paintDevice();
    const double toFormat = device ? 96.0 / device->logicalDpiX() : 1.0;
    const double available = width * toFormat - 2 * doc.documentMargin() - 4;
    fitIn(doc.rootFrame(), available, scale);
}

} // namespace richtext
