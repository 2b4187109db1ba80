#pragma once
// The reader's text size for the run: Ctrl+wheel over a sized control,
// Ctrl+plus (or Ctrl+=), Ctrl+minus and Ctrl+0 anywhere in its window enlarge,
// shrink and reset the chapter view and the contents list together. The reader
// remembers the size with the place it stopped at (content/bookstate.h).

#include <QFont>
#include <QObject>
#include <QPointer>

#include <vector>

class QListWidget;
class QWidget;

namespace richtext {
class RichEdit;
}

namespace app {

class TextSize : public QObject {
public:
    // Each step is a tenth larger than the one before: the chapter is scaled
    // by exactly that (kStep to the power of the steps from the book's size);
    // the list's pixel sizes, from the smallest to the largest, are the
    // nearest whole pixels. The book's own is 13.
    static constexpr double kStep = 1.1;
    static constexpr int kSizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41};
    static constexpr int kBookSize = 13;

    // The keys work while the focus is anywhere in `window`.
    explicit TextSize(QWidget *window);

    // A list whose items are `itemHeight` pixels high at the book's size; its
    // font as set now is the book's size.
    void addList(QListWidget *list, int itemHeight);
    void addChapterView(richtext::RichEdit *view);

    int pixelSize() const { return kSizes[m_step]; }
    // The chapter's scale: the book's size is 1.
    double factor() const;
    void enlarge() { setStep(m_step + 1); }
    void shrink() { setStep(m_step - 1); }
    void reset() { setStep(kBookStep); }
    // The step whose size is nearest to `pixels` (a size remembered from an
    // earlier run).
    void setPixelSize(int pixels);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int kBookStep = 5;
    static_assert(kSizes[kBookStep] == kBookSize);
    static constexpr int kSteps = int(std::size(kSizes));

    void setStep(int step);
    void apply();

    struct List {
        QPointer<QListWidget> list;
        QFont font;
        int itemHeight;
    };
    std::vector<List> m_lists;
    std::vector<QPointer<richtext::RichEdit>> m_views;
    int m_step = kBookStep;
    int m_wheel = 0; // wheel travel not yet turned into a step (touchpads send little at a time)
};

} // namespace app
