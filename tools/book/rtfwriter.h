#pragma once
// Writes chapters in the RTF dialect a Windows word processor uses for Persian:
// code page 1256 (\ansicpg1256), Arabic-charset fonts (\fcharset178) with the
// body font "B Zar", right-to-left paragraphs (prose justified, verse centred) (\rtlpar, \rtlch runs
// with \af/\afs), footnotes (\footnote with \chftn), fields (\field) and page
// breaks (\page). Text goes out as code-page bytes (\'hh); what the code page
// lacks goes out as \uN with a one-byte fallback (\uc1).

#include <QByteArray>
#include <QString>

namespace book {

// One code-page-1256 byte for a character, or -1 when the code page lacks it.
// In plain text Farsi yeh (U+06CC) is the code page's Arabic yeh (0xED), as
// documents of the code page write it; a chapter keeps the Farsi letter as
// \u1740 with that byte as its fallback, as a word processor writes a
// character its code page lacks.
int cp1256Byte(char16_t c);

// Plain text in code page 1256 (the contents text). Throws std::runtime_error
// on a character the code page lacks.
QByteArray toCp1256(const QString &text);

class RtfWriter {
public:
    // Book: the dialect of the book's own chapters. Word: as Windows word
    // processors write a document edited over several sessions, for the
    // benchmarks: each run is cut every few words where a revision session
    // begins and carries its revision ids (\insrsid, \charrsid), every
    // paragraph its own (\pararsid), and each run repeats its \rtlch/\ltrch
    // pair with both fonts and sizes.
    enum class Dialect { Book, Word };
    explicit RtfWriter(const QString &title, Dialect dialect = Dialect::Book);

    // Large centred heading (a section of the Divan, the credits), kept on
    // the page of the paragraph after it (\keepn).
    void heading(const QString &text);
    // The chapter's title paragraph, kept with the next one; pageBreakBefore
    // puts it on a new page.
    void title(const QString &text, bool pageBreakBefore = false);
    // One couplet, a borderless right-to-left table row of two cells, the
    // first hemistich on the right; the translation (if any) as a footnote
    // on the couplet.
    void couplet(const QString &fa1, const QString &fa2, const QString &note1, const QString &note2);
    // Makes the next paragraph the chapter's entry in the document's outline
    // (\outlinelevel), which is what a contents list takes as its title.
    void outlineNext() { m_outlineNext = true; }
    // A right-to-left body paragraph, or a left-to-right one for Latin text.
    void paragraph(const QString &text, bool rtl = true);
    // A centred paragraph holding one hyperlink field.
    void link(const QString &url, const QString &text, bool rtl = true);
    // Bytes the reader ignores (line breaks, as word processors wrap their
    // output); lets a generator hit an exact size.
    void pad(qsizetype bytes);

    qsizetype size() const { return m_out.size() + closingSize(); }
    QByteArray finish();

private:
    enum class Dir { Rtl, Ltr };
    void raw(const QByteArray &bytes);
    // `keep`: "\\keep", "\\keepn" or nothing, as the paragraph asks of a printed page.
    void paragraphStart(const char *alignment, int spaceBefore, int spaceAfter, bool rtl,
                        const char *keep = "");
    void run(const QString &text, Dir dir, int halfPoints, bool bold = false);
    void runs(const QString &text, Dir base, int halfPoints, bool bold = false);
    void scriptRuns(const QString &text, Dir base, int halfPoints, bool bold);
    void paragraphEnd();
    void text(const QString &text);
    void footnote(const QString &note1, const QString &note2);
    static qsizetype closingSize() { return 3; } // "}\r\n"

    // The revision ids of the next run and paragraph (Word dialect).
    QByteArray revision(const char *word);

    QByteArray m_out;
    qsizetype m_lineStart = 0;
    bool m_outlineNext = false;
    Dialect m_dialect;
    unsigned m_revision = 0;
};

} // namespace book
