/*
 * Holds the wording of the book's credit and produces it twice: as calls on an RtfWriter the
 * caller owns, and as one Markdown document. Both take their addresses from the same constants, so
 * a changed address is edited once. The prose is written out separately in each form, so a change
 * of source, licence or treatment of the text has to be carried into both by hand.
 */
#include "credits.h"

#include "rtfwriter.h"

namespace book {

namespace {

// These addresses are plain ASCII, which lets fromLatin1() below convert them without loss.
const char licenceUrl[] = "https://creativecommons.org/licenses/by-sa/3.0/us/";
const char repositoryUrl[] = "https://github.com/PerseusDL/canonical-farsiLit";
const char ganjoorUrl[] = "https://ganjoor.net/hafez";
// Used by the Markdown form alone; the RTF chapter names the font licence without linking to it.
const char oflUrl[] = "https://openfontlicense.org";

} // namespace

// bookgen gives this to the RtfWriter constructor and writeCredits() prints it as the title, so
// the two stay the same.
QString creditsTitle()
{
    return QStringLiteral("منابع و سپاسگزاری");
}

// Appends to a writer that is still open: the Persian paragraphs, the credit in English, then the
// links. The caller has to call finish() afterwards to get the bytes.
void writeCredits(RtfWriter &rtf)
{
    rtf.title(creditsTitle());
    rtf.paragraph(QStringLiteral(
        "متن فارسی: دیوان حافظ به تصحیح محمد قزوینی و قاسم غنی، تهران، 1320 خورشیدی (1941 میلادی)."));
    rtf.paragraph(
        QStringLiteral("نسخهٔ دیجیتال: متن از گنجور (ganjoor.net)، با رمزگذاری TEI از پروژهٔ فیلولوژی باز "
                       "(دانشگاه لایپزیگ)، در مخزن canonical-farsiLit کتابخانهٔ دیجیتال پرسئوس."));
    rtf.paragraph(QStringLiteral(
        "ترجمهٔ انگلیسی در پانوشت‌ها: اچ. ویلبرفورس کلارک، دیوان، کلکته، 1891 (مالکیت عمومی)."));
    rtf.paragraph(QStringLiteral(
        "اجازه‌نامه: این متن زیر اجازه‌نامهٔ کریتیو کامنز «نسبت دادن – اشتراک همسان» 3.0 ایالات متحده "
        "(CC BY-SA 3.0 US) منتشر شده است و با همان اجازه‌نامه در اختیار شما قرار می‌گیرد."));
    rtf.paragraph(QStringLiteral(
        "قلم تصویرهای پنجره‌ها: امیری (Amiri)، از خالد حسنی، زیر اجازه‌نامهٔ قلم باز SIL."));

    // From here on the English texts pass false as last argument; the Persian paragraphs above
    // leave it at its default.
    rtf.paragraph(
        QStringLiteral("Persian text: the Divan of Hafez in the edition of Mohammad Qazvini and Qasem Ghani "
                       "(Tehran, 1941). Digital text from ganjoor.net, TEI encoding by the Open Philology "
                       "Project (Leipzig University), published in the Perseus Digital Library repository "
                       "canonical-farsiLit (data/hafez/divan/hafez.divan.perseus-far1.xml)."),
        false);
    rtf.paragraph(QStringLiteral(
                      "English translation (the footnotes): H. Wilberforce Clarke, The Divan, Calcutta, 1891 "
                      "(public domain), from the same repository (hafez.divan.perseus-eng1.xml). The "
                      "translation follows a different edition, so its couplet order can differ from the "
                      "Persian."),
                  false);
    // The changes listed here describe how the chapters and contentsLine() treat the text, so the
    // list has to follow when that code changes.
    rtf.paragraph(
        QStringLiteral(
            "Licence: the digital edition is published under the Creative Commons "
            "Attribution-ShareAlike 3.0 United States licence (CC BY-SA 3.0 US). This book passes "
            "the text on under the same licence. Changes: one chapter per poem, the translation of "
            "each couplet as its footnote, the contents list's letters written in the forms of code page "
            "1256."),
        false);
    rtf.paragraph(
        QStringLiteral("Window pictures: drawn for this program with the Amiri typeface by Khaled Hosny, "
                       "SIL Open Font License 1.1."),
        false);
    rtf.link(QString::fromLatin1(licenceUrl), QStringLiteral("CC BY-SA 3.0 US"), false);
    rtf.link(QString::fromLatin1(repositoryUrl),
             QStringLiteral("Perseus Digital Library: canonical-farsiLit"), false);
    rtf.link(QString::fromLatin1(ganjoorUrl), QStringLiteral("گنجور"), true);
}

// The poem count, chapter path and picture names are literal text. A TSV with another number of
// poems, or another set of pictures, needs this wording edited too.
QByteArray creditsMarkdown()
{
    // The arg() call with four strings fills the markers in one pass, so a percent sign inside an
    // inserted address is not taken for a marker. Its arguments go by position: %1 the poems'
    // site, %2 the repository, %3 the text licence, %4 the font licence.
    return QStringLiteral(
               "# Credits for the book\n"
               "\n"
               "The book this program carries is the Divan of Hafez (495 poems) with an English translation of "
               "its couplets as footnotes. Its last chapter carries this credit too.\n"
               "\n"
               "- **Persian text**: the Divan of Hafez in the edition of Mohammad Qazvini and Qasem Ghani "
               "(Tehran, 1941).\n"
               "- **Digital edition**: text from [ganjoor.net](%1), TEI encoding by the Open Philology Project "
               "(Leipzig University), published in the Perseus Digital Library repository "
               "[canonical-farsiLit](%2) (`data/hafez/divan/hafez.divan.perseus-far1.xml`).\n"
               "- **English translation**: H. Wilberforce Clarke, *The Divan*, Calcutta, 1891 (public domain), "
               "from the same repository (`hafez.divan.perseus-eng1.xml`). It follows a different edition, so "
               "inside a poem its couplet order can differ from the Persian.\n"
               "- **Licence of the text**: [Creative Commons Attribution-ShareAlike 3.0 United States](%3) "
               "(CC BY-SA 3.0 US). The chapters, the contents text and this credit are passed on under the same "
               "licence. Changes made: one chapter per poem (`resources/chapters/N.rtf`), the translation of each "
               "couplet as its footnote, a link to the poem on ganjoor.net, the letters of the contents text "
               "(`resources/contents.txt`) written in the forms of Windows code page 1256 (Farsi yeh as Arabic "
               "yeh; the chapters keep the Farsi yeh).\n"
               "- **Window pictures** (`resources/image1.jpg` to `image4.jpg`, and `image1@2x.jpg` to "
               "`image4@2x.jpg` at twice the pixels) and the **icon** (`resources/icons`): drawn for this program "
               "by `tools/book/skinpaint` with the Amiri typeface by Khaled Hosny, [SIL Open Font License 1.1](%4).\n")
        .arg(QString::fromLatin1(ganjoorUrl), QString::fromLatin1(repositoryUrl),
             QString::fromLatin1(licenceUrl), QString::fromLatin1(oflUrl))
        .toUtf8();
}

} // namespace book
