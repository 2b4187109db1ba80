#pragma once
// The main menu window: the hub of every run, shown modally by the splash.

#include "app/skin.h"

#include <QTimer>

namespace content {
struct BookInfo;
}

namespace windows {

class Tmainf : public app::SkinnedWindow {
    Q_OBJECT
public:
    explicit Tmainf(QWidget *parent = nullptr);

    QTimer *Timer1 = nullptr; // 100 ms after the show: hide the splash

    app::HotSpot *Label4 = nullptr;  // reader
    app::HotSpot *Label5 = nullptr;  // search
    app::HotSpot *Label7 = nullptr;  // web site A
    app::HotSpot *Label1 = nullptr;  // web site B
    app::HotSpot *Label8 = nullptr;  // print the whole book
    app::HotSpot *Label9 = nullptr;  // close
    app::HotSpot *Label10 = nullptr; // minimise
    app::HotSpot *Label11 = nullptr; // close
    app::HotSpot *Label6 = nullptr;  // page viewer; declared invisible
    app::HotSpot *Label12 = nullptr; // continue reading
    app::HotSpot *Label13 = nullptr; // bookmarks
    app::HotSpot *Label14 = nullptr; // the fal

    void Timer1Timer();
    void mybutton();
    void ennnnn();
    void Label7Click();
    void Label1Click();
    void Button1Click();
    void Label9Click();
    void Label10Click();
    void Button3Click();
    void Label12Click();
    void Label13Click();
    void Label14Click();
    void Label4MouseMove();
    void Label4MouseLeave();

protected:
    void FormShow() override;
    void FormClose() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void closeWhenNotPrinting();
    void createReaderEntries(const content::BookInfo &info);
    // The continue entry's name says whether there is anything to continue.
    void updateContinueName();
    // The reader, modally over the menu; leaving it may leave a place to
    // continue from.
    void showReader();
    bool m_closeWaiting = false;
    // The addresses behind the two site buttons (empty: no button).
    QString m_siteA, m_siteB;

    app::HotSpot *hotSpot(const char *name, const QRect &rect, const QString &accessibleName,
                          void (Tmainf::*click)(), bool visible = true);
};

extern Tmainf *mainf;

} // namespace windows
