// What the reader makes of RTF as word processors write it, and of damaged
// or hostile input. Each case is checked on the character sequence
// (loadText) and, through the sequence test's invariant, holds for the
// document too; the document's formatting is checked separately below.
#include "richtext/bookfont.h"
#include "richtext/codepage.h"
#include "richtext/positionmap.h"
#include "richtext/rtfdocument.h"
#include "richtext/rtfload.h"
#include "richtext/rtfmarks.h"
#include "richtext/rtfreader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

using namespace richtext;

// The sequence written readably: | block separator, / soft line break,
// < cell start (U+FDD0), > table end (U+FDD1).
QString readable(const QString &s)
{
    // The replacements work on a copy, so the caller keeps the real sequence. The mapping is one
    // way: a literal | or # in a case's text looks the same as a separator or a mark here, so new
    // cases should avoid these five characters in their visible text.
    QString out = s;
    out.replace(QChar::ParagraphSeparator, u'|');
    out.replace(QChar::LineSeparator, u'/');
    out.replace(QChar(0xFDD0), u'<');
    out.replace(QChar(0xFDD1), u'>');
    out.replace(QChar(NoteMarkChar), u'#'); // a note's mark
    return out;
}

// One row of the table below. The members are plain pointers to string literals, which live as
// long as the program, so rows can be copied into the test parameters freely.
struct Case {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores, or the test framework rejects it.
    const char *name;
    // Turned into a QByteArray from the pointer alone, so the input ends at its first zero byte. A
    // case that needs a zero byte inside the RTF can't be written as a row here.
    const char *rtf;
    // The expected sequence in the notation of readable(), not with the real separators.
    const char16_t *text;
};

// The parameterized tests are registered under the name Rtf/Sequence, because of the prefix given
// when they are instantiated. The plain TEST(Sequence, ...) tests further down therefore form a
// suite of their own and don't clash with this fixture.
class Sequence : public testing::TestWithParam<Case> { };

// Runs once for each row. The same bytes go through both ways of reading, to the bare sequence and
// to the document, so a row covers both without stating its expectation twice.
TEST_P(Sequence, Reads)
{
    const Case &c = GetParam();
    const QByteArray bytes(c.rtf);
    // Both sides are made into std::u16string so that contents are compared; comparing the
    // char16_t pointer itself would compare addresses.
    EXPECT_EQ(readable(loadText(bytes)).toStdU16String(), std::u16string(c.text));
    // The document holds the same sequence (the invariant the search relies on).
    const auto doc = loadDocument(bytes);
    EXPECT_EQ(textOf(*doc), loadText(bytes));
}

const Case Cases[] = {
    // Code pages.
    {"ArabicCharsetFont",
     R"({\rtf1\ansi\ansicpg1256{\fonttbl{\f1\fcharset178 B Zar;}}\f1 \'d3\'e1\'c7\'e3 \'81\'8e\'90\'98})",
     u"سلام پژگک"},
    {"AnsiCodePageForDefaultCharset",
     R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset1 Arial;}}\f0 \'cf\'f0\'e8)", u"При"},
    {"AnsiCharsetIsWestern", R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset0 Times;}}\f0 \'93x\'94})",
     u"“x”"},
    {"RightToLeftRunUsesAssociatedFont",
     R"({\rtf1\ansicpg1252{\fonttbl{\f0\fcharset0 Times;}{\f1\fcharset178 Zar;}}\f0\af1\rtlch \'c7\ltrch \'e9})",
     u"اé"},
    {"DoubleByteLeadAndTrail", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'82\'a2 abc\'b1})", u"あい abcｱ"},
    {"LoneLeadByteIsWestern", R"({\rtf1\ansi\ansicpg950 Copyright \'a9 2004})", u"Copyright © 2004"},
    {"SymbolFontBullet", R"({\rtf1{\fonttbl{\f3\fcharset2 Symbol;}}{\f3 \'b7}\tab A})", u"•\tA"},
    // Unicode and fallbacks.
    {"UnicodeWithFallback", R"({\rtf1 \u1587\'3f\u1604?\u1575 ?})", u"سلا"},
    {"UcZeroHasNoFallback", R"({\rtf1\uc0 \u1587 x})", u"سx"},
    {"UcTwoSkipsTwoEscapes", R"({\rtf1\uc2 \u12354\'82\'a0x})", u"あx"},
    {"UcIsScopedToItsGroup", R"({\rtf1 {\uc2 \u8220\'81\'82}\u8221?x})", u"“”x"},
    {"EscapedSymbolIsAFallback", R"({\rtf1 \u1587\{x\u1604\\y})", u"سxلy"},
    {"NegativeUnicodeAndSurrogatePair", R"({\rtf1 \u-10179?\u-8704?\u-4?})", u"😀\uFFFC"},
    {"LoneSurrogate", R"({\rtf1 a\u-10240?b})", u"a\uFFFDb"},
    {"LoneSurrogateIsTheOnlyText", R"({\rtf1 \u-10240?})", u"\uFFFD"},
    {"FrameMarkersAreNotText", R"({\rtf1 a\u-560?b})", u"a\uFFFDb"},
    {"BrokenHexEscapeIsDropped", R"({\rtf1 x\u345\'3?x})", u"xřx"},
    // Groups and destinations.
    {"UnknownStarredDestination", R"({\rtf1 a{\*\unknownthing b{c}}d})", u"ad"},
    {"StarInsideAGroupIsNoise", R"({\rtf1 {\b\*\cs7 text}})", u"text"},
    {"LeftOutDestinations",
     R"({\rtf1{\info{\title T}}{\header H}{\footer F}{\pict 0102}{\object{\objdata 00}{\result R}}{\*\shppict S}a})",
     u"a"},
    {"BinSkipsBraces", R"({\rtf1 a{\pict\bin4 }}{x}b})", u"ab"},
    {"EscapedBracesAndBackslash", R"({\rtf1 \{a\}\\})", u"{a}\\"},
    {"SpecialCharacters", R"({\rtf1 \emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet\~\_})",
     u"—–‘’“”•\u00A0\u2011"},
    {"HiddenTextLeftOut", R"({\rtf1 a{\v hidden}b\v c\v0 d})", u"abd"},
    {"ListTextShown", R"({\rtf1{\listtext 1.\tab}Item\par{\pntext \'b7\tab}Next})", u"1.\tItem|·\tNext"},
    // Lists: labels made from the list table as a word processor makes them.
    {"ListLabelsFromTheTable",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0\levelstartat3{\leveltext\'02\'00.;}{\levelnumbers\'01;}}\listid7}})"
     R"({\listoverridetable{\listoverride\listid7\ls1}}\pard\ls1 A\par\pard\ls1\par\pard\ls1 C\par})",
     u"3.\tA|4.\t|5.\tC"}, // an empty item shows and counts its number
    {"TableLabelWinsOverStoredLabel",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}}\listid1}})"
     R"({\listoverridetable{\listoverride\listid1\ls1}}{\listtext\u1633?.\tab}\pard\ls1 A\par)"
     R"(\pard\ilvl0{\listtext\pard\plain \u1634?.\tab}\ls1 B})",
     u"1.\tA|2.\tB"}, // the list may be named after the stored label
    {"StoredLabelWhereTheListIsUnknown", R"({\rtf1{\listtext 7)\tab}\pard\ls4 A})", u"7)\tA"},
    {"OuterLevelsRestartInnerOnes",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0\levelfollow1{\leveltext\'02\'00.;}{\levelnumbers\'01;}})"
     R"({\listlevel\levelnfc4\levelfollow2{\leveltext\'04\'00.\'01);}{\levelnumbers\'01\'03;}}\listid1}})"
     R"({\listoverridetable{\listoverride\listid1\ls1}})"
     R"(\pard\ls1 a\par\pard\ls1\ilvl1 b\par\pard\ls1\ilvl1 c\par\pard\ls1 d\par\pard\ls1\ilvl1 e})",
     u"1. a|1.a)b|1.b)c|2. d|2.a)e"},
    {"OverrideRestartsALevel",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc1{\leveltext\'02\'00.;}{\levelnumbers\'01;}}\listid1}})"
     R"({\listoverridetable{\listoverride\listid1\ls1}{\listoverride\listid1\listoverridecount1)"
     R"({\lfolevel\listoverridestartat\levelstartat4}\ls2}}\pard\ls1 a\par\pard\ls2 b\par\pard\ls2 c})",
     u"I.\ta|IV.\tb|V.\tc"},
    {"SymbolFontBulletLevel",
     R"({\rtf1{\fonttbl{\f3\fcharset2 Symbol;}}{\*\listtable{\list{\listlevel\levelnfc23{\leveltext\'01\'b7;})"
     R"({\levelnumbers;}\f3}\listid1}}{\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1 a})",
     u"•\ta"},
    {"PersianDigitsForFarsiLevel",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc51\lang1065\levelstartat12{\leveltext\'02\'00-;}{\levelnumbers\'01;}})"
     R"({\listlevel\levelnfc51{\leveltext\'02\'01-;}{\levelnumbers\'01;}}\listid1}})"
     R"({\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1 a\par\pard\ls1\ilvl1 b})",
     u"۱۲-\ta|١-\tb"},
    {"NoteInsideAnItemKeepsItsLabel",
     R"({\rtf1{\*\listtable{\list{\listlevel{\leveltext\'02\'00.;}{\levelnumbers\'01;}}\listid1}})"
     R"({\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1 a\chftn{\footnote\pard\ls1 n}b})",
     u"1.\ta#b||2.\tn"}, // the note's own paragraph is the next item
    {"HostileListTable",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelstartat-9{\leveltext\'ff\'09\'00\u-560?\'0d;}{\levelnumbers\'c8\'02;}})"
     R"({\listlevel\levelstartat99999999{\leveltext\'01\'05;}}\listid1}})"
     R"({\listoverridetable{\listoverride\listid1\ls1}{\listoverride\listid9\ls2}}\pard\ls1\ilvl99 a\par\pard\ls1 b\par\pard\ls2\ls-3 c})",
     u"a|0\uFFFD\tb|c"},
    // Lists as other word processors write them.
    {"AbiWordItemsInsideTheirListText", // AbiWord 3.0 from ODT: no list table, the item in its label's group
     R"({\rtf1\ansi\ansicpg1252\deff0\uc1{\fonttbl{\f0\fnil\fcharset0\fprq0\fttruetype DejaVu Serif;}})"
     R"(\pard\plain\ltrpar\ql\s66\itap0{\s66\f0\fs24{\*\listtag0}Before}{\s66\f0\fs24{\*\listtag0}\par})"
     "\n"
     R"({\listtext\pard\fi-360\li720{\s47\f0\fs24{\*\listtag0}\tab First item}{\s47\f0\fs24{\*\listtag0}\par})"
     "\n"
     R"(}{\listtext\pard\fi-360\li720{\s47\f0\fs24{\*\listtag0}\tab Second item}{\s47\f0\fs24{\*\listtag0}\par})"
     "\n"
     R"(}\pard\plain\ltrpar\ql\s66\itap0{\s66\f0\fs24{\*\listtag0}After}\par})",
     u"Before|\tFirst item|\tSecond item|After"},
    {"ItemInsideItsListTextTakesTheTablesLabel",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}}\listid5}})"
     R"({\listoverridetable{\listoverride\listid5\ls1}})"
     R"({\listtext\pard\ls1 9.\tab one\par}{\listtext\pard\ls1 9.\tab {\b two}\par}after})",
     u"1.\tone|2.\ttwo|after"},
    {"LongItemInsideItsListText",
     R"({\rtf1{\listtext \tab 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789}x})",
     u"\t0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789x"},
    {"ListOverrideNumberedZero",
     R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f2\fnil\fcharset2 Wingdings;}})"
     R"({\*\listtable{\list\listtemplateid1\listsimple{\listlevel\levelnfc23\leveljc0\levelfollow0\levelstartat1)"
     R"({\leveltext\'01\u-3844 ?;}{\levelnumbers;}\f2\fi-360\li720}\listid7}})"
     R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls0}})"
     R"(\pard\ls0\fi-360\li720{\listtext\pard\plain\f2 \u-3844 ?\tab}first\par)"
     R"({\listtext\pard\plain\f2 \u-3844 ?\tab}second\par})",
     u"\u2713\tfirst|\u2713\tsecond"},
    {"TextEditLevelMarkers", // Cocoa's text system: the marker wins over its placeholder level text
     R"({\rtf1\ansi\ansicpg1252\cocoartf949\cocoasubrtf540{\fonttbl\f0\fswiss\fcharset0 Helvetica;})"
     "\n"
     R"({\*\listtable{\list\listtemplateid1\listhybrid{\listlevel\levelnfc23\levelnfcn23\leveljc2\leveljcn2)"
     R"(\levelfollow0\levelstartat1\levelspace360\levelindent0{\*\levelmarker \{disc\}})"
     R"({\leveltext\leveltemplateid1\'02\'05.;}{\levelnumbers\'01;}}{\listname ;}\listid1})"
     R"({\list\listtemplateid2\listhybrid{\listlevel\levelnfc0\levelnfcn0\leveljc2\leveljcn2\levelfollow0)"
     R"(\levelstartat1\levelspace360\levelindent0{\*\levelmarker \{decimal\}.})"
     R"({\leveltext\leveltemplateid101\'02\'05.;}{\levelnumbers\'01;}}{\listname ;}\listid2}})"
     "\n"
     R"({\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1})"
     R"({\listoverride\listid2\listoverridecount0\ls2}})"
     "\n"
     R"(\pard\tx220\tx720\pardeftab720\li720\fi-720\ql\qnatural\pardirnatural\ls1\ilvl0)"
     "\n"
     "\\f0\\fs24 \\cf0 {\\listtext\t\\'a5\t}first\\\n{\\listtext\t\\'a5\t}second\\\n"
     R"(\pard\tx220\tx720\pardeftab720\li720\fi-720\ql\qnatural\pardirnatural\ls2\ilvl0\cf0 )"
     "{\\listtext\t1.\t}one\\\n{\\listtext\t2.\t}two}",
     u"\u2022\tfirst|\u2022\tsecond|1.\tone|2.\ttwo"},
    {"SymbolFontByNameOnly",
     R"({\rtf1{\fonttbl{\f3\froman Symbol;}}{\*\listtable{\list{\listlevel\levelnfc23{\leveltext\'01\'b7;})"
     R"({\levelnumbers;}\f3}\listid1}}{\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1 a\par\pard\f3 \'b7\tab b})",
     u"\u2022\ta|\u2022\tb"},
    // Smaller forms.
    {"BareUprReadsItsUnicodeForm", R"({\rtf1 {\b a\upr{b}{\*\ud{c}} d}e})", u"ac de"},
    // In a group of its own, the text of \upr's group beside the two forms is
    // the ANSI form's too, and is left out.
    {"GroupedUprReadsItsUnicodeFormOnly", R"({\rtf1 {\upr{a}{\*\ud{b}} tail}e})", u"be"},
    {"GroupedUprAfterALineEnd", "{\\rtf1 {\r\n\\upr{a}{\\*\\ud{b}} tail}e}", u"be"},
    {"DocumentCodePageBeforeAnyFont", // as LibreOffice reads it; the writer encoded in \ansicpg
     R"({\rtf1\ansi\ansicpg1256\deff0{\fonttbl{\f0\fnil\fcharset0 Times New Roman;}{\f1\fnil\fcharset178 Tahoma;}})"
     R"(\pard A\'c8\'c7B\par\plain C\'c8\par\f1 \'c8\f0 \'c8})",
     u"A\u0628\u0627B|C\u00C8|\u0628\u00C8"},
    {"NothingAfterTheDocument", R"({\rtf1 a} junk)", u"a"},
    // Paragraphs and breaks.
    {"LastParMakesNoEmptyBlock", R"({\rtf1 a\par b\par})", u"a|b"},
    {"EmptyParagraphsKept", R"({\rtf1 a\par\par b})", u"a||b"},
    {"LineBreak", R"({\rtf1 a\line b})", u"a/b"},
    {"EscapedLineEndIsParagraph", "{\\rtf1 a\\\nb}", u"a|b"},
    {"HexCrLfAreParagraphs", R"({\rtf1 a\'0d\'0ab})", u"a||b"},
    {"RawLineEndsAreNothing", "{\\rtf1 a\r\nb}", u"ab"},
    {"PageBreakInsideParagraph", R"({\rtf1 a\page b})", u"a|b"},
    {"PageBreakAtParagraphStart", R"({\rtf1 a\par {\page}b})", u"a|b"},
    {"SectionAfterParIsNoParagraph", R"({\rtf1 a\par\sect b})", u"a|b"},
    // Notes: marks in the text, the texts after the body under a separator.
    {"FootnotesGathered",
     R"({\rtf1 a{\super\chftn}{\footnote\pard{\super\chftn} one}b{\super\chftn}{\footnote\pard\chftn  two}c\par})",
     u"a#b#c||# one|# two"},
    {"EndnotesAfterFootnotes",
     R"({\rtf1\aftnnrlc a\chftn{\footnote\ftnalt\chftn E}b\chftn{\footnote\chftn F}})", u"a#b#||#F|#E"},
    {"WordStyleFootnoteInsideAnchorGroup",
     R"({\rtf1 x{\super\chftn{\footnote\pard\plain{\super\chftn} note\par}}y})", u"x#y||# note"},
    // Fields: the result is shown, the instruction is not.
    {"FieldResultShown",
     R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://a.b/"}{\fldrslt link}} and {\field{\*\fldinst PAGE}{\fldrslt 3}}})",
     u"link and 3"},
    // Tables: QTextDocument's grid, a marker before each cell, one after the table.
    {"Table",
     R"({\rtf1 before\par\trowd\cellx100\cellx200\intbl A\cell B\cell\row\trowd\cellx100\cellx200\intbl C\cell D\cell\row\pard after})",
     u"before<A<B<C<D>after"},
    {"TableAtDocumentStart", R"({\rtf1\trowd\cellx100\intbl A\cell\row})", u"<A>"},
    {"ShortRowSpansByCellEdges",
     R"({\rtf1\trowd\cellx100\cellx200\cellx300\intbl A\cell B\cell C\cell\row\trowd\cellx200\cellx300\intbl W\cell E\cell\row\pard x})",
     u"<A<B<C<W<E>x"},
    {"VerticallyMergedCellCoversTheOneBelow",
     R"({\rtf1\trowd\clvmgf\cellx100\cellx200\intbl A\cell B\cell\row\trowd\clvmrg\cellx100\cellx200\intbl\cell C\cell\row})",
     u"<A<B<C>"},
    {"VerticallyMergedContentJoinsTheMergedCell",
     R"({\rtf1\trowd\clvmgf\cellx100\cellx200\intbl A\cell B\cell\row\trowd\clvmrg\cellx100\cellx200\intbl Z\cell C\cell\row})",
     u"<A|Z<B<C>"},
    {"HorizontallyMergedCellsAreOne",
     R"({\rtf1\trowd\clmgf\cellx100\clmrg\cellx200\cellx300\intbl A\cell X\cell B\cell\row\trowd\cellx100\cellx200\cellx300\intbl C\cell D\cell E\cell\row})",
     u"<A|X<B<C<D<E>"},
    {"RowWithoutEdgesGetsEmptyCellsFilled", R"({\rtf1\intbl A\cell B\cell\row\intbl C\cell\row\pard x})",
     u"<A<B<C>x"},
    {"ParBeforeCellLeavesEmptyParagraph", R"({\rtf1\intbl A\par\cell\row})", u"<A|>"},
    {"NestedTableFlattened",
     R"({\rtf1\intbl outer\par\itap2 n1\nestcell n2\nestcell{\*\nesttableprops\trowd\cellx1\cellx2\nestrow}{\nonesttables\par}\itap1\cell\row})",
     u"<outer|n1|n2|>"}, // a cell never ends with its nested table: a paragraph follows it
    {"StrayCellMarkIgnored", R"({\rtf1\cell x\intbl})", u"x"},
    // Damaged and hostile input: whatever can be read, nothing more.
    {"Truncated", R"({\rtf1 {\b bold)", u"bold"},
    {"ExtraClosingBrace", R"({\rtf1 a}}b)", u"a"},
    {"TruncatedInsideFootnote", R"({\rtf1 a\chftn{\footnote\chftn note)", u"a#||#note"},
    {"HugeParameters",
     R"({\rtf1\uc99999999999 \fs-99999999999\li2147483648\f99999999 a\u99999 b\bin99999999999)", u"a\uFFFD"},
    {"OverlongControlWord",
     "{\\rtf1 a\\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz b}", u"ab"},
    {"EmptyInput", "", u""},
    // Control words are read eight letters at a time away from the end of
    // the input and one at a time near it: words of 7, 8, 9, 16 and 17
    // letters, upper case (no word), letters that run on into a known word.
    {"ControlWordLengths",
     R"({\rtf1{\listtext 1.\tab}x\par\Par y\parz z\listtextq{\*\listoverridetable}{\*\listoverridetableq q})"
     R"({\*\abcdefghijklmnop q}{\*\abcdefghijklmnopq q}w\'e9\u1587?\par\u1604?})",
     u"1.\tx|yzwéس|ل"},
};

// The prefix and the generated name combine to Rtf/Sequence.Reads/ArabicCharsetFont and the like,
// which lets one row be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Rtf, Sequence, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case> &info) {
                             // The name generator has to return a std::string. Without it rows
                             // would be numbered by position, and inserting a row would rename
                             // those after it.
                             return std::string(info.param.name);
                         });

// Guards against a reader that calls itself once per group: at this depth such recursion could
// exhaust the stack. It also shows that nesting which carries no destination loses no text,
// however deep it is.
TEST(Sequence, DeepNestingIsReadFlat)
{
    QByteArray rtf = "{\\rtf1 ";
    // Opening and closing braces balance, so " after" is back in the outermost group. If a closing
    // brace were counted twice or an opening one forgotten, the document would end early and "
    // after" would be dropped, as in the ExtraClosingBrace row.
    rtf += QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + " after}";
    EXPECT_EQ(loadText(rtf), QStringLiteral("deep after"));
}

// A stored label holds a few characters however the writer spells them: a
// \listtext group that holds more in one stretch of text holds the item
// itself, and its text is the item's, no label.
TEST(Sequence, StoredLabelHoldsAFewCharacters)
{
    // A sink that sorts text by whether the reader flagged it as a list label. The finished
    // sequence can't show this difference, since label and item text stand next to each other
    // there, so the test reads at the level of the sink's calls.
    struct Labels final : RtfSink {
        QString label, item;
        // The view doesn't own its characters; appending copies them into the string, so nothing
        // here depends on how long the reader keeps its buffer.
        void text(QStringView t, const CharFormat &f) override
        {
            (f.has(CharFormat::ListLabel) ? label : item) += t;
        }
        // Paragraph and table calls are ignored from here on, so a stray block break would not
        // show up in either string.
        void blockFormat(const BlockFormat &) override { }
        void newBlock() override { }
        void beginTable(int, int, const TableFormat &) override { }
        void beginCell(int, int, int, int) override { }
        void endTable() override { }
    };
    // One unbroken run of 100 characters, well past the few that a label may hold.
    const QByteArray text(100, 'x');
    Labels sink;
    // The input is {\rtf1{\listtext xxx...}b}, with the b outside the label's group to show that
    // reading goes on normally after it.
    readRtf("{\\rtf1{\\listtext " + text + "}b}", sink);
    // An empty and a null QString compare equal, so this holds whether or not an empty label was
    // ever appended.
    EXPECT_EQ(sink.label, QString());
    // 100 times x and then b, 101 characters: the text held back while it might have been a label
    // is neither lost, doubled nor moved behind what follows.
    EXPECT_EQ(sink.item, QString::fromLatin1(text + "b"));
}

// A limit that cuts text out of a chapter leaves a mark at its end, in the
// text the search reads and in the document the view shows; a limit that
// loses no text leaves none.
TEST(Sequence, AChapterCutByALimitEndsWithAMarkSayingSo)
{
    // Built in a loop because the limit on notes needs tens of thousands of them to be reached.
    QByteArray notes = "{\\rtf1 body";
    // 65537 is 65536 + 1, so exactly one note lies past the last one kept. It alone reads "the
    // last note", which lets the test tell it from the others, whose text is n.
    for (int n = 1; n <= 65537; ++n)
        notes +=
            "\\chftn{\\footnote\\chftn " + (n == 65537 ? QByteArray("the last note") : QByteArray("n")) + "}";
    notes += "}";
    // After 600 open groups comes a starred destination whose text is left out. At that depth the
    // text after its closing brace is expected to be lost with it, so " swallowed" is real text
    // gone missing and the mark must appear.
    const QByteArray deep = "{\\rtf1 before" + QByteArray(600, '{') + "{\\*\\unknown hidden} swallowed"
        + QByteArray(600, '}') + "}";
    // The same depth, but with formatting in place of a destination. What can be lost here is the
    // bold, not characters, so no mark is expected.
    const QByteArray deepPlain =
        "{\\rtf1 before" + QByteArray(600, '{') + "{\\b bold} kept" + QByteArray(600, '}') + "}";
    const struct {
        const char *name;
        QByteArray rtf;
        // True where text of the chapter is lost and the mark is expected.
        bool cut;
        // Text that must not turn up in the result, or an empty string where there is nothing to
        // look for.
        const char *absent;
    } cases[] = {
        {"a note past the last kept", notes, true, "the last note"},
        {"a destination past the depth", deep, true, "swallowed"},
        {"formatting past the depth", deepPlain, false, ""},
    };
    for (const auto &c : cases) {
        const QString text = loadText(c.rtf);
        // Equality with the flag checks both directions: the mark is at the end when text was cut,
        // and is missing when it was not.
        EXPECT_EQ(text.endsWith(LeftOutMark), c.cut) << c.name;
        // Counted as well, so that a chapter which passes a limit many times would still carry one
        // mark, not one for each loss.
        EXPECT_EQ(text.count(LeftOutMark), c.cut ? 1 : 0) << c.name;
        // The guard is needed because QString::contains is true for an empty string, so the row
        // without a text to look for would fail.
        if (*c.absent) {
            EXPECT_FALSE(text.contains(QLatin1String(c.absent))) << c.name;
        }
        const auto doc = loadDocument(c.rtf);
        // The whole last block is compared, so the mark must stand in a paragraph of its own and
        // not be tacked on to the last line of text.
        EXPECT_EQ(doc->lastBlock().text() == LeftOutMark, c.cut) << c.name;
        // QTextDocument counts the separator that ends its last block, which the sequence doesn't
        // hold, hence the one extra. This ties positions in the two together even for the largest
        // input.
        EXPECT_EQ(doc->characterCount(), text.size() + 1) << c.name;
    }
}

// Input without the RTF signature goes through the same loadText call and is read as plain text.
TEST(Sequence, PlainTextIsOneBlockPerLine)
{
    // All three line endings in one input. The pair \r\n has to count once; taken as two it would
    // give "first||second", with an empty block between.
    EXPECT_EQ(readable(loadText("first\r\nsecond\nthird\rfourth")),
              QStringLiteral("first|second|third|fourth"));
    // Not UTF-8: the book's code page.
    EXPECT_EQ(loadText("\xd3\xe1\xc7\xe3"), QStringLiteral("سلام"));
    // The three leading bytes are the UTF-8 byte order mark, which must not reach the text, and C3
    // A2 is one letter. In such literals the character after an escape must not be a hex digit, or
    // C++ reads it as part of the escape; s and m are fine.
    EXPECT_EQ(loadText("\xEF\xBB\xBFsal\xC3\xA2m"), QStringLiteral("salâm"));
    // The signature has to come first: a single letter before it makes the input plain text, even
    // though RTF follows.
    EXPECT_FALSE(isRtf("x{\\rtf1 a}"));
    // White space before the signature, here a space and a line end, doesn't stop the input from
    // being RTF.
    EXPECT_TRUE(isRtf(" \r\n{\\rtf1 a}"));
}

TEST(Sequence, ReaderOptions)
{
    // One input with both things the options govern: a hidden b and a footnote.
    const QByteArray rtf = R"({\rtf1 a{\v b}c\chftn{\footnote\chftn note}})";
    RtfOptions reference;
    reference.showHidden = true;
    // Without gathering, the note's own text is left out altogether, while its mark stays where it
    // was in the body.
    reference.gatherNotes = false;
    // Both options differ from the defaults: the hidden b is shown, and nothing follows the mark.
    EXPECT_EQ(readable(loadText(rtf, reference)), QStringLiteral("abc#"));
    // The defaults on the same input: b is gone, and after the body come an empty block, which
    // carries the rule, and then the note with its mark repeated.
    EXPECT_EQ(readable(loadText(rtf)), QStringLiteral("ac#||#note"));
}

TEST(Marks, NumberStyles)
{
    using rtf::NumberStyle;
    struct Number {
        int n;
        NumberStyle style;
        const char16_t *text;
    };
    // Letter styles repeat the letter once the alphabet is used up: with 26 letters 27 is aa and
    // 28 is bb, while the two Arabic orders have 28 letters, so 28 is still a single letter and 29
    // doubles the first. 1994 goes through each subtractive form but one: M, CM, XC, IV.
    const Number Numbers[] = {
        {7, NumberStyle::ArabicZero, u"07"},
        {12, NumberStyle::ArabicZero, u"12"},
        {0, NumberStyle::Arabic, u"0"},
        {409, NumberStyle::ArabicIndic, u"\u0664\u0660\u0669"},
        {409, NumberStyle::Persian, u"\u06F4\u06F0\u06F9"},
        {1994, NumberStyle::RomanUpper, u"MCMXCIV"},
        {28, NumberStyle::AlphaLower, u"bb"},
        {0, NumberStyle::AlphaUpper, u"A"}, // letters have no zero
        {3, NumberStyle::Abjad, u"\u062C"},
        {3, NumberStyle::Alefba, u"\u062A"},
        {29, NumberStyle::Abjad, u"\u0627\u0627"},
        {28, NumberStyle::Alefba, u"\u064A"},
        {5, NumberStyle::None, u""},
    };
    // The style is put in the message as its integer, next to the number, since several rows share
    // a number and would otherwise look alike when they fail.
    for (const Number &n : Numbers)
        EXPECT_EQ(rtf::numberText(n.n, n.style), QString::fromUtf16(n.text)) << n.n << " " << int(n.style);
    EXPECT_EQ(rtf::markText(0, NumberStyle::RomanLower), QStringLiteral("i")); // note marks count from 1
}

TEST(CodePage, DecodesAndEncodes)
{
    EXPECT_EQ(decodeCodePage("\xc7\xe1\xdd", 1256), QStringLiteral("الف"));
    // Byte 80 is the euro sign in 1252 but a control character in Latin-1, so this also shows that
    // the two are not confused.
    EXPECT_EQ(decodeCodePage("caf\xe9 \x80", 1252), QStringLiteral("café €"));
    // Four bytes make two characters: each lead byte takes the byte after it.
    EXPECT_EQ(decodeCodePage("\xc4\xe3\xba\xc3", 936), QStringLiteral("你好"));
    EXPECT_EQ(decodeCodePage("\x81", 1252), QStringLiteral("\uFFFD"));            // unmapped
    EXPECT_EQ(decodeCodePage("abc", 123456), QStringLiteral("abc"));              // unknown: 1252
    EXPECT_EQ(encodeCodePage(u"سلام ی", 1256), QByteArray("\xd3\xe1\xc7\xe3 ?")); // Farsi yeh is not in 1256
    // The reverse direction for a double-byte page: one character becomes a lead and a trail byte,
    // the same pair that the DoubleByteLeadAndTrail row decodes.
    EXPECT_EQ(encodeCodePage(u"あ", 932), QByteArray("\x82\xa0"));
    // The charset of the Arabic fonts in the RTF samples, which is why their bytes decode as 1256
    // whatever \ansicpg says.
    EXPECT_EQ(codePageOfCharset(178), 1256);
    // Zero means that the charset names no page of its own. The AnsiCodePageForDefaultCharset row
    // shows the outcome: \ansicpg decides.
    EXPECT_EQ(codePageOfCharset(1), 0);
    // Every code page a charset names decodes as itself.
    for (int cp :
         {437, 850, 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000})
        EXPECT_EQ(CodePage(cp).number(), cp) << cp;
    // EBCDIC would turn text bytes into line feeds: not a text code page.
    EXPECT_EQ(CodePage(933).number(), 1252);
}

// ---- the document ---------------------------------------------------------

const QByteArray Persian = R"({\rtf1\ansi\ansicpg1256\deff0
{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fnil\fcharset178 B Zar;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;}
\pard\rtlpar\qj \ltrch\f0\fs24 \rtlch\af1\afs32 \'d3\'e1\'c7\'e3 Hafez\par
\pard\ltrpar\qc\sb240 centred\par
\pard\rtlpar\ql {\field{\*\fldinst HYPERLINK "https://ganjoor.net/hafez"}{\fldrslt {\ul\cf2 \'ed\'c7\'d1}}}\par
\pard\rtlpar\qr\li720 end})";

// Walks the four paragraphs of the shared sample in order, so a paragraph added to or removed from
// that sample shifts what is checked here.
TEST(Document, RightToLeftParagraphsKeepAlignment)
{
    const auto doc = loadDocument(Persian);
    QTextBlock b = doc->begin();
    EXPECT_EQ(b.blockFormat().layoutDirection(), Qt::RightToLeft);
    // The mask leaves just the horizontal part of the alignment, so other bits that may be set
    // don't matter for justified and centred text.
    EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    b = b.next();
    EXPECT_EQ(b.blockFormat().layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(b.blockFormat().topMargin(), 16.0); // 240 twips at 96 dpi
    // \ql and \qr name the left and right edges, as Word writes them and
    // LibreOffice and AbiWord read them; Qt must not mirror them.
    b = b.next();
    // Compared without the mask, unlike the two above, because the AlignAbsolute bit is the very
    // thing being checked.
    EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignLeft | Qt::AlignAbsolute);
    b = b.next();
    EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignRight | Qt::AlignAbsolute);
    // 720 twips are half an inch, 48 pixels at 96 dpi. The paragraph runs right to left but gives
    // no \lin, so \li stays on the left edge.
    EXPECT_DOUBLE_EQ(b.blockFormat().leftMargin(), 48.0);
}

TEST(Document, LogicalIndentsFollowTheDirection)
{
    // As one writer puts a right-to-left list item: \li is its leading
    // indent there, and \lin says so.
    const auto doc = loadDocument(
        R"({\rtf1\pard\li720\ri0\lin720\rin0\fi-360\rtlpar a\par)"
        R"(\pard\li0\ri720\lin720\rin0\rtlpar b\par\pard\li360\ri0 c\par\pard\lin360\ltrpar d})");
    struct Margins {
        qreal left, right;
    };
    // One entry per paragraph, in pixels: 720 twips are 48 and 360 are 24. The first two give
    // \lin720 and run right to left, so the indent lands on the right whether \li or \ri holds the
    // same value. The third has plain \li360 and the fourth \lin360 running left to right; both
    // indent on the left.
    const Margins Expected[] = {{0, 48}, {0, 48}, {24, 0}, {24, 0}};
    QTextBlock b = doc->begin();
    for (const Margins &m : Expected) {
        EXPECT_DOUBLE_EQ(b.blockFormat().leftMargin(), m.left) << b.text().toStdString();
        EXPECT_DOUBLE_EQ(b.blockFormat().rightMargin(), m.right) << b.text().toStdString();
        b = b.next();
    }
}

TEST(Document, RightToLeftScriptTakesAssociatedProperties)
{
    const auto doc = loadDocument(Persian);
    const QTextBlock b = doc->begin();
    QList<QTextFragment> fragments;
    // Fragments are runs of equal character format, so the paragraph splits exactly where the
    // reader changed the format.
    for (auto it = b.begin(); !it.atEnd(); ++it)
        fragments.append(it.fragment());
    // An assertion that ends the test, since the checks below index both fragments.
    ASSERT_EQ(fragments.size(), 2);
    // The Persian word (and the space after it) in the book's font at \afs;
    // the Latin word at \fs.
    EXPECT_EQ(fragments[0].text(), QStringLiteral("سلام "));
    // The font table names another font for \af1, yet the book's own family is expected first.
    // Asking for value(0) gives an empty string on an empty list, so a missing family fails the
    // check instead of the program.
    EXPECT_EQ(fragments[0].charFormat().fontFamilies().toStringList().value(0), bookFontFamily());
    // RTF gives sizes in half points: \afs32 is 16 pt, and \fs24 is 12 pt for the Latin word
    // below.
    EXPECT_DOUBLE_EQ(fragments[0].charFormat().fontPointSize(), 16.0);
    EXPECT_EQ(fragments[1].text(), QStringLiteral("Hafez"));
    EXPECT_DOUBLE_EQ(fragments[1].charFormat().fontPointSize(), 12.0);
}

// The formatting test above compares with bookFontFamily() itself and would follow it to another
// font; the name is pinned here.
TEST(Document, BookFontIsEmbedded)
{
    EXPECT_EQ(bookFontFamily(), QStringLiteral("Amiri"));
}

TEST(Document, HyperlinkResultIsALink)
{
    const auto doc = loadDocument(Persian);
    // Blocks are numbered from 0, so this is the third paragraph of the sample, whose whole
    // content is the field.
    const QTextBlock b = doc->findBlockByNumber(2);
    const QTextFragment f = b.begin().fragment();
    EXPECT_EQ(f.text(), QStringLiteral("يار"));
    EXPECT_TRUE(f.charFormat().isAnchor());
    EXPECT_EQ(f.charFormat().anchorHref(), QStringLiteral("https://ganjoor.net/hafez"));
    // The colour table starts with an empty entry, which is number 0, so \cf2 is the blue one. The
    // text's own colour has to survive its being made a link.
    EXPECT_EQ(f.charFormat().foreground().color(), QColor(0, 0, 255));
}

TEST(Document, NotesFollowARuleWithSuperscriptMarks)
{
    const auto doc =
        loadDocument(R"({\rtf1 text{\super\chftn}{\footnote\pard\plain{\super\chftn} the note}\par})");
    QTextBlock b = doc->begin();
    // The first fragment is the word "text"; the mark's superscript starts a new one, which the
    // increment steps to.
    const QTextFragment mark = (++b.begin()).fragment();
    // The document shows the note's number where the character sequence holds NoteMarkChar.
    EXPECT_EQ(mark.text(), QStringLiteral("1"));
    EXPECT_EQ(mark.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    b = b.next();
    // The block between the body and the notes holds no text; the rule is a property of its
    // format. In the sequence it is the nothing between the two separators of "||".
    EXPECT_TRUE(b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
    EXPECT_EQ(b.next().text(), QStringLiteral("1 the note"));
}

// Only what the program can open looks like a link: web addresses.
TEST(Document, OnlyWebAddressesBecomeLinks)
{
    // The accepted rows show that the scheme is matched in either case and that a space in the
    // address is allowed; the http row without a host is refused although its scheme is right. The
    // javascript row has its own raw string delimiter because its text contains the characters
    // that would end a plain one.
    const struct {
        const char *instruction;
        bool link;
    } cases[] = {
        {R"(HYPERLINK "https://ganjoor.net/hafez")", true},
        {R"(HYPERLINK "HTTP://example.org/a b")", true},
        {R"(HYPERLINK "http:/no-host")", false},
        {R"(HYPERLINK "file:///etc/passwd")", false},
        {R"x(HYPERLINK "javascript:alert(1)")x", false},
        {R"(HYPERLINK "mailto:a@example.org")", false},
        {R"(HYPERLINK "ftp://example.org/")", false},
        {R"(HYPERLINK \l "bookmark")", false},
        {R"(HYPERLINK "C:\\Windows\\notepad.exe")", false},
    };
    for (const auto &c : cases) {
        // Adds the instruction to the message of each check in this pass of the loop, so a failure
        // names its row.
        SCOPED_TRACE(c.instruction);
        const auto doc = loadDocument(QByteArray("{\\rtf1 {\\field{\\*\\fldinst ") + c.instruction
                                      + "}{\\fldrslt here}}}");
        const QTextCharFormat f = doc->begin().begin().fragment().charFormat();
        // The field's result is shown either way; a refused address costs the link, not the words.
        EXPECT_EQ(doc->toPlainText(), QStringLiteral("here"));
        EXPECT_EQ(f.isAnchor(), c.link);
        // The underline comes and goes with the link, so text that can't be opened doesn't look as
        // if it could.
        EXPECT_EQ(f.fontUnderline(), c.link);
    }
}

// Each mark and each note's text says which note it belongs to, so the view
// can go from one to the other; footnotes and endnotes are told apart.
TEST(Document, NoteMarksAndTextsNameTheirNote)
{
    const auto doc = loadDocument(
        R"({\rtf1 a{\super\chftn}{\footnote\pard\plain{\super\chftn} one}b{\super\chftn}{\footnote\pard\plain{\super\chftn} two\par more}c{\super\chftn}{\footnote\ftnalt\pard\plain{\super\chftn} end}\par})");
    // What one fragment says about itself, gathered so that the whole document can be compared
    // with a list.
    struct Seen {
        QString text;
        // The note's key: positive for footnotes, negative for endnotes, and 0 for body text. The
        // sign keeps footnote 1 and endnote 1 apart.
        int note;
        // The two are independent: a mark in the body has the first, a note's text the second, and
        // the mark repeated at the start of a note has both.
        bool mark, inNote;
        // Lets EXPECT_EQ compare two entries member by member.
        bool operator==(const Seen &) const = default;
    };
    std::vector<Seen> seen;
    // The block with the rule is visited too but has no fragments, so it leaves no entry.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // A format without these properties reads as 0 and false, which is how body text gets
            // its values without being tagged.
            seen.push_back({it.fragment().text(), f.intProperty(NoteKeyProperty),
                            f.boolProperty(NoteMarkProperty), f.boolProperty(NoteTextProperty)});
        }
    }
    // Body first, then the notes, footnotes before the endnote. "more" is the second paragraph of
    // note 2 and must still carry its key though no mark stands before it. The endnote has its own
    // numbering, shown as i.
    const std::vector<Seen> expected{
        {"a", 0, false, false},    {"1", 1, true, false},    {"b", 0, false, false},
        {"2", 2, true, false},     {"c", 0, false, false},   {"i", -1, true, false},
        {"1", 1, true, true},      {" one", 1, false, true}, {"2", 2, true, true},
        {" two", 2, false, true},  {"more", 2, false, true}, {"i", -1, true, true},
        {" end", -1, false, true},
    };
    // Stops here when the counts differ, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(seen.size(), expected.size()) << doc->toPlainText().toStdString();
    for (size_t i = 0; i < seen.size(); ++i) {
        // The test framework has no readable way to print this local struct, so the message spells
        // out its members.
        EXPECT_EQ(seen[i], expected[i])
            << "fragment " << i << " \"" << seen[i].text.toStdString() << "\" note " << seen[i].note
            << " mark " << seen[i].mark << " in note " << seen[i].inNote;
    }
}

// The table of a document that starts with one (after QTextDocument's empty
// first block).
QTextTable *tableAtStart(QTextDocument &doc)
{
    QTextCursor c(&doc);
    // One step from position 0 crosses the start of the first cell and lands in it. Where the
    // document doesn't start with a table, currentTable gives null, which callers check before
    // use.
    c.movePosition(QTextCursor::NextCharacter);
    return c.currentTable();
}

TEST(Document, MergedCellSpansColumns)
{
    const auto doc = loadDocument(
        R"({\rtf1\trowd\cellx100\cellx200\cellx300\intbl A\cell B\cell C\cell\row\trowd\cellx200\cellx300\intbl W\cell E\cell\row})");
    QTextTable *table = tableAtStart(*doc);
    ASSERT_NE(table, nullptr);
    // The grid is the union of the cell edges of both rows, 100, 200 and 300, although the second
    // row has two cells.
    EXPECT_EQ(table->columns(), 3);
    // W reaches from the row's start to edge 200, across the columns that end at 100 and 200, so
    // it spans two.
    EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 2);
    // Cells are addressed by grid column, not by their order in the row: E is the second cell but
    // stands in column 2, after the two that W covers.
    EXPECT_EQ(table->cellAt(1, 2).firstCursorPosition().block().text(), QStringLiteral("E"));
}

TEST(Document, VerticalMergeSpansRows)
{
    const auto doc = loadDocument(
        R"({\rtf1\trowd\clvmgf\cellx100\cellx200\intbl A\cell B\cell\row\trowd\clvmrg\cellx100\cellx200\intbl\cell C\cell\row})");
    QTextTable *table = tableAtStart(*doc);
    ASSERT_NE(table, nullptr);
    // \clvmgf starts the merge and \clvmrg in the row below continues it, giving one cell two rows
    // high.
    EXPECT_EQ(table->cellAt(0, 0).rowSpan(), 2);
    // The covered cell still takes its place in the grid, so C is found in column 1 and hasn't
    // moved to the left.
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("C"));
}

TEST(Document, PageBreakBeforeNextBlock)
{
    const auto doc = loadDocument(R"({\rtf1 a\par{\page}b})");
    // The break is a property of the block that comes after it, and \page right after \par adds no
    // empty paragraph, so b is block 1.
    EXPECT_EQ(doc->findBlockByNumber(1).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    // The paragraph before the break keeps the default policy; otherwise the page would change in
    // two places.
    EXPECT_EQ(doc->findBlockByNumber(0).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
}

} // namespace

namespace {

// \keep and \keepn reach the block format the print layout reads; like every
// paragraph property they last until \pard.
TEST(Document, KeepMarksReachTheBlockFormat)
{
    const auto doc =
        loadDocument(R"({\rtf1\keepn a\par\keep b\par\pard c\par\keep\keepn d\par\pard\keep e\keep0\par})");
    // Traced: a has \keepn; b adds \keep while \keepn still holds, so both are set; \pard clears
    // them for c; d sets both again. For e, \pard and \keep are followed by \keep0 before the
    // \par, and what holds when the paragraph ends counts, so neither is set.
    const struct {
        bool lines, next;
    } expected[] = {{false, true}, {true, true}, {false, false}, {true, true}, {false, false}};
    for (int i = 0; i < 5; ++i) {
        // Properties that were never set read as false, so a paragraph without the marks needs no
        // explicit value.
        const QTextBlockFormat f = doc->findBlockByNumber(i).blockFormat();
        EXPECT_EQ(f.boolProperty(richtext::KeepLinesTogether), expected[i].lines) << "block " << i;
        EXPECT_EQ(f.boolProperty(richtext::KeepWithNext), expected[i].next) << "block " << i;
    }
}

} // namespace
