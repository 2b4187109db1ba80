#pragma once
// The hidden work window: the book's contents lines and the document used for
// whole-book printing. It is created at start-up and never shown.

#include "content/contents.h"

#include <QString>
#include <QWidget>

namespace richtext {
class RichEdit;
}

namespace windows {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // Stages "text1" of type "txt" into `scratchFile`, replaces the store with
    // it and deletes the file. Throws content::Failure; the store then keeps
    // its lines.
    void LoadContents(const QString &scratchFile);

    content::ContentsList ContentsStore;
    richtext::RichEdit *PrintDocument = nullptr;
};

extern TForm1 *Form1;

} // namespace windows
